/*
 * Shows a trusted person the requests waiting for their answer, vault recoveries under one tab and
 * protocol changes under the other, and runs the answers to recoveries. Everything visible comes
 * from rebuild(), which reads both lists through the page's subscriber, discards the old body and
 * builds a new one; new data, a tab press and a language change all go through it. An item's
 * buttons start a coroutine with a copy of the request, which puts the confirmation dialog and the
 * toasts into an answer for the story. These coroutines may outlast the page, so they hold it by
 * QPointer.
 */
#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"
#include "app/pages/settings/vault_settings_page.h"
#include "app/pages/shamir/shamir_approval_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/pages/shamir/config_change_to_approve.h"
#include "app/pages/shamir/shamir_widgets.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/shamir_requests_banner.h"
#include "app/pages/vault_list/status_tag.h"
#include "app/pages/vault_list/recovery_request_summary.h"
#include "app/shell/navigator.h"
#include "ui/l10n/display_formatters.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/nav/tab_nav.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/shamir/shamir_approvals.h"

namespace tessaly {

namespace {

// For rich text only, where the value stands between tags; text() below converts without escaping
// and must not be used there.
QString escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// The three reminder lines of both confirmation dialogs.
void addReminder(AlertDialog* dialog, const ShamirRecoveryToApprove& request)
{
    QVBoxLayout* content = dialog->content();
    content->addWidget(shamirText(RecoveryProcedureToApprove::tr("Reminder:"), QuorvelFont::bodySemiBold(), dialog));
    const QString bullet = QStringLiteral("\u00a0\u2022\u00a0");
    QLabel* user = shamirText(bullet + RecoveryProcedureToApprove::tr("User email:") + QLatin1Char(' ') + text(request.email) +
                                  QStringLiteral(" - ") + text(request.bankName),
                              QuorvelFont::bodyItalic(), dialog);
    user->setObjectName(QStringLiteral("shamirReminderUser"));
    content->addWidget(user);
    content->addWidget(shamirText(bullet + RecoveryProcedureToApprove::tr("Request date:") + QLatin1Char(' ') +
                                      shamirLocalDateTime(request.requestedAt),
                                  QuorvelFont::bodyNormal(), dialog));
    content->addWidget(shamirText(bullet + RecoveryProcedureToApprove::tr("Device:") + QLatin1Char(' ') + text(request.deviceName) +
                                      QStringLiteral(" - ") + text(request.deviceType) + QStringLiteral(" - ") + text(request.osFamily),
                                  QuorvelFont::bodyItalic(), dialog));
}

// The check box's label: wrapped, and ticking the box when clicked like a check box's own text.
class CheckBoxLabel : public QLabel {
public:
    // A separate label is needed because QCheckBox does not wrap its own text. Plain text format
    // keeps the sentence from being read as markup.
    CheckBoxLabel(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), m_box(box)
    {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // toggle() makes the box emit toggled, the same signal as a click on the box itself, so
    // whatever is connected to it follows the label too.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        m_box->toggle();
    }

private:
    // Not owned: the dialog is the parent of both the box and this label.
    QCheckBox* m_box;
};

// make is called only once the context is known to be alive, so no dialog is built for a page that
// is gone; that case answers false, like a cancel. Both parameters are by value and stay in the
// coroutine's frame while the dialog is open.
QCoro::Task<bool> confirmWith(QPointer<QWidget> context, std::function<AlertDialog*(QWidget*)> make)
{
    if (!context) co_return false;
    co_return co_await execDialog(make(context)) == QDialog::Accepted;
}

}  // namespace

RecoveryProcedureToApprove::RecoveryProcedureToApprove(ShamirRecoveryToApprove request, ShamirRecoveryCallback onDeny,
                                                       ShamirRecoveryCallback onApprove, QWidget* parent)
    : QWidget(parent), m_request(std::move(request))
{
    setObjectName(QStringLiteral("shamirRecoveryItem"));
    QVBoxLayout* column = shamirItemColumn(this);
    QLabel* headline = shamirRichText(tr("%1 of the bank %2 needs your help")
                                          .arg(QStringLiteral("<b>%1</b>").arg(escaped(m_request.email)),
                                               QStringLiteral("<i>%1</i>").arg(escaped(m_request.bankName))),
                                      QuorvelFont::bodyNormal(), this);
    headline->setObjectName(QStringLiteral("shamirRecoveryHeadline"));
    column->addWidget(headline);
    column->addSpacing(8);
    // The remaining time is worked out here and fixed in the text, so it moves on only when the
    // page builds its items again.
    auto* expiry = new StatusTag(tr("Request expiration: %1 (until %2 at %3)")
                                         .arg(remainingTimeFromDate(m_request.expiryDate), shamirLocalDate(m_request.expiryDate),
                                              shamirLocalTime(m_request.expiryDate)),
                                     StatusTagType::blue, true, this);
    column->addWidget(expiry, 0, Qt::AlignLeft);
    column->addSpacing(8);
    column->addWidget(shamirText(tr("Request date: %1 at %2").arg(shamirLocalDate(m_request.requestedAt), shamirLocalTime(m_request.requestedAt)),
                                 QuorvelFont::hintItalic(), this));
    QLabel* device = shamirText(tr("From: device %1 (type %2 - %3)").arg(text(m_request.deviceName), text(m_request.deviceType), text(m_request.osFamily)),
                                QuorvelFont::hintItalic(), this);
    device->setObjectName(QStringLiteral("shamirRecoveryDevice"));
    column->addWidget(device);
    column->addSpacing(24);
    // m_request is passed by reference and dies with this item, so the receiver has to copy it if
    // it suspends.
    addShamirDecisionButtons(column, this, tr("Refuse"), QStringLiteral("shamirRecoveryRefuse"), [this, onDeny] { onDeny(m_request); },
                             tr("Approve request"), QStringLiteral("shamirRecoveryApprove"), [this, onApprove] { onApprove(m_request); });
}

// The confirm button depends on the identity check box: disabled at first, enabled by ticking and
// disabled again by unticking. The request is read only while the dialog is being built, so the
// reference need not outlive the constructor.
ShamirApprovalConfirmationDialog::ShamirApprovalConfirmationDialog(QWidget* context, const ShamirRecoveryToApprove& request)
    : AlertDialog(context, true, QDialog::Rejected)
{
    setObjectName(QStringLiteral("shamirApprovalDialog"));
    setTitle(RecoveryProcedureToApprove::tr("Are you sure to approve this request?"));
    addReminder(this, request);
    QVBoxLayout* column = content();
    column->addSpacing(8);
    column->addWidget(shamirText(RecoveryProcedureToApprove::tr("By approving this request, you confirm that you have applied all necessary control measures to reliably verify the requester's identity."), QuorvelFont::bodySemiBold(), this));
    column->addSpacing(16);
    column->addWidget(shamirText(RecoveryProcedureToApprove::tr("These measures can include, for instance:"), QuorvelFont::bodyNormal(), this));
    column->addWidget(shamirText(QStringLiteral("\u00a0\u2022\u00a0") + RecoveryProcedureToApprove::tr("In person: verification of official ID, visual confirmation of the person, checking a badge or secure access."), QuorvelFont::bodyNormal(), this));
    column->addWidget(shamirText(QStringLiteral("\u00a0\u2022\u00a0") + RecoveryProcedureToApprove::tr("Remotely: validation via a secure authentication channel, confirmation via video exchange, or verification of the business address used."), QuorvelFont::bodyNormal(), this));
    column->addSpacing(24);
    const QString confirmation = RecoveryProcedureToApprove::tr("I confirm that I have verified the identity of the person making the request");
    m_checkbox = new QCheckBox(this);
    m_checkbox->setObjectName(QStringLiteral("shamirIdentityChecked"));
    // The box has no text of its own, so a screen reader needs the sentence as its accessible
    // name.
    m_checkbox->setAccessibleName(confirmation);
    auto* label = new CheckBoxLabel(confirmation, m_checkbox, this);
    label->setObjectName(QStringLiteral("shamirIdentityCheckedLabel"));
    label->setFont(QuorvelFont::bodySemiBold().font);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_checkbox, 0, Qt::AlignTop);
    checkRow->addWidget(label, 1);
    column->addLayout(checkRow);
    m_confirm = addShamirDialogButtons(this, RecoveryProcedureToApprove::tr("Cancel"), RecoveryProcedureToApprove::tr("I approve the request"));
    // Set by hand because toggled is emitted only on a change, and the box starts unticked. From
    // then on the signal's bool goes straight into setEnabled.
    m_confirm->setEnabled(false);
    connect(m_checkbox, &QCheckBox::toggled, m_confirm, &QPushButton::setEnabled);
}

