/*
 * Shows a trusted person a pending change of the fallback protocol, current configuration first
 * and proposed one below, and carries their vote. ConfigChangeToApprove keeps its own copy of the
 * change, reads the last entry of the history and builds one ConfigDescription per side; only the
 * proposed side is given the previous configuration, which is what makes replaced values appear
 * struck through. The two buttons just hand the change to callbacks. decideShamirConfigChange then
 * packs the vote, the confirmation dialog and the toasts into one decision and awaits the story
 * that handles it.
 */
#include "app/pages/shamir/config_change_to_approve.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/pages/shamir/shamir_widgets.h"
#include "app/pages/vault_list/status_tag.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/shamir/shamir_approvals.h"

namespace tessaly {

namespace {

// For values set between the tags of a rich text label: an angle bracket in an address or a bank
// name would otherwise be read as markup.
QString html(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

// Looks up without inserting, and takes both the map of bank names and the map of emails. A
// missing key gives "--", so a shareholder absent from a map still gets a line.
QString mapped(const auto& map, const auto& key)
{
    const auto found = map.find(key);
    return found == map.end() ? QStringLiteral("--") : QString::fromStdString(found->second);
}

QLabel* greyLabel(const QString& text, QWidget* parent)
{
    QLabel* label = shamirText(text, QuorvelFont::hintRegular(), parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kMutedSlate)));
    return label;
}

// Who proposed the change, as the signed change says: the list's own field is only the
// server's word, and the trusted person signs the change text.
std::string signedCreator(const ShamirConfigForChangeApprovers& entry)
{
    const std::string& creator = entry.parsedChange.thisShamirConfig.creatorEmail;
    return creator.empty() ? std::string("--") : creator;
}

QString consensusLine(const ShamirConfigFootprint& configuration)
{
    // With minShares 2 and three shareholders this reads "Minimum 2 trusted person(s) among 3
    // designated." Chaining arg() works here because a number cannot bring in a %2 of its own.
    return ConfigDescription::tr("Minimum %1 trusted person(s) among %2 designated.")
        .arg(configuration.minShares)
        .arg(configuration.shareholders.size());
}

void addSecurity(QVBoxLayout* column, const ShamirConfigFootprint& configuration, QWidget* parent)
{
    // Teal is kept by good and verygood; the other cases replace it. Both ends of the scale warn:
    // none in red, as one person would be enough, and extreme in orange, as it is hard to use.
    // There is no default, so a level without a case would be shown in teal with no text.
    QRgb colour = palette::kTeal;
    QStringList texts;
    switch (configuration.security()) {
    case ShamirConfigSecurity::none:
        colour = palette::kErrorRed;
        texts = {ConfigDescription::tr("Insufficient security."),
                 ConfigDescription::tr("Every trusted person will be able to unlock any vault on their own!")};
        break;
    case ShamirConfigSecurity::low:
        colour = palette::kWarningOrange;
        texts = {ConfigDescription::tr("Moderate security.")};
        break;
    case ShamirConfigSecurity::good: texts = {ConfigDescription::tr("Good security.")}; break;
    case ShamirConfigSecurity::verygood: texts = {ConfigDescription::tr("Very good security.")}; break;
    case ShamirConfigSecurity::extreme:
        colour = palette::kWarningOrange;
        texts = {ConfigDescription::tr("Extremely secure, but probably not very practical.")};
        break;
    }
    addShamirLevel(column, colour, texts, QStringLiteral("shamirSecurityText"), parent);
}

void addResilience(QVBoxLayout* column, const ShamirConfigFootprint& configuration, QWidget* parent)
{
    // Same scheme as addSecurity, but this scale warns at its lower end only. The verygood text
    // alone carries a number: a margin() of 2 reads "in the absence of 2 trusted persons".
    QRgb colour = palette::kTeal;
    QStringList texts;
    switch (configuration.resilience()) {
    case ShamirConfigResilience::none:
        colour = palette::kErrorRed;
        texts = {ConfigDescription::tr("No resilience."),
                 ConfigDescription::tr("The absence of a single trusted person prevents from using the fallback protocol."),
                 ConfigDescription::tr("The fallback protocol cannot be used to unlock a trusted person's vault.")};
        break;
    case ShamirConfigResilience::low:
        colour = palette::kWarningOrange;
        texts = {ConfigDescription::tr("Low resilience."),
                 ConfigDescription::tr("The protocol can be used even in the absence of one trusted person, except if the vault to unlock belongs to another trusted person.")};
        break;
    case ShamirConfigResilience::good:
        texts = {ConfigDescription::tr("Good resilience."),
                 ConfigDescription::tr("The protocol can be used even in the absence of one trusted person and including to unlock another trusted person's vault.")};
        break;
    case ShamirConfigResilience::verygood:
        texts = {ConfigDescription::tr("Very good resilience."),
                 ConfigDescription::tr("The protocol can be used even in the absence of %1 trusted persons.").arg(configuration.margin())};
        break;
    }
    addShamirLevel(column, colour, texts, QStringLiteral("shamirResilienceText"), parent);
}

QString shareholderLine(const ShamirShareholderFootprint& shareholder, const ShamirConfigChangeToApprove::BankNames& banks,
                        const std::map<std::int64_t, std::string>& emails)
{
    return QStringLiteral("\u00a0\u2022\u00a0") + mapped(emails, shareholder.vaultId) + QStringLiteral(" - ") +
           mapped(banks, shareholder.vaultBankPublicId);
}

}  // namespace

