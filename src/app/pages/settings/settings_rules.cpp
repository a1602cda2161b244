/*
 * Holds the decisions and wordings of the settings pages as plain functions that keep no state
 * between calls and touch no widget. Texts go through the translator when they are asked for, so
 * they must be asked for again after a language change. The titled error text builds on the plain
 * one, while groupForgottenPasswordContacts returns pointers into the list it is given.
 */
#include "app/pages/settings/settings_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "model/views/trusted_contact_state.h"
#include "model/exceptions/tessaly_exception.h"
#include "ui/l10n/exception_messages.h"

namespace tessaly {

bool isAutolockChoiceEnabled(std::int64_t seconds, std::int64_t maxDelay)
{
    // The limit itself can be picked: with a maximum of 300, 300 is enabled and 301 is not.
    return seconds <= maxDelay;
}

std::vector<std::chrono::seconds> screenCaptureDurationOptions()
{
    std::vector<std::chrono::seconds> options{std::chrono::seconds(300), std::chrono::seconds(1800)};
    for (int hours = 1; hours <= 24; ++hours) options.emplace_back(hours * 3600);
    return options;
}

QString screenCaptureDurationLabel(std::chrono::seconds duration)
{
    const auto seconds = duration.count();
    // 1800 leaves a remainder of 1800 and reads as 30 minutes; 7200 leaves none and reads as 2
    // hours. Seconds short of a full minute are cut off.
    if (seconds % 3600 != 0) return QCoreApplication::translate("ScreenCaptureDurationPicker", "%1 minutes").arg(seconds / 60);
    const auto hours = seconds / 3600;
    if (hours == 1) return QCoreApplication::translate("ScreenCaptureDurationPicker", "1 hour");
    return QCoreApplication::translate("ScreenCaptureDurationPicker", "%1 hours").arg(hours);
}

QString formatSetupCode(const QString& code)
{
    // Up to three characters there is no second part, so no trailing blanks are added.
    if (code.size() <= 3) return code;
    return code.left(3) + QStringLiteral("  ") + code.mid(3);
}

QString vaultSettingsHeading(const QString& vaultName)
{
    return QCoreApplication::translate("VaultSettingsScreen", "Settings for vault %1").arg(vaultName);
}

QString exportNotReadBackTitle()
{
    return QCoreApplication::translate("VaultSettingsScreen", "Some elements will not come back as they are");
}

QString exportSavedText(const QString& path)
{
    return QCoreApplication::translate("VaultSettingsScreen", "Export saved to %1").arg(QDir::toNativeSeparators(path));
}

QString exportNotReadBackText(const std::vector<std::string>& names, bool paymentMethods)
{
    const QString payments = QCoreApplication::translate("VaultSettingsScreen", "Payment methods (cards, IBANs) are not exported: an import of the file would not give them back.");
    // With no element to name, the payment methods are what is left to report, so the flag is not
    // consulted.
    if (names.empty()) {
        return QCoreApplication::translate("VaultSettingsScreen", "The file is saved.") + QLatin1Char(' ') + payments;
    }
    constexpr std::size_t kShownNames = 10;
    QStringList shown;
    for (std::size_t i = 0; i < names.size() && i < kShownNames; ++i) shown << QString::fromStdString(names[i]);
    // With 12 names the first 10 are listed and then the ellipsis, while the sentence below still
    // counts 12.
    if (names.size() > kShownNames) shown << QString(QChar(0x2026));
    const QString list = shown.join(QStringLiteral(", "));
    const QString which =
        names.size() == 1
            ? QCoreApplication::translate("VaultSettingsScreen", "The file is saved, but an import of it would not give back this element as it is: %1.").arg(list)
            : QCoreApplication::translate("VaultSettingsScreen", "The file is saved, but an import of it would not give back these %1 elements as they are: %2.")
                  .arg(QString::number(names.size()), list);
    QString text = which + QStringLiteral("\n\n") +
                   QCoreApplication::translate("VaultSettingsScreen",
                                               "An import reads an account back as an account only when it has a URL, a TOTP key, or a name and a login, and a secure code only when it has a name and a code.");
    if (paymentMethods) text += QStringLiteral("\n\n") + payments;
    return text;
}

QString errorReasonText(const TessalyException* error)
{
    std::optional<QString> reason;
    if (error) reason = exceptionMessage(*error);
    // A null error, an exception without a message and an empty message all end in the generic
    // text.
    return reason && !reason->isEmpty() ? *reason : genericErrorMessage();
}

QString titledErrorText(const QString& title, const TessalyException* error)
{
    return title + QStringLiteral(": ") + errorReasonText(error);
}

QString socketPortLine(std::optional<std::int64_t> port, bool notified)
{
    const QString shownPort = port ? QString::number(*port) : QStringLiteral("--");
    const QString status = notified ? QCoreApplication::translate("BrowserExtensionStatuses", "notified")
                                    : QCoreApplication::translate("BrowserExtensionStatuses", "not notified");
    return QStringLiteral("(Port %1 %2)").arg(shownPort, status);
}

CompanyNameSplit splitCompanyName(const QString& title)
{
    static const QString name = QStringLiteral("Tessaly by Quorvel");
    const qsizetype at = title.indexOf(name);
    // A title without the name comes back whole in the first part, so joining the three parts
    // gives the title again in either case. With the name found at 10, its 18 characters end at
    // 28, where the last part begins.
    if (at < 0) return {title, {}, {}};
    return {title.left(at), name, title.mid(at + name.size())};
}

ForgottenPasswordContactGroups groupForgottenPasswordContacts(const std::vector<TrustedContactState>& contacts)
{
    // The pointers refer to elements of contacts, so they hold only while that vector lives
    // unchanged. Pending invitations are in none of the groups; each accepted contact is also in
    // exactly one of the other two.
    ForgottenPasswordContactGroups groups;
    for (const TrustedContactState& contact : contacts) {
        if (contact.invitationPending()) continue;
        groups.accepted.push_back(&contact);
        (contact.hasMyMasterPasswordBackup() ? groups.holders : groups.candidates).push_back(&contact);
    }
    return groups;
}

}  // namespace tessaly