ShamirDenialConfirmationDialog::ShamirDenialConfirmationDialog(QWidget* context, const ShamirRecoveryToApprove& request)
    : AlertDialog(context, true, QDialog::Rejected)
{
    setObjectName(QStringLiteral("shamirDenialDialog"));
    setTitle(RecoveryProcedureToApprove::tr("Are you sure you want to vote against approval of this request?"));
    content()->addWidget(shamirText(RecoveryProcedureToApprove::tr("This action cannot be undone."), QuorvelFont::bodyNormal(), this));
    addReminder(this, request);
    addShamirDialogButtons(this, RecoveryProcedureToApprove::tr("Cancel"), RecoveryProcedureToApprove::tr("Do not approve"));
}

// The request is needed twice, in the answer itself and in the dialog's reminder, hence the copies
// instead of a move. The toast says that others may still have to approve, as one approval need
// not complete the request.
QCoro::Task<> approveShamirRecovery(QPointer<QWidget> context, ShamirRecoveryToApprove request)
{
    ShamirRecoveryAnswer answer;
    answer.onError = showShamirStoryError;
    answer.onSuccess = [] {
        TessalyNotifications::success(RecoveryProcedureToApprove::tr("You have successfully approved the request. Other trusted persons may still need to approve the request as well."));
    };
    answer.recovery = request;
    // Not a coroutine itself: confirmWith copies the context and the inner closure, request
    // included, into its own frame, so the dialog does not depend on this closure staying alive.
    answer.confirm = [context, request] {
        return confirmWith(context, [request](QWidget* parent) -> AlertDialog* { return new ShamirApprovalConfirmationDialog(parent, request); });
    };
    // Named first: temporaries built inside a co_await expression are destroyed twice by GCC 12.
    auto approving = openRecoveryShares(std::move(answer));
    co_await std::move(approving);
}

