/*
 * Lets the user of one professional vault recover from a forgotten master password, through
 * another enrolled device or through a request to trusted persons. rebuild() reads the recovery
 * status, its error flag and its fetch time from the vault's shared Shamir state, listens to these
 * notifiers, and replaces the page body with either the options or the running request. The start,
 * abort and finish handlers don't edit the widgets: they fill a request struct with callbacks,
 * hand it to a story function, and the page follows when the notifiers change. The explanation of
 * the three steps is a separate widget, shown both here and at the top of the password creation
 * page.
 */
#include "app/pages/pro_recovery/pro_vault_fallback_recovery_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/shamir/shamir_widgets.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/vault_page.h"
#include "app/pages/vault_list/recovery_request_summary.h"
#include "app/pages/vault_list/status_tag.h"
#include "app/shell/navigator.h"
#include "state/vaults/vault_lookups.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/shamir/shamir_recovery_stories.h"
#include "vaults/shamir/shamir_vault_state.h"

namespace tessaly {

namespace {

// ARGB with the alpha first, so this is opaque #4D54D1. The <blue> replacement in markupToHtml()
// writes the same colour as a literal, and the two have to change together.
constexpr QRgb kAccent = 0xFF4D54D1;

// The steps' markup as rich text: <bold>, <opacity08>, <blue> and <br/>.
QString markupToHtml(QString text)
{
    // Plain text replacement without parsing: a tag has to be spelled exactly as here, and an
    // unclosed one leaves an open span. The tags sit inside translated strings, so translations
    // must keep them in pairs. <br/> needs no replacement because Qt's rich text already
    // understands it. For example, "<blue>approved</blue>" becomes "approved" in a span coloured
    // #4D54D1.
    text.replace(QStringLiteral("<bold>"), QStringLiteral("<span style=\"font-weight:600\">"));
    text.replace(QStringLiteral("</bold>"), QStringLiteral("</span>"));
    text.replace(QStringLiteral("<opacity08>"), QStringLiteral("<span style=\"color:rgba(17,17,17,0.8)\">"));
    text.replace(QStringLiteral("</opacity08>"), QStringLiteral("</span>"));
    text.replace(QStringLiteral("<blue>"), QStringLiteral("<span style=\"color:#4D54D1\">"));
    text.replace(QStringLiteral("</blue>"), QStringLiteral("</span>"));
    return text;
}

QLabel* roundedBox(const QString& html, QRgb background, const QString& name, QWidget* parent)
{
    QLabel* box = shamirRichText(html, QuorvelFont::bodyNormal(), parent);
    box->setObjectName(name);
    // The selector matches by object name, so `name` has to be usable as a style sheet identifier
    // and equal to the name set just above. Limiting the rule to this label keeps the background
    // and padding from reaching other widgets.
    box->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; border-radius: 8px; padding: 16px; }").arg(name, palette::css(background)));
    return box;
}

// Outlined in the accent colour, semi-bold, 40 of side margin; a long text wraps on a narrow
// window rather than widen the page.
QPushButton* outlinedAction(std::function<void()> action, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new ActionButton("outlinedTight", std::move(action), text, parent);
    button->setObjectName(name);
    // The focused border is one pixel thicker, and the padding gives that pixel back on each side:
    // 1 + 40 = 2 + 39 across and 1 + 8 = 2 + 7 down. The button therefore keeps its size when the
    // focus moves, and the layout doesn't jump. The single argument fills both %1 places.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; font-weight: 600; padding: 8px 40px; }"
                                         "QPushButton:focus { border-width: 2px; padding: 7px 39px; }")
                              .arg(palette::css(kAccent)));
    button->setWrapsText(true);
    return button;
}

// The running request's status variant, flattened for the view. `common` points into the variant
// given to requestInfo(), so it must not outlive that status; it stays null when the status is
// neither MissingShares nor RecoveryReady.
struct RequestInfo {
    const ShamirRecoveryStatusCommonInfo* common = nullptr;
    bool refused = false;
    bool ready = false;
};

RequestInfo requestInfo(const ShamirRecoveryStatus& status)
{
    // Both alternatives convert to a pointer to their common part, which is why the view can treat
    // them alike. A refusal exists only while shares are missing, so a ready request is reported
    // as not refused.
    if (const auto* missing = std::get_if<MissingShares>(&status)) return {missing, missing->isRefused, false};
    if (const auto* ready = std::get_if<RecoveryReady>(&status)) return {ready, false, true};
    return {};
}

