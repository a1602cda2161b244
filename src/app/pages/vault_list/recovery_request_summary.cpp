/*
 * Shows password recovery requests of professional vaults, as single blocks and as the vault
 * list's section of them. The section subscribes to the pending requests and, at each change,
 * throws its blocks away and builds new ones in summary mode. A block derives one state from the
 * request's flags and expiry date, and that state decides its tag, its dates and whether it offers
 * a refresh. The page behind "View" is reached through an opener installed from elsewhere, held in
 * one process-wide slot.
 */
#include "app/pages/vault_list/recovery_request_summary.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/pages/unlock/password_dialog.h"
#include "core/error_reporter_interface.h"
#include "core/state_error.h"
#include "state/sharing/pending_shamir_status.h"
#include "stories/export/date_formatters.h"
#include "ui/l10n/display_formatters.h"
#include "ui/l10n/language.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/labels/labels.h"
#include "vaults/shamir/shamir_recovery_stories.h"

namespace tessaly {

namespace {

ProVaultFallbackRecoveryPageOpener& fallbackPageOpener()
{
    // Empty until an opener is installed, which callers must test before calling it.
    static ProVaultFallbackRecoveryPageOpener opener;
    return opener;
}

QString summaryDate(const std::optional<DateTime>& date)
{
    if (!date) return QStringLiteral("--");
    return QString::fromStdString(getLocalizedYMDHmDateTimeString(*date, Language::localeName().toStdString()));
}

QLabel* greyLabel(const QString& text)
{
    QLabel* label = plainLabel(text, QuorvelFont::bodyNormal());
    // A long caption wraps on a narrow window rather than widen the page.
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kMutedSlate)));
    return label;
}

QLabel* boldLabel(const QString& text, const char* name)
{
    QLabel* label = plainLabel(text, QuorvelFont::bodySemiBold());
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

// The order of the tests settles overlaps. A ready request that expires at 10:00 is approved at
// 09:59 but expired at 10:01, and a refused one stays refused at both times. Without an expiry
// date a request never counts as expired.
RecoveryRequestState recoveryRequestState(const ShamirRecoveryStatusCommonInfo& status, bool isRefused, bool isReady,
                                          bool fetchFailed, const DateTime& now)
{
    if (isRefused) return RecoveryRequestState::refused;
    if (status.expiryDate && status.expiryDate->isBefore(now)) return RecoveryRequestState::expired;
    if (isReady) return RecoveryRequestState::approved;
    if (fetchFailed) return RecoveryRequestState::fetchFailed;
    return RecoveryRequestState::pending;
}

QString recoveryRequestStateText(RecoveryRequestState state)
{
    switch (state) {
    case RecoveryRequestState::refused:
        return QCoreApplication::translate("RecoveryRequestSummaryBlock", "Request refused by trusted persons");
    case RecoveryRequestState::expired:
        return QCoreApplication::translate("RecoveryRequestSummaryBlock", "Password recovery request expired");
    case RecoveryRequestState::approved:
        return QCoreApplication::translate("RecoveryRequestSummaryBlock", "Password recovery approved");
    case RecoveryRequestState::fetchFailed: return QCoreApplication::translate("RecoveryRequestSummaryBlock", "Unknown error");
    case RecoveryRequestState::pending:
        return QCoreApplication::translate("RecoveryRequestSummaryBlock", "Password recovery request pending");
    }
    return {};
}

StatusTagType recoveryRequestStateTag(RecoveryRequestState state)
{
    switch (state) {
    case RecoveryRequestState::approved: return StatusTagType::green;
    case RecoveryRequestState::pending: return StatusTagType::blue;
    // Refused, expired and failed fetches all end here.
    default: return StatusTagType::red;
    }
}

RecoveryRequestSummaryBlock::RecoveryRequestSummaryBlock(Fields fields, QWidget* parent) : QFrame(parent)
{
    // Must be set before the style sheet below, which reads it back through objectName(). For
    // vault 7 the selector is "QFrame#recoveryRequestSummary_7". QLabel derives from QFrame, so a
    // selector without the name would draw the border round each label too.
    setObjectName(QStringLiteral("recoveryRequestSummary_%1").arg(fields.vaultIndex));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 16px; }")
                      .arg(objectName(), palette::css(palette::kOutlinedBorder)));
    // The state is worked out once, against the time of construction. A block left on screen past
    // its expiry date keeps its old tag until it is built again.
    const RecoveryRequestState state =
        recoveryRequestState(fields.status, fields.isRefused, fields.isReady, fields.fetchFailed);
    const bool refused = state == RecoveryRequestState::refused;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    row->addLayout(column, 1);

    column->addWidget(new StatusTag(recoveryRequestStateText(state), recoveryRequestStateTag(state), true), 0, Qt::AlignLeft);
    if (state == RecoveryRequestState::pending) {
        QLabel* update = greyLabel(
            QCoreApplication::translate("RecoveryRequestSummaryBlock", "Last status update: ") + summaryDate(fields.lastFetch));
        update->setObjectName(QStringLiteral("lastStatusUpdate"));
        column->addWidget(update);
        auto* refresh = new OutlinedTightSmallColoredButton(fields.reload,
                                                            QCoreApplication::translate("RecoveryRequestSummaryBlock", "Refresh"));
        refresh->setObjectName(QStringLiteral("refreshRecoveryStatusButton"));
        column->addWidget(refresh, 0, Qt::AlignLeft);
    }
    column->addSpacing(24);
    column->addWidget(vaultNameBullets(fields.names));
    // Together with the next condition this picks the dates: a refused request in summary mode
    // shows only its request date, any other summary only its expiry date, and detailed mode shows
    // both.
    if (!fields.summaryMode || refused) {
        column->addWidget(greyLabel(QCoreApplication::translate("RecoveryRequestSummaryBlock", "Request date")));
        column->addWidget(boldLabel(summaryDate(fields.status.createdAt), "requestDate"));
    }
    if (!(refused && fields.summaryMode)) {
        column->addWidget(greyLabel(QCoreApplication::translate("RecoveryRequestSummaryBlock", "Expiry date")));
        auto* expiryRow = new QHBoxLayout;
        expiryRow->addWidget(boldLabel(summaryDate(fields.status.expiryDate), "expiryDate"));
        // Without an expiry date the row reads "--" and there is nothing to count down to; the
        // test also guards the dereference below.
        if (fields.status.expiryDate && !refused) {
            QLabel* remaining = plainLabel(QStringLiteral(" (%1)").arg(remainingTimeFromDate(*fields.status.expiryDate)),
                                           QuorvelFont::bodyNormal());
            remaining->setObjectName(QStringLiteral("remainingTime"));
            remaining->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
            expiryRow->addWidget(remaining);
        }
        expiryRow->addStretch(1);
        column->addLayout(expiryRow);
    }
    if (!fields.summaryMode) {
        column->addWidget(greyLabel(QCoreApplication::translate(
            "RecoveryRequestSummaryBlock", "For any question or follow-up, you can write to this email address:")));
        column->addWidget(boldLabel(
            fields.status.supportEmail ? QString::fromStdString(*fields.status.supportEmail) : QStringLiteral("--"), "supportEmail"));
    }
    if (fields.summaryMode) {
        const std::int64_t index = fields.vaultIndex;
        std::function<void()> view;
        // Whether the button has an action is settled here, at construction, so a block built
        // before the opener is installed does not gain one later. The lambda looks the opener up
        // at each press, so a replacement installed afterwards is the one that runs.
        if (fallbackPageOpener()) view = [index] { fallbackPageOpener()(index); };
        auto* button = new OutlinedTightColoredButton(view, QCoreApplication::translate("RecoveryRequestSummaryBlock", "View"));
        button->setObjectName(QStringLiteral("viewRecoveryButton"));
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

void setProVaultFallbackRecoveryPageOpener(ProVaultFallbackRecoveryPageOpener opener)
{
    // Replaces any earlier opener; passing an empty function leaves blocks built from then on
    // without a "View" action.
    fallbackPageOpener() = std::move(opener);
}

ProVaultShamirRecoveries::ProVaultShamirRecoveries(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("proVaultShamirRecoveries"));
    m_column->setContentsMargins(60, 0, 60, 0);
    m_column->setSpacing(12);
    // The first fill; later ones come through the subscriber.
    rebuild();
}

