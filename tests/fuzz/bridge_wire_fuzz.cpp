// What reaches the bridge's socket before a request is read: an HTTP request head, screened
// without failing (a refusal has its whole response, the others none), and a frame's encrypted
// text, which opens under its session key, fails softly, or is refused as of another format.
#include <cstdint>
#include <optional>
#include <string>

#include <QCoreApplication>

#include "browser/server/channel_envelope.h"
#include "browser/server/handshake_screen.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "fuzz/fuzz_support.h"
#include "support/run_task.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessaly;
    static int argc = 1;
    static char name[] = "bridge_wire_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool ready = (TessalyCryptographyV2::init(), true);
    (void)ready;

    const std::string_view text = fuzz::text(data, size);
    const ScreenedRequest screened = screenHandshake(text);
    const bool refused = screened.verdict == HandshakeVerdict::notFound ||
                         screened.verdict == HandshakeVerdict::forbidden ||
                         screened.verdict == HandshakeVerdict::badRequest;
    fuzz::require(refusalResponse(screened.verdict).empty() != refused, "a refusal, and only one, has a response");
    if (screened.verdict == HandshakeVerdict::incomplete) {
        fuzz::require(text.size() <= kMaxRequestHeadSize, "a head too large is not waited for");
    }
    (void)isExtensionOrigin(text);

    static const Bytes key(32, 7);
    std::optional<DecryptionResult> opened;
    try {
        opened = testing::runTask(decryptForChannel(std::string(text), key));
    } catch (const BadCryptoFormatException&) {
    } catch (...) {
        fuzz::broken("a frame's text opens, fails softly or is of another format");
    }
    if (opened) fuzz::require(opened->authenticationSuccess == opened->value.has_value(), "only an opened text has a value");
    return 0;
}