// Builds the whole description once from references it does not keep, so a changed configuration
// needs a new widget. isCurrent picks only the object name and the tag; what is struck through
// depends on previous alone.
ConfigDescription::ConfigDescription(const std::optional<ShamirConfigFootprint>& configuration,
                                     const std::optional<ShamirConfigFootprint>& previous, bool isCurrent,
                                     const ShamirConfigChangeToApprove::BankNames& banks,
                                     const std::map<std::int64_t, std::string>& shareholderEmails, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(isCurrent ? QStringLiteral("shamirCurrentConfig") : QStringLiteral("shamirNewConfig"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    const QString title = configuration ? tr("Fallback protocol ") + QString::fromStdString(configuration->configName)
                                        : tr("No fallback protocol");
    QLabel* titleLabel = shamirText(title, QuorvelFont::elementTitle(), this);
    titleLabel->setObjectName(QStringLiteral("shamirConfigTitle"));
    titleRow->addWidget(titleLabel, 1);
    titleRow->addWidget(isCurrent ? new StatusTag(tr("Current"), StatusTagType::blue, true, this)
                                  : new StatusTag(tr("New"), StatusTagType::orange, true, this),
                        0, Qt::AlignVCenter);
    column->addLayout(titleRow);
    // The rest dereferences configuration, so an absent one has to stop here, with its title, its
    // tag and "--".
    if (!configuration) {
        column->addWidget(shamirText(QStringLiteral("--"), QuorvelFont::bodyNormal(), this));
        return;
    }
    column->addWidget(greyLabel(tr("Creation date"), this));
    column->addWidget(shamirText(shamirLocalDate(configuration->createdAt), QuorvelFont::bodyNormal(), this));

    column->addWidget(greyLabel(tr("Required consensus"), this));
    // Both numbers share one sentence, so a change in either strikes the whole old one: going from
    // 2 of 3 to 2 of 4 shows the sentence with 3 struck through above the one with 4.
    if (previous && (previous->minShares != configuration->minShares ||
                     previous->shareholders.size() != configuration->shareholders.size()))
        column->addWidget(shamirStruckText(consensusLine(*previous), this));
    column->addWidget(shamirText(consensusLine(*configuration), QuorvelFont::bodyNormal(), this));
    addSecurity(column, *configuration, this);

    column->addWidget(greyLabel(tr("Trusted persons"), this));
    // Removed persons come first, struck through, then the full new list. vaultId alone identifies
    // a person: with 1, 2, 3 before and 2, 3, 4 now, 1 is struck and 2, 3, 4 follow, 4 without a
    // mark. Someone whose bank changed counts as kept and appears with the new bank only.
    if (previous) {
        for (const auto& old : previous->shareholders) {
            const bool kept = std::any_of(configuration->shareholders.begin(), configuration->shareholders.end(),
                                          [&](const auto& now) { return now.vaultId == old.vaultId; });
            if (!kept) column->addWidget(shamirStruckText(shareholderLine(old, banks, shareholderEmails), this));
        }
    }
    for (const auto& shareholder : configuration->shareholders) {
        QLabel* line = shamirText(shareholderLine(shareholder, banks, shareholderEmails), QuorvelFont::bodyNormal(), this);
        line->setObjectName(QStringLiteral("shamirShareholderLine"));
        column->addWidget(line);
    }
    addResilience(column, *configuration, this);

    column->addWidget(greyLabel(tr("Support email"), this));
    if (previous && previous->supportEmail != configuration->supportEmail)
        column->addWidget(shamirStruckText(QString::fromStdString(previous->supportEmail), this));
    column->addWidget(shamirText(QString::fromStdString(configuration->supportEmail), QuorvelFont::bodyNormal(), this));
}

// The parameter is moved into m_change, so the body and the button callbacks, which run later,
// read only the member.
ConfigChangeToApprove::ConfigChangeToApprove(ShamirConfigChangeToApprove change, ShamirConfigChangeCallback onDeny,
                                             ShamirConfigChangeCallback onApprove, QWidget* parent)
    : QWidget(parent), m_change(std::move(change))
{
    setObjectName(QStringLiteral("shamirConfigChangeItem"));
    QVBoxLayout* column = shamirItemColumn(this);
    // back() on an empty history is undefined behaviour. Such a change gives an item with neither
    // text nor buttons, so it cannot be decided from here.
    if (m_change.shamirConfigHistory.empty()) return;
    const ShamirConfigForChangeApprovers& last = m_change.shamirConfigHistory.back();
    // One arg() call fills in both values in a single pass, so an address containing "%2" is not
    // replaced by the bank name. Escaping comes before the bold tags are put round the values.
    QLabel* headline = shamirRichText(
        tr("%1 wants to change the fallback protocol for the bank %2")
            .arg(QStringLiteral("<b>%1</b>").arg(html(signedCreator(last))), QStringLiteral("<b>%1</b>").arg(html(m_change.bankName))),
        QuorvelFont::bodyNormal(), this);
    headline->setObjectName(QStringLiteral("shamirConfigChangeHeadline"));
    column->addWidget(headline);
    column->addWidget(shamirText(tr("Request date: %1 at %2").arg(shamirLocalDate(last.createdAt), shamirLocalTime(last.createdAt)),
                                 QuorvelFont::hintItalic(), this));
    column->addSpacing(24);
    // Static, so that banks can refer to an existing map on either branch; without a bank map the
    // names read "--".
    static const ShamirConfigChangeToApprove::BankNames noBanks;
    const auto& banks = m_change.allBanksMap ? *m_change.allBanksMap : noBanks;
    const ShamirChange& parsed = last.parsedChange;
    // Nothing is struck through on the current side, as it gets nullopt for previous. If the
    // change has no previous configuration, this side reads "No fallback protocol" and the
    // proposed side has nothing to compare with. Removed persons are looked up in this entry's
    // emails too.
    column->addWidget(new ConfigDescription(parsed.previousShamirConfig, std::nullopt, true, banks, last.shareholderEmails, this));
    column->addSpacing(32);
    column->addWidget(new ConfigDescription(parsed.thisShamirConfig, parsed.previousShamirConfig, false, banks, last.shareholderEmails, this));
    column->addSpacing(24);
    // The callbacks receive a reference into this widget, which the page may replace while a
    // decision is under way, so a receiver that runs on must copy it, as decideShamirConfigChange
    // does by taking its parameter by value.
    addShamirDecisionButtons(column, this, tr("Refuse"), QStringLiteral("shamirConfigRefuse"), [this, onDeny] { onDeny(m_change); },
                             tr("Approve the change"), QStringLiteral("shamirConfigApprove"), [this, onApprove] { onApprove(m_change); });
}

// Only builds the dialog; decideShamirConfigChange runs it with execDialog. A free function has no
// tr() of its own, so the texts use the translation context of ConfigChangeToApprove.
AlertDialog* shamirConfigChangeApprovalConfirmationDialog(QWidget* context)
{
    auto* dialog = new AlertDialog(context, true, QDialog::Rejected);
    dialog->setObjectName(QStringLiteral("shamirConfigApprovalDialog"));
    dialog->setTitle(ConfigChangeToApprove::tr("Are you sure to approve this configuration change?"));
    dialog->content()->addWidget(shamirText(ConfigChangeToApprove::tr("This choice has real consequences for the security of your colleagues data, so make sure you have read the details of the proposed configuration carefully."), QuorvelFont::bodySemiBold(), dialog));
    dialog->content()->addSpacing(8);
    dialog->content()->addWidget(shamirText(ConfigChangeToApprove::tr("Once validated, you will not be able to change your choice."), QuorvelFont::bodyNormal(), dialog));
    addShamirDialogButtons(dialog, ConfigChangeToApprove::tr("Cancel"), ConfigChangeToApprove::tr("Approve the change"));
    return dialog;
}

AlertDialog* shamirConfigChangeDenialConfirmationDialog(QWidget* context)
{
    auto* dialog = new AlertDialog(context, true, QDialog::Rejected);
    dialog->setObjectName(QStringLiteral("shamirConfigDenialDialog"));
    dialog->setTitle(ConfigChangeToApprove::tr("Are you sure you want to vote against this configuration change?"));
    dialog->content()->addWidget(shamirText(ConfigChangeToApprove::tr("Once validated, you will not be able to change your choice."), QuorvelFont::bodyNormal(), dialog));
    addShamirDialogButtons(dialog, ConfigChangeToApprove::tr("Cancel"), ConfigChangeToApprove::tr("Do not approve"));
    return dialog;
}

// The parameters are taken by value because a coroutine keeps such copies across its suspensions,
// while a reference could dangle. approve settles the vote, the dialog and the toast together.
QCoro::Task<> decideShamirConfigChange(QPointer<QWidget> context, bool approve, ShamirConfigChangeToApprove change)
{
    ShamirConfigChangeDecision decision;
    decision.approved = approve;
    decision.change = std::move(change);
    decision.onError = showShamirStoryError;
    decision.onSuccess = [approve] {
        TessalyNotifications::success(
            approve ? ConfigChangeToApprove::tr("You have successfully approved this config change. Other trusted persons may still need to approve it as well.")
                    : ConfigChangeToApprove::tr("You have successfully denied approval of this config change. However, other trusted persons may still approve it."));
    };
    // The page may be gone by the time the story asks: the QPointer is then null and the answer is
    // false, as for a cancel. The captures live in the closure, not in the coroutine's frame, so
    // context and approve are read before the co_await; a read after it would need the closure to
    // be still alive.
    decision.confirm = [context, approve]() -> QCoro::Task<bool> {
        if (!context) co_return false;
        AlertDialog* dialog = approve ? shamirConfigChangeApprovalConfirmationDialog(context)
                                      : shamirConfigChangeDenialConfirmationDialog(context);
        co_return co_await execDialog(dialog) == QDialog::Accepted;
    };
    // Named first: temporaries built inside a co_await expression are destroyed twice by GCC 12.
    auto deciding = storyApproveOrDenyShamirConfigChange(std::move(decision));
    co_await std::move(deciding);
}

}  // namespace tessaly