void ProVaultShamirRecoveries::rebuild()
{
    // Drops the previous round's subscriptions before the read below makes new ones.
    m_subscriber->clear();
    while (QLayoutItem* item = m_column->takeAt(0)) {
        // The spacing added at the end is an item without a widget; deleting the null pointer does
        // nothing.
        delete item->widget();
        delete item;
    }
    std::vector<PendingShamirStatus> pending;
    try {
        // If this throws, pending stays empty and the section hides itself below.
        pending = usePendingShamirRecoveryRequests(*m_subscriber);
    } catch (const StateError&) {
        // A professional vault listed before its orchestrator is registered: shown at the next
        // change of the list, and the home page stays up meanwhile.
        errorReporter().reportException(std::current_exception(), "ProVaultShamirRecoveries");
    }
    for (const PendingShamirStatus& entry : pending) {
        // Copied out so that the reload lambda holds a plain number: entry belongs to a local
        // vector that is gone when "Refresh" is pressed.
        const std::int64_t index = entry.vaultIndex;
        // With fetchFailed fixed to false, blocks in this section never take the fetchFailed
        // state. The two names are read by index, so each status must carry both label entries.
        m_column->addWidget(new RecoveryRequestSummaryBlock({
            .reload = [index] { storyRefreshShamirRecoveryStatus(index, true); },
            .vaultIndex = index,
            .status = entry.statusInfo,
            .isRefused = entry.isRefused,
            .isReady = entry.isReady,
            .lastFetch = entry.lastCheck,
            .fetchFailed = false,
            .names = {QString::fromStdString(entry.vaultLabel[0]), QString::fromStdString(entry.vaultLabel[1])},
            .summaryMode = true,
        }));
    }
    if (!pending.empty()) m_column->addSpacing(48);
    // A hidden widget takes no room in its parent's layout, so the side margins and spacing vanish
    // with the last request.
    setVisible(!pending.empty());
}

}  // namespace tessaly