// The options page can show two of these at once, one per section, in different colours. They
// share one object name, so a lookup by that name may find either section's spinner. The same
// holds for failureText() below.
QWidget* spinner(QRgb colour, QWidget* parent)
{
    auto* loader = new Loader(QColor::fromRgba(colour), parent);
    loader->setObjectName(QStringLiteral("fallbackRecoverySpinner"));
    return loader;
}

QLabel* failureText(const QString& text, QWidget* parent)
{
    QLabel* label = shamirText(text, QuorvelFont::bodyNormal(), parent);
    label->setObjectName(QStringLiteral("fallbackRecoveryFailure"));
    return label;
}

// Gives the organisation's name followed by the email, in that order, for the summary block. An
// unknown index or a vault of another kind gives an empty list. The texts are converted to QString
// before `description`, which `pro` points into, goes out of scope.
std::vector<QString> vaultNameTexts(std::int64_t vaultIndex)
{
    const auto description = vaultDTOWithId(vaultIndex);
    const auto* pro = description ? std::get_if<ProVaultPublicDescription>(&*description) : nullptr;
    if (!pro) return {};
    return {QString::fromStdString(pro->config().bankName), QString::fromStdString(pro->email())};
}

// The master password creation page with the steps of the recovery above its fields.
QCoro::Task<std::optional<std::string>> askRecoveryMasterPassword()
{
    Navigator* navigator = Navigator::root();
    if (!navigator) co_return std::nullopt;
    auto* screen = new CreateMasterPasswordScreen(
        QCoreApplication::translate("CreateMasterPasswordScreen", "Choose a master password"), true);
    // The steps are inserted into the creation page from outside, at index 0 of the column inside
    // its scroll area. Each lookup is tested, so if that page had no scroll area or another kind
    // of layout, the password would still be asked, just without the explanation above the fields.
    if (auto* scroll = screen->findChild<QScrollArea*>(); scroll && scroll->widget()) {
        if (auto* column = qobject_cast<QVBoxLayout*>(scroll->widget()->layout()))
            column->insertWidget(0, new RecoveryStepsContext(RecoverySteps::newMasterPassword));
    }
    // The coroutine sleeps here until the page gives its result. An empty optional is passed on as
    // it is, which lets the caller tell "no password chosen" from a password.
    const std::optional<QString> password = co_await navigator->pushForResult<QString>(screen);
    if (!password) co_return std::nullopt;
    co_return password->toStdString();
}

}  // namespace

// Returns the tags that markupToHtml() replaces, not finished HTML. With current step 2, step 1
// becomes "<opacity08><bold>Step 1</bold>...</opacity08><br/>", step 2 "<bold>Step 2
// (now)</bold>...<br/>" and step 3 the same without dimming or "(now)". The text follows the
// number directly, so it brings its own ": ".
QString stepStyledText(int step, int currentStep, const QString& text)
{
    QString styled;
    if (step < currentStep) styled += QStringLiteral("<opacity08>");
    styled += QStringLiteral("<bold>") + RecoveryStepsContext::tr("Step") + QLatin1Char(' ') + QString::number(step);
    if (step == currentStep) styled += QStringLiteral(" (") + RecoveryStepsContext::tr("now") + QLatin1Char(')');
    styled += QStringLiteral("</bold>") + text;
    if (step < currentStep) styled += QStringLiteral("</opacity08>");
    return styled + QStringLiteral("<br/>");
}

