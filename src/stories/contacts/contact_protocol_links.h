#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <qcorotask.h>

#include "core/uri.h"
#include "model/perso/trusted_contact_data.h"

namespace tessaly {

// The link shown as a QR code to the invited person:
// "tessaly://contact-protocol?name=<inviter's name>&code=<invitation code>". Both values are
// percent-encoded, so a name holding "#", "&", "+", "%" or a blank reads back as it was.
std::string storyBuildContactProtocolUrlForQRDisplay(std::string_view invitationCode, std::string_view inviterName);
// "tessaly://backup-protocol?code=<code>" and "tessaly://password-backup-protocol?code=<code>".
std::string buildDataBackupProtocolLink(std::string_view code);
std::string buildPasswordBackupProtocolLink(std::string_view code);

// A scanned text that reads as "tessaly://contact-protocol?...code=...".
bool storyContactProtocolQRValidator(std::optional<std::string_view> scannedText);
// The app-scheme form above, or the web form: "https://<web host>/contact-protocol?...code=..."
// with exactly that one path segment.
bool isContactProcotol(const Uri& link);

// A code "<invitation id>-<P1>-<P2>" whose three parts have 8 characters each.
bool isWellFormedInvitationCode(std::string_view code);

// What the contact-protocol link handler asks of the screens; set by the deep-link hub before
// the first link is handled.
struct ContactProtocolHooks {
    // Which personal vault receives the invitation, chosen and unlocked; none when cancelled.
    std::function<QCoro::Task<std::optional<std::int64_t>>()> requestChooseVaultToUnlock;
    std::function<void(const TrustedContactData& data)> onSuccess;
    std::function<void()> onBadFormat;
    std::function<void()> onSelfInvitationError;
    std::function<void()> onInvitationRevokedError;
    std::function<void()> onBadCodeError;
};

ContactProtocolHooks& contactProtocolHooks();

// Reads the invitation a contact-protocol link carries into the vault the user chooses and
// hands it to the hooks. Never throws: a badly formed code asks nothing; an invitation of one's
// own and a revoked one have their hooks; any other failure is reported
// ("handleContactProtocolLink") and answered with onBadCodeError.
QCoro::Task<> handleContactProtocolLink(Uri link);

}  // namespace tessaly
