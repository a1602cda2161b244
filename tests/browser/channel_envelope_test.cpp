#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <sodium.h>

#include "browser/server/channel_envelope.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/run_task.h"

namespace tessaly::testing {
namespace {

// The plain text's buffer goes back to the next writer, wiped; the sealed text still opens.
TEST(ChannelEnvelopeTest, TheMessageBufferComesBackWipedForTheNextMessage)
{
    TessalyCryptographyV2::init();
    Bytes key(32);
    randombytes_buf(key.data(), key.size());
    constexpr std::size_t kSize = 300'000;
    std::string message = lendMessageBuffer();
    message.assign(kSize, 's');
    const char* memory = message.data();

    const std::string sealed = runTask(encryptForChannel(std::move(message), key));
    EXPECT_EQ(TessalyCryptographyV2::decryptWithSecretKey(sealed, key), DecryptionResult::success(std::string(kSize, 's')));

    std::string next = lendMessageBuffer();
    EXPECT_TRUE(next.empty());
    ASSERT_EQ(next.data(), memory);
    ASSERT_GE(next.capacity(), kSize);
    // The memory itself, past the empty text: nothing of the message is left in it.
    EXPECT_EQ(std::string_view(next.data(), kSize).find('s'), std::string_view::npos);
    // Lent once: a second writer meanwhile gets a buffer of its own.
    EXPECT_NE(lendMessageBuffer().data(), memory);

    runTask(encryptForChannel(std::move(next), key));
    releaseMessageBuffer();
    EXPECT_EQ(lendMessageBuffer().capacity(), std::string().capacity());
}

}  // namespace
}  // namespace tessaly::testing
