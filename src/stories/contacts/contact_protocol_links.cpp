/*
 * Builds the links for contact invitations and backups, recognises the contact ones, and carries
 * an opened invitation link through to the screens. The handler copies the shared hooks, then runs
 * the reading: code format, vault choice, retrieval by the chosen vault, success hook. An
 * exception in any of those steps comes back to the handler as a value; it then hides the loader
 * and picks one error hook. The hooks must be filled before the first link, since a needed one
 * that is unset counts as a failure.
 */
#include "stories/contacts/contact_protocol_links.h"

#include <utility>
#include <vector>

#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "core/uri_component.h"
#include "model/exceptions/sharing_exceptions.h"
#include "platform/async/attempt.h"
#include "state/app/loading_state.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/setup/pro_setup_story.h"
#include "vaults/setup/protocol_link.h"

namespace tessaly {

namespace {

constexpr std::string_view kContactProtocolHost = "contact-protocol";
// Counted in bytes; with its two dashes a whole code is 8 + 1 + 8 + 1 + 8 = 26 long.
constexpr std::size_t kInvitationCodePartLength = 8;

std::string codeLink(std::string_view host, std::string_view code)
{
    return "tessaly://" + std::string(host) + "?code=" + encodeUriComponent(code);
}

// The parts are views into the code, which must outlive them. There is always at least one: an
// empty code gives one empty part, and "a--b" gives "a", "" and "b".
std::vector<std::string_view> splitAtDashes(std::string_view code)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t dash = code.find('-'); dash != std::string_view::npos; dash = code.find('-', start)) {
        parts.push_back(code.substr(start, dash - start));
        start = dash + 1;
    }
    parts.push_back(code.substr(start));
    return parts;
}

QCoro::Task<TrustedContactData> readInvitation(std::int64_t vaultIndex, std::string code)
{
    // Looked up after the choice, since the vault may have gone by then; the local pointer keeps
    // it alive during the retrieval.
    auto vault = personalVault<PersoVaultOrchestrator>(vaultIndex);
    if (!vault) throw StateError("The chosen personal vault is gone");
    co_return co_await vault->retrieveContactDataFromPairingCode(std::move(code));
}

// An unset hook raises instead of being skipped, so the omission ends up in the error report.
void callHook(const std::function<void()>& hook, const char* name)
{
    if (!hook) throw StateError(std::string("No contact-protocol hook ") + name);
    hook();
}

QCoro::Task<> readLinkedInvitation(ContactProtocolHooks hooks, Uri link)
{
    const std::optional<std::string> code = linkQueryParameter(link, "code");
    // A missing code is a failure, reported and answered with onBadCodeError; a badly shaped one
    // gets onBadFormat and no report.
    if (!code) throw StateError("A contact-protocol link without its code");
    if (!isWellFormedInvitationCode(*code)) {
        callHook(hooks.onBadFormat, "onBadFormat");
        co_return;
    }
    if (!hooks.requestChooseVaultToUnlock) throw StateError("No contact-protocol vault choice");
    const std::optional<std::int64_t> vaultIndex = co_await hooks.requestChooseVaultToUnlock();
    // Cancelled: no hook is called, and the loader has not been shown yet.
    if (!vaultIndex) co_return;
    showLoader();
    const TrustedContactData data = co_await readInvitation(*vaultIndex, *code);
    // Reached on success only; after an exception the handler hides the loader.
    hideLoader();
    if (!hooks.onSuccess) throw StateError("No contact-protocol hook onSuccess");
    hooks.onSuccess(data);
}

}  // namespace

std::string storyBuildContactProtocolUrlForQRDisplay(std::string_view invitationCode, std::string_view inviterName)
{
    return "tessaly://contact-protocol?name=" + encodeUriComponent(inviterName) +
           "&code=" + encodeUriComponent(invitationCode);
}

std::string buildDataBackupProtocolLink(std::string_view code)
{
    return codeLink("backup-protocol", code);
}

std::string buildPasswordBackupProtocolLink(std::string_view code)
{
    return codeLink("password-backup-protocol", code);
}

bool storyContactProtocolQRValidator(std::optional<std::string_view> scannedText)
{
    return isTessalyProtocolLink(scannedText, kContactProtocolHost, "code");
}

bool isContactProcotol(const Uri& link)
{
    if (!linkQueryParameter(link, "code")) return false;
    if (link.scheme() == "tessaly") return link.host() == kContactProtocolHost;
    if (link.scheme() != "https" || link.host() != productWebHost()) return false;
    const std::vector<std::string> segments = link.pathSegments();
    // "/contact-protocol" passes, while "/contact-protocol/extra" has two segments and fails.
    return segments.size() == 1 && segments[0] == kContactProtocolHost;
}

bool isWellFormedInvitationCode(std::string_view code)
{
    // Only the shape is tested, not the characters: "abcdefgh-12345678-ABCDEFGH" passes, a fourth
    // part or a 7-byte part fails.
    const std::vector<std::string_view> parts = splitAtDashes(code);
    if (parts.size() != 3) return false;
    for (const std::string_view part : parts) {
        if (part.size() != kInvitationCodePartLength) return false;
    }
    return true;
}

ContactProtocolHooks& contactProtocolHooks()
{
    // Created on first use and shared from then on; the returned reference lets it be filled in
    // place.
    static ContactProtocolHooks hooks;
    return hooks;
}

QCoro::Task<> handleContactProtocolLink(Uri link)
{
    errorReporter().addLog("handleContactProtocolLink");
    // A copy, so that hooks replaced while the user chooses a vault do not affect the link under
    // way.
    const ContactProtocolHooks hooks = contactProtocolHooks();
    auto reading = readLinkedInvitation(hooks, std::move(link));
    const auto handled = co_await attempt(std::move(reading));
    if (handled.succeeded()) co_return;
    hideLoader();
    try {
        // One's own and revoked invitations are expected outcomes, so only the remaining failures
        // are reported.
        if (handled.failureAs<SelfInvitationException>()) {
            callHook(hooks.onSelfInvitationError, "onSelfInvitationError");
        } else if (handled.failureAs<ContactInvitationRevokedException>()) {
            callHook(hooks.onInvitationRevokedError, "onInvitationRevokedError");
        } else {
            errorReporter().reportException(handled.failure(), "handleContactProtocolLink");
            callHook(hooks.onBadCodeError, "onBadCodeError");
        }
    } catch (...) {
        // An error hook that is unset or throws ends here, so its exception does not reach the
        // awaiting caller.
        errorReporter().reportException(std::current_exception(), "handleContactProtocolLink");
    }
}

}  // namespace tessaly