RecoveryStepsContext::RecoveryStepsContext(RecoverySteps step, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recoveryStepsContext"));
    const int current = static_cast<int>(step);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Indexed by step number minus one, so the order has to follow RecoverySteps, whose values
    // start at 1. pendingValidation has the value 2: it takes headings[1] and gets " (2/3)"
    // appended.
    const QString headings[] = {tr("Choose your <blue>new master password</blue>"),
                                tr("The <blue>fallback recovery protocol</blue> is currently in progress"),
                                tr("The recovery of your vault has been <blue>approved</blue>")};
    // arg() applies to the short suffix alone, before the concatenation, so a percent sign in a
    // translated heading would not be taken for a placeholder.
    QLabel* heading = shamirRichText(markupToHtml(headings[current - 1] + QStringLiteral(" (%1/3)").arg(current)),
                                     QuorvelFont::elementTitle(), this);
    heading->setObjectName(QStringLiteral("recoveryStepsHeading"));
    column->addWidget(heading);
    column->addSpacing(24);
    QString steps;
    if (step == RecoverySteps::newMasterPassword)
        steps += tr("<bold>Important</bold>: You are about to initiate the recovery protocol for your vault.") + QStringLiteral("<br/><br/>");
    steps += stepStyledText(1, current, tr(": Choose your new master password (that will be used to unlock your vault if the recovery succeeds)."));
    steps += stepStyledText(2, current, tr(": The trusted persons designated by your administrators will receive a notification and will need to approve your recovery request. This may take a little time."));
    // The vault's own unlock still asks for the former password: the new one opens it only through
    // this page's finish button.
    steps += stepStyledText(3, current, tr(": Once approved, choose \"Forgotten password?\" again when you unlock your vault, press \"Unlock my vault\" and type the master password defined at step 1."));
    column->addWidget(roundedBox(markupToHtml(steps), 0xFFC6D5FF, QStringLiteral("recoveryStepsBox"), this));
    // Shown only while the password is being chosen. The same password has to be typed again at
    // the end, in onFinishRecoveryPressed(), and this is the moment to tell the user to keep it.
    if (step == RecoverySteps::newMasterPassword) {
        column->addSpacing(24);
        column->addWidget(roundedBox(markupToHtml(tr("<bold>Warning</bold>: Keep your new master password safe. You will be asked for it after administrator validation.")),
                                     0xFFFED7D7, QStringLiteral("recoveryStepsWarning"), this));
    }
    // The space below belongs to the widget itself, so both hosts, the creation page's column and
    // the running request, get the same gap without adding one.
    column->addSpacing(32);
}

ProVaultFallbackRecoveryPage::ProVaultFallbackRecoveryPage(std::int64_t vaultIndex, QWidget* parent)
    : QWidget(parent), m_vaultIndex(vaultIndex), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("proVaultFallbackRecoveryPage"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    // The page is popped only while it is on top. Without the test, a press arriving when another
    // page has been pushed above would close that other page instead.
    m_outer->addWidget(new PageAppBar(tr("Forgotten password"), [this] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == this) navigator->pop();
    }, {}, this));
    // m_outer and its app bar have to exist by now, since rebuild() adds the body below them.
    // Building before the refresh shows whatever the notifiers already hold; the refresh, started
    // without loaders, then updates it through the listeners.
    rebuild();
    onReloadPressed(false);
}

void ProVaultFallbackRecoveryPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The body's texts are translated while its widgets are being created, so a new language needs
    // new widgets rather than a repaint.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// Nothing is returned here: the outcome reaches the page through the status, error and fetch time
// notifiers. The constructor passes false when the page opens, the summary block's reload button
// passes true.
void ProVaultFallbackRecoveryPage::onReloadPressed(bool withLoaders)
{
    storyRefreshShamirRecoveryStatus(m_vaultIndex, withLoaders);
}

void ProVaultFallbackRecoveryPage::onStartShamir()
{
    startShamirRequest(false);
}

void ProVaultFallbackRecoveryPage::onReStartShamir()
{
    startShamirRequest(true);
}

// Common path of a first start and of a restart after expiry. The story gets the same request in
// both cases; the flag only decides whether a success message appears.
void ProVaultFallbackRecoveryPage::startShamirRequest(bool withSuccessNotification)
{
    StartShamirRecoveryRequest request;
    request.onError = showShamirStoryError;
    // Captures the flag and not the page, so it can still run after the page has been closed. tr()
    // is static and needs no object.
    request.onSuccess = [withSuccessNotification] {
        if (withSuccessNotification) TessalyNotifications::success(tr("A new request has been initiated"));
    };
    // Handed over as a function and not called here: the creation page opens when the story asks
    // for the new password, not as soon as the button is pressed.
    request.askNewPassword = askRecoveryMasterPassword;
    request.vaultIndex = m_vaultIndex;
    storyStartShamirRecoveryProcess(std::move(request));
}

