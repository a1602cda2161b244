#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace tessaly {

class TessalyException;
class TrustedContactState;

// An auto-lock choice can be picked only up to the longest delay the vault allows.
bool isAutolockChoiceEnabled(std::int64_t seconds, std::int64_t maxDelay);

// The allowances of screen captures offered, shortest first: 5 and 30 minutes, then 1 to 24 hours.
std::vector<std::chrono::seconds> screenCaptureDurationOptions();
// The option selected when the picker opens: one hour.
inline constexpr std::chrono::seconds kDefaultScreenCaptureAllowance{3600};
// "5 minutes", "30 minutes", "1 hour", "2 hours"... in the interface language.
QString screenCaptureDurationLabel(std::chrono::seconds duration);

// A set-up code as shown: its first three characters, two blanks, the rest.
QString formatSetupCode(const QString& code);

// "Settings for vault " and the name.
QString vaultSettingsHeading(const QString& vaultName);

// After an export: the file written.
QString exportSavedText(const QString& path);
// Then what an import of the file would not give back: the elements it would not give back as
// they are (their first names, "…" for the others) and why, and the payment methods when the
// vault holds any.
QString exportNotReadBackTitle();
QString exportNotReadBackText(const std::vector<std::string>& names, bool paymentMethods);

// The exception's text, or the generic error text when there is none.
QString errorReasonText(const TessalyException* error);
// The title, ": " and that reason.
QString titledErrorText(const QString& title, const TessalyException* error);

// The support page puts its help box beside the form from this width on.
inline constexpr int kSupportTwoColumnsWidth = 900;

// "(Port 49200 notified)", "(Port -- not notified)".
QString socketPortLine(std::optional<std::int64_t> port, bool notified);

// The support page's title split around the company name: before, the name, after (empty when
// the name is absent).
struct CompanyNameSplit {
    QString before;
    QString name;
    QString after;
};
CompanyNameSplit splitCompanyName(const QString& title);

// The contacts of the forgotten-password section: accepted ones (invitation answered), those
// among them that hold the master password backup, and those that could receive it.
struct ForgottenPasswordContactGroups {
    std::vector<const TrustedContactState*> accepted;
    std::vector<const TrustedContactState*> holders;
    std::vector<const TrustedContactState*> candidates;
};
ForgottenPasswordContactGroups groupForgottenPasswordContacts(const std::vector<TrustedContactState>& contacts);

}  // namespace tessaly