// Follows the same path as approveShamirRecovery with the denial dialog and the denial story.
QCoro::Task<> denyShamirRecovery(QPointer<QWidget> context, ShamirRecoveryToApprove request)
{
    ShamirRecoveryAnswer answer;
    answer.onError = showShamirStoryError;
    // Does nothing on purpose of the caller's side: a successful denial gets no toast from here,
    // but the callback is still set.
    answer.onSuccess = [] {};
    answer.recovery = request;
    answer.confirm = [context, request] {
        return confirmWith(context, [request](QWidget* parent) -> AlertDialog* { return new ShamirDenialConfirmationDialog(parent, request); });
    };
    auto denying = storyDenyShamirRequest(std::move(answer));
    co_await std::move(denying);
}

// m_subscriber and m_outer must both exist before the first rebuild(), which clears the one and
// adds the body to the other.
ShamirApprovalPage::ShamirApprovalPage(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("shamirApprovalPage"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    rebuild();
}

// Setting m_tabChosen stops rebuild() from replacing the user's choice when the lists arrive
// later. This runs from a tab inside the body that rebuild() discards, which is why the old body
// is deleted only afterwards.
void ShamirApprovalPage::selectTab(Tab tab)
{
    m_tab = tab;
    m_tabChosen = true;
    rebuild();
}

QString ShamirApprovalPage::title() const
{
    return m_title;
}

void ShamirApprovalPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // After the layout has given the bar its new width.
    QTimer::singleShot(0, this, [this] { fitTitle(); });
}