// The flag changes nothing but the question put to the user: "cancel" for a request that is still
// open, "close" for one that has expired or was refused. The same abort story runs either way.
void ProVaultFallbackRecoveryPage::onAbortRecoveryPressed(bool isClosingTypeCancel)
{
    AbortShamirRecoveryRequest request;
    request.onError = showShamirStoryError;
    request.onSuccess = [] { TessalyNotifications::success(tr("Fallback recovery procedure cancelled.")); };
    // The page may be destroyed before the story asks for confirmation. The QPointer is then null,
    // and the answer is no, so nothing is aborted without the user having agreed and no dialog
    // gets a dead parent.
    request.confirm = [self = QPointer<QWidget>(this), isClosingTypeCancel]() -> QCoro::Task<bool> {
        if (!self) co_return false;
        const QString message = isClosingTypeCancel ? tr("Do you really wish to cancel the recovery request?")
                                                    : tr("Do you really wish to close the recovery request?");
        // Named first: temporaries built inside a co_await expression are destroyed twice by GCC 12.
        DialogLabel no{tr("No").toUpper()};
        DialogLabel yes{tr("Yes").toUpper(), DialogTone::destructive};
        auto asking = showConfirmationDialog(self, std::move(no), message, std::move(yes));
        co_return co_await std::move(asking);
    };
    request.vaultIndex = m_vaultIndex;
    storyAbortShamirRecoveryProcess(std::move(request));
}

void ProVaultFallbackRecoveryPage::onFinishRecoveryPressed()
{
    // Vault and status are looked up again at the press rather than captured when the button was
    // built, because the status can change in between. If the vault is gone, or the status is no
    // longer RecoveryReady, the press does nothing.
    const auto vault = proVault(m_vaultIndex);
    if (!vault) return;
    const auto& status = shamirVaultState(vault).shamirRecoveryStatusNotifier.value();
    const auto* ready = status ? std::get_if<RecoveryReady>(&*status) : nullptr;
    if (!ready) return;
    FinishShamirRecoveryRequest request;
    request.onError = showShamirStoryError;
    // Neither this callback nor openVault captures the page. Returning to the root closes it, and
    // the vault screen is pushed through the root navigator, which doesn't depend on the page.
    request.onSuccess = [] {
        TessalyNotifications::success(tr("Password saved"));
        if (Navigator* navigator = Navigator::root()) navigator->popToRoot();
    };
    request.openVault = [] {
        if (Navigator* navigator = Navigator::root()) navigator->push(new VaultScreen(false, true));
    };
    request.status = *ready;
    // The story supplies the check and the dialog receives it as onCheckPassword, so this page
    // never compares passwords itself. The typed text goes back as UTF-8; a closed page or a
    // dialog without a result gives nullopt.
    request.askPassword = [self = QPointer<QWidget>(this)](ShamirPasswordCheck check) -> QCoro::Task<std::optional<std::string>> {
        if (!self) co_return std::nullopt;
        PasswordDialogOptions options;
        options.title = tr("Master password used to initiate the recovery request");
        options.onCheckPassword = std::move(check);
        const std::optional<QString> password = co_await showPasswordDialog(self, std::move(options));
        if (!password) co_return std::nullopt;
        co_return password->toStdString();
    };
    request.vaultIndex = m_vaultIndex;
    storyFinishShamirRecoveryProcess(std::move(request));
}

void ProVaultFallbackRecoveryPage::rebuild()
{
    // The subscriptions of the previous build are dropped first, then made again below and in
    // buildOptions(), so what is listened to matches the body on screen.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    // The old body leaves the layout at once but is deleted later, from the event loop. A button
    // inside it may have led to this rebuild, and deleting it directly would destroy the button
    // while its handler is still running.
    if (m_body) {
        m_outer->removeWidget(m_body);
        m_body->deleteLater();
        m_body = nullptr;
    }
    const auto vault = proVault(m_vaultIndex);
    // Without the vault there is no state to read or listen to: the page is left with its app bar
    // and an empty body.
    if (!vault) return;
    ShamirVaultState& state = shamirVaultState(vault);
    subscriber.listen(state.shamirRecoveryStatusNotifier);
    subscriber.listen(state.shamirRecoveryStatusErrorNotifier);
    // The fetch time is listened to as well, so a reload that brings back an equal status still
    // updates the time given to the summary block.
    subscriber.listen(state.shamirRecoveryStatusFetchedAtNotifier);
    const auto& status = state.shamirRecoveryStatusNotifier.value();
    const bool failed = state.shamirRecoveryStatusErrorNotifier.value();

    auto* scroll = plainScrollArea(new QScrollArea(this));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(25, 50, 25, 50 + 128);
    column->setSpacing(0);
    // Only these two alternatives mean that a request exists. A status not loaded yet counts as
    // not running, so buildOptions() shows its spinner. `*status` below is evaluated only when
    // `running` is true, which guarantees that the optional holds a value.
    const bool running = status && (std::holds_alternative<MissingShares>(*status) || std::holds_alternative<RecoveryReady>(*status));
    column->addWidget(running ? buildRunningRequest(*status, state.shamirRecoveryStatusFetchedAtNotifier.value(), failed)
                              : buildOptions(status, failed));
    column->addStretch(1);
    scroll->setWidget(content);
    // 50 is the sum of the column's left and right margins, 25 + 25; a change of those margins
    // concerns this number too.
    capContentWidth(scroll, 50);
    m_body = scroll;
    m_outer->addWidget(m_body, 1);
}

