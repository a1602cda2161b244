/*
 * Seals and opens a session's text, picking the format by key length alone, and recycles one
 * plain-text buffer between messages. A writer borrows the buffer, fills it and moves it into
 * encryptForChannel, whose branch for keys of other lengths than 64 bytes wipes it and puts it
 * back.
 */
#include "browser/server/channel_envelope.h"

#include "platform/crypto/safari_compatible_cryptography.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "vaults/perso/secret_wipe.h"

namespace tessaly {

namespace {

std::string& messageBuffer()
{
    static std::string buffer;
    return buffer;
}

// Wiped, then kept if it is the larger.
void takeBackMessageBuffer(std::string& message)
{
    sodiumWipe(message);
    if (message.capacity() > messageBuffer().capacity()) messageBuffer().swap(message);
}

}  // namespace

std::string lendMessageBuffer()
{
    // The exchange leaves the slot empty, so a second borrower before the return gets a fresh
    // string, not the same memory.
    return std::exchange(messageBuffer(), {});
}

void releaseMessageBuffer()
{
    std::string().swap(messageBuffer());
}

QCoro::Task<std::string> encryptForChannel(std::string message, Bytes key, std::string into)
{
    std::string text = std::move(into);
    if (key.size() == kDoubleChannelKeyLength) {
        // The message is moved into the call, so on this path nothing goes back to the slot.
        auto encrypt = SafariCompatibleCryptography::encryptWithKey(std::move(message), key);
        text = co_await encrypt;
    } else {
        TessalyCryptographyV2::encryptWithSecretKey(message, key, text);
        takeBackMessageBuffer(message);
    }
    sodiumWipe(key);
    co_return text;
}

QCoro::Task<DecryptionResult> decryptForChannel(std::string text, Bytes key)
{
    DecryptionResult result;
    if (key.size() == kDoubleChannelKeyLength) {
        auto decrypt = SafariCompatibleCryptography::decryptWithKey(std::move(text), key);
        result = co_await decrypt;
    } else {
        result = TessalyCryptographyV2::decryptWithSecretKey(text, key);
    }
    sodiumWipe(key);
    co_return result;
}

}  // namespace tessaly