// Shrinks the title pixel by pixel until it fits or reaches 12. Each run starts again from the
// style's own size, so the title grows back when the page widens: if that size were 18 and the
// text fitted at 15, it would go 18, 17, 16, 15 and stop. The full text is measured, not what the
// label currently displays. The label is found by its object name in the current body; under
// another name, nothing would be fitted.
void ShamirApprovalPage::fitTitle()
{
    auto* label = m_body ? m_body->findChild<ElidedLabel*>(QStringLiteral("pageTitle")) : nullptr;
    if (!label) return;
    QFont font = QuorvelFont::elementTitle().font;
    const int available = label->contentsRect().width();
    while (font.pixelSize() > 12 && QFontMetrics(font).horizontalAdvance(label->fullText()) > available)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

void ShamirApprovalPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts were translated when the widgets were built, so a new language needs new widgets.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void ShamirApprovalPage::rebuild()
{
    // Comes before the two reads below, which register the subscriber again for this build.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    const auto changes = useShamirConfigChangesToApprove(&subscriber, m_changesRefresh);
    const auto recoveries = useShamirRecoveriesToApprove(&subscriber, m_recoveriesRefresh);
    // Chosen once, on the first lists that hold something: the first build only starts their fetch.
    if (!m_tabChosen && (!recoveries.empty() || !changes.empty())) {
        // Recoveries take precedence: with 1 recovery and 2 changes the recovery tab opens, with 0
        // and 2 the other one. After that the tab stays put, even if the other list fills later.
        m_tabChosen = true;
        m_tab = recoveries.empty() ? Tab::configChange : Tab::recoveryRequests;
    }

    if (m_body) {
        m_outer->removeWidget(m_body);
        // Out of sight at once: it would lie beside the new one until deleted.
        m_body->hide();
        // Deferred, because rebuild() may be running from a click handler of a widget inside this
        // very body.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    const QString title = changes.empty() ? tr("Fallback unlocking requests") : tr("Request linked to the fallback procedure");
    auto* appBar = new PageAppBar(title, [this] {
        // Pops only while this page is on top, so a press at any other moment does not close
        // someone else's page.
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->pop();
    }, {}, m_body);
    bodyLayout->addWidget(appBar);
    m_title = title;

    std::vector<NavItemDescriptor> tabs(2);
    tabs[0].label = tr("Password recovery requests");
    tabs[0].shortLabel = tr("Pwd. recovery");
    tabs[0].isSelected = m_tab == Tab::recoveryRequests;
    // The badges follow the lists, not the selection, so the hidden tab still shows that something
    // is waiting.
    tabs[0].hasBadge = !recoveries.empty();
    tabs[0].onPressed = [this] { selectTab(Tab::recoveryRequests); };
    tabs[0].objectName = QStringLiteral("shamirRecoveryTab");
    tabs[1].label = tr("Protocol change requests");
    tabs[1].shortLabel = tr("Protocol change");
    tabs[1].isSelected = m_tab == Tab::configChange;
    tabs[1].hasBadge = !changes.empty();
    tabs[1].onPressed = [this] { selectTab(Tab::configChange); };
    tabs[1].objectName = QStringLiteral("shamirConfigChangeTab");
    auto* nav = new TabNav(std::move(tabs), 750, m_body);
    auto* navRow = new QHBoxLayout;
    navRow->setContentsMargins(50, 8, 50, 0);
    navRow->addWidget(nav);
    bodyLayout->addLayout(navRow);

    auto* scroll = plainScrollArea(new QScrollArea(m_body));
    // The lines wrap to the width they get: nothing to scroll sideways. (As the vertical bar comes,
    // the view may keep its content as wide as before for a while: that is its margin under the bar,
    // not a bar a few pixels long.)
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(50, 32, 50, 128);
    column->setSpacing(0);
    const bool recoveryTab = m_tab == Tab::recoveryRequests;
    column->addWidget(shamirText(recoveryTab ? tr("As a designated trusted person, you hold a part of the backup keys that allow unlocking other people's vaults.")
                                             : tr("As a designated trusted person, any proposed changes to the fallback recovery protocol configuration are subject to your approval."),
                                 QuorvelFont::bodyNormal(), content));
    const bool empty = recoveryTab ? recoveries.empty() : changes.empty();
    if (empty) {
        column->addSpacing(32);
        QLabel* none = shamirText(tr("No pending request for now."), QuorvelFont::bodySemiBold(), content);
        none->setObjectName(QStringLiteral("shamirNoPendingRequest"));
        column->addWidget(none);
    }
    const QPointer<QWidget> self(this);
    // Called before every item, it draws a line before all but the first: three items get two
    // lines.
    auto addDivider = [&](bool first) {
        if (first) return;
        auto* line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kLightGrey)));
        column->addWidget(line);
    };
    if (recoveryTab) {
        for (std::size_t i = 0; i < recoveries.size(); ++i) {
            addDivider(i == 0);
            // The constructor takes the refusal before the approval, and both have the same type,
            // so swapping them would still compile. The task each callback starts is dropped: a
            // QCoro task begins at the call and runs on without its Task object. The call also
            // copies the request, so a rebuild in the meantime does no harm.
            column->addWidget(new RecoveryProcedureToApprove(
                recoveries[i], [self](const ShamirRecoveryToApprove& request) { denyShamirRecovery(self, request); },
                [self](const ShamirRecoveryToApprove& request) { approveShamirRecovery(self, request); }, content));
        }
    } else {
        for (std::size_t i = 0; i < changes.size(); ++i) {
            addDivider(i == 0);
            // Same order, refusal first; here one coroutine serves both and the bool carries the
            // vote.
            column->addWidget(new ConfigChangeToApprove(
                changes[i], [self](const ShamirConfigChangeToApprove& change) { decideShamirConfigChange(self, false, change); },
                [self](const ShamirConfigChangeToApprove& change) { decideShamirConfigChange(self, true, change); }, content));
        }
    }
    column->addStretch(1);
    scroll->setWidget(content);
    bodyLayout->addWidget(scroll, 1);
    m_outer->addWidget(m_body);
    // The new title has no final width until the layout has run, so the fitting waits for the
    // event loop.
    QTimer::singleShot(0, this, [this] { fitTitle(); });
}

// Installs the hooks through which other pages open these ones. The call with an argument below is
// the overload declared with the vault settings, not a recursion. Each factory call makes a new
// page without a parent, so the caller has to take it over.
void registerShamirApprovalPage()
{
    // Reached from the vault page's banner and from the vault settings' requests row.
    setShamirApprovalPageFactory([] { return new ShamirApprovalPage; });
    registerShamirApprovalPage([]() -> QWidget* { return new ShamirApprovalPage; });
    // A recovery summary's "View" opens the vault's forgotten-password page.
    setProVaultFallbackRecoveryPageOpener([](std::int64_t vaultIndex) {
        // The page is created only if there is a navigator to receive it; without one the call
        // does nothing.
        if (Navigator* navigator = Navigator::root()) navigator->push(new ProVaultFallbackRecoveryPage(vaultIndex));
    });
}

}  // namespace tessaly