// Shown when no request is running: the devices section first, then the fallback protocol. Each
// section has its own failure, loading and loaded state, so a failure in one leaves the other
// usable. The returned widget has no parent until rebuild() adds it to its column.
QWidget* ProVaultFallbackRecoveryPage::buildOptions(const std::optional<ShamirRecoveryStatus>& status, bool statusFailed)
{
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("proVaultPasswordForgottenOptions"));
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(25, 0, 25, 0);
    column->setSpacing(0);
    column->addWidget(new StatusTag(tr("Recovery with a connected device"), StatusTagType::teal, false, options), 0, Qt::AlignLeft);
    column->addSpacing(16);
    // Called on every build with the subscriber that rebuild() has just cleared, which renews the
    // link to the device list. The result is read in a fixed order: an error first, then a list
    // that hasn't arrived, then the list itself.
    const ProDevicesWithBackup::Result devices = m_devices.use(m_vaultIndex, m_subscriber->subscriber());
    if (devices.error) {
        column->addWidget(failureText(tr("The application encountered an issue when fetching your other authorized devices (probably an internet connection issue)."), options));
        column->addSpacing(12);
        column->addWidget(shamirText(tr("If you still have access to another device where your vault is fully authorized, you can start the forgotten password procedure from that device."), QuorvelFont::bodySemiBold(), options));
    } else if (!devices.devices) {
        column->addWidget(spinner(0xFFB2F5EA, options), 0, Qt::AlignLeft);
    } else {
        // No device gives the title alone. One gives a singular title, one line and a singular
        // explanation; two give the plural title, two lines and the plural explanation.
        const int count = static_cast<int>(devices.devices->size());
        const QString title = count == 0 ? tr("Ouch, you have no device completely enrolled. This method is unfortunately unavailable.")
                              : count == 1 ? tr("Well done, you have enrolled another device to recover your password 📱")
                                           : tr("Well done, you have enrolled other devices to recover your password 📱");
        QLabel* titleLabel = shamirText(title, QuorvelFont::elementTitle(), options);
        titleLabel->setObjectName(QStringLiteral("deviceSectionTitle"));
        column->addWidget(titleLabel);
        if (count > 0) {
            column->addSpacing(16);
            for (const DeviceWithBackup& device : *devices.devices) {
                QLabel* line = shamirText(QString::fromStdString(device.name) + QStringLiteral(" - ") + QString::fromStdString(device.osFamily) +
                                              QStringLiteral(" - ") + QString::fromStdString(device.type),
                                          QuorvelFont::bodyNormal(), options);
                line->setObjectName(QStringLiteral("deviceWithBackupLine"));
                column->addWidget(line);
            }
            column->addSpacing(16);
            QLabel* after = shamirText(count == 1 ? tr("The above device contains a recovery key for your vault. If you still can access it, start the password forgotten procedure from that device.")
                                                  : tr("The above devices each contain a recovery key for your vault. If you still can access one of them, start the password forgotten procedure from that device."),
                                       QuorvelFont::bodyNormal(), options);
            after->setObjectName(QStringLiteral("deviceSectionExplanation"));
            column->addWidget(after);
        }
    }
    column->addSpacing(64);
    column->addWidget(new StatusTag(tr("Fallback recovery protocol"), StatusTagType::purple, false, options), 0, Qt::AlignLeft);
    column->addSpacing(16);
    // The failure is tested before the status, so here it hides a status left from an earlier
    // fetch. A running request is treated differently: it stays on screen and the failure is
    // passed to its summary block.
    if (statusFailed) {
        column->addWidget(failureText(tr("The application encountered an issue when fetching your fallback recovery configuration (probably an internet connection issue)."), options));
        column->addSpacing(12);
        column->addWidget(shamirText(tr("A fallback protocol may have been configured to let you recover access to your vault. Try to reopen this page with a valid internet connection or contact your support."), QuorvelFont::bodySemiBold(), options));
    } else if (!status) {
        column->addWidget(spinner(0xFFC6C5F9, options), 0, Qt::AlignLeft);
    } else if (std::holds_alternative<RecoveryNotAvailable>(*status)) {
        QLabel* none = shamirText(tr("Ouch, the fallback recovery protocol has not been setup for your vault. This method is unfortunately not available."), QuorvelFont::elementTitle(), options);
        none->setObjectName(QStringLiteral("protocolNotConfigured"));
        column->addWidget(none);
    } else {
        // What is left here is a status saying that a protocol is set up but no request is
        // running, since rebuild() sends MissingShares and RecoveryReady to buildRunningRequest().
        // This is therefore the one branch that offers "Start".
        column->addWidget(shamirText(tr("A problem with your connected device?"), QuorvelFont::elementTitle(), options));
        column->addWidget(shamirText(tr("A fallback recovery protocol has been setup for you by an administrator 🛟"), QuorvelFont::elementTitle(), options));
        column->addSpacing(16);
        column->addWidget(shamirText(tr("By clicking \"Start\", a request will be sent to trusted persons (defined by your administrator) to unblock you. As soon as all persons will have agreed, you will be able to create a new master password."), QuorvelFont::bodyNormal(), options));
        column->addSpacing(16);
        column->addWidget(outlinedAction([this] { onStartShamir(); }, tr("Start"), QStringLiteral("fallbackRecoveryStart"), options));
    }
    return options;
}

