// The readers of encrypted texts from the data file, the server and other devices: secret-key
// texts ("formatK002") and password texts ("formatP003", "formatP002"). A malformed text is a
// failed decryption, never a crash or an exception of another kind.
#include <charconv>
#include <string>

#include <QCoreApplication>

#include "core/unimplemented_error.h"
#include "fuzz/fuzz_support.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/crypto/x_password_encrypted_data_format.h"
#include "support/run_task.h"

namespace {

using namespace tessaly;

// Whether field `index` ("-"-separated) is a number no larger than `limit`: Argon2 at the costs
// a text may name takes seconds per input, so the fuzzer only tries cheap ones (the bound on
// costs has unit tests of its own).
bool fieldAtMost(std::string_view text, std::size_t index, std::uint64_t limit)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = text.find('-', start);
        if (start == std::string_view::npos) return true;
        ++start;
    }
    const std::string_view field = text.substr(start, text.find('-', start) - start);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error != std::errc() || value <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "crypto_text_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool ready = (TessalyCryptographyV2::init(), true);
    (void)ready;

    const std::string text(fuzz::text(data, size));
    const Bytes key(32, 7);
    (void)fuzz::attempt<BadCryptoFormatException>(
        [&] { return TessalyCryptographyV2::decryptWithSecretKey(text, key); });
    (void)fuzz::attempt<UnimplementedError>([&] { return XPasswordEncryptedDataFormat::fromString(text); });
    if (!fieldAtMost(text, 2, 4) || !fieldAtMost(text, 3, 1 << 23)) return 0;
    (void)fuzz::attempt<BadCryptoFormatException>(
        [&] { return testing::runTask(TessalyCryptographyV2::decryptWithPassword(text, "password")); });
    return 0;
}