QWidget* ProVaultFallbackRecoveryPage::buildRunningRequest(const ShamirRecoveryStatus& status, const std::optional<DateTime>& lastFetch, bool failed)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("proVaultPasswordShamirRecovery"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const RequestInfo info = requestInfo(status);
    const bool expired = info.common && info.common->isExpired();
    // A request that isn't ready stays at step 2, even when refused or expired; expiry changes the
    // buttons below, not the step.
    column->addWidget(new RecoveryStepsContext(info.ready ? RecoverySteps::ready : RecoverySteps::pendingValidation, view));
    // Designated initialisers have to keep the order in which the struct declares its members. The
    // conditional for `.status` yields a new object holding the common part alone, with default
    // values if there is none, so it doesn't tie the block to the status variant.
    column->addWidget(new RecoveryRequestSummaryBlock({
                                                          .reload = [this] { onReloadPressed(true); },
                                                          .vaultIndex = m_vaultIndex,
                                                          .status = info.common ? *info.common : ShamirRecoveryStatusCommonInfo{},
                                                          .isRefused = info.refused,
                                                          .isReady = info.ready,
                                                          .lastFetch = lastFetch,
                                                          .fetchFailed = failed,
                                                          .names = vaultNameTexts(m_vaultIndex),
                                                          .summaryMode = false,
                                                      },
                                                      view));
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(25, 0, 25, 0);
    buttons->setSpacing(0);
    buttons->addSpacing(12);
    // Expiry is tested before readiness: a request that was approved but has expired can be
    // restarted, not finished. One that is still waiting, or was refused, gets neither button,
    // only the one below.
    if (expired) {
        auto* restart = new FilledPurpleButton([this] { onReStartShamir(); }, tr("Restart the password recovery"), view);
        restart->setObjectName(QStringLiteral("fallbackRecoveryRestart"));
        restart->setWrapsText(true);
        buttons->addWidget(restart);
    } else if (info.ready) {
        auto* finish = new FilledPurpleButton([this] { onFinishRecoveryPressed(); }, tr("Unlock my vault"), view);
        finish->setObjectName(QStringLiteral("fallbackRecoveryFinish"));
        finish->setWrapsText(true);
        buttons->addWidget(finish);
    }
    buttons->addSpacing(12);
    // A request that is neither expired nor refused is still open, so the user cancels it;
    // otherwise it is merely closed. The value is captured by the button, so the confirmation
    // question matches the label that was pressed.
    const bool cancel = !expired && !info.refused;
    buttons->addWidget(outlinedAction([this, cancel] { onAbortRecoveryPressed(cancel); },
                                      cancel ? tr("Cancel the password recovery request") : tr("Close the password recovery request"),
                                      QStringLiteral("fallbackRecoveryAbort"), view));
    column->addLayout(buttons);
    return view;
}

}  // namespace tessaly
