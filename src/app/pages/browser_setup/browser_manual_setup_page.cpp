/*
 * Shows the page that pairs one browser's extension and keeps it in step with a running set-up.
 * The first show event starts either the quick or the secure set-up, whose callbacks store a code
 * or an address in the page and call rebuild(). That method redraws the content from those two
 * members and the current set-up step, which it also listens to. Both modes end in
 * closeWithSuccess(), and the destructor resets the set-up. The coroutines can outlast the page,
 * so whatever they call back into holds a QPointer to it.
 */
#include "app/pages/browser_setup/browser_manual_setup_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/shell/navigator.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "stories/clipboard/clipboard_stories.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {
namespace {

using Stories = BrowserExtensionConfigStories;

// Time during which further presses on the continue button are ignored, in milliseconds: 5000 is
// five seconds.
constexpr int kContinueGuardMs = 5000;

// Gives the free functions below a tr() with the context "ManualSetupTexts". The QT_TRANSLATE_NOOP
// entries in stepText() spell the same context, so renaming one without the other would lose those
// translations.
class ManualSetupTexts {
    Q_DECLARE_TR_FUNCTIONS(ManualSetupTexts)
};

// Shared by the three coroutines below, so a local server that is not running is reported in the
// same words from each.
QString socketFailureText()
{
    return ManualSetupTexts::tr("Failed to setup socket server. Browser extension communication will not work. Try to restart your computer.");
}

// The text is an untranslated key, or null when the step has nothing to say; failure makes
// rebuild() colour the line red.
struct StepText {
    const char* text;
    bool failure;
};

// Returns keys rather than translated text, so the caller translates in the language of the
// moment. The keys are string literals, so the pointer stays valid after the return.
StepText stepText(BrowserSetupSteps step)
{
    // There is no default case, which lets a compiler that checks enum switches point out a step
    // added later. The three steps without a message leave the switch and get a null text.
    switch (step) {
    case BrowserSetupSteps::generatingSecrets: return {QT_TRANSLATE_NOOP("ManualSetupTexts", "Generating secrets..."), false};
    case BrowserSetupSteps::waitingForExtensionToOpenSocket:
        return {QT_TRANSLATE_NOOP("ManualSetupTexts", "Waiting for browser extension to open the channel..."), false};
    case BrowserSetupSteps::encryptingSecret: return {QT_TRANSLATE_NOOP("ManualSetupTexts", "Secret encryption..."), false};
    case BrowserSetupSteps::waitingForAuthCodeOnExtension:
        return {QT_TRANSLATE_NOOP("ManualSetupTexts", "Waiting for the key decryption in the browser extension..."), false};
    case BrowserSetupSteps::verifyingExtension: return {QT_TRANSLATE_NOOP("ManualSetupTexts", "Verification of the extension..."), false};
    case BrowserSetupSteps::timerExpired: return {QT_TRANSLATE_NOOP("ManualSetupTexts", "The configuration delay has expired."), true};
    case BrowserSetupSteps::errored: return {QT_TRANSLATE_NOOP("ManualSetupTexts", "An error occured."), true};
    case BrowserSetupSteps::hackDetected: return {QT_TRANSLATE_NOOP("ManualSetupTexts", "Hack attempt detected!"), true};
    case BrowserSetupSteps::notStarted:
    case BrowserSetupSteps::waitingForUserReadiness:
    case BrowserSetupSteps::done: break;
    }
    return {nullptr, false};
}

// The label is returned without a parent; the layout it is added to gives it one. Plain text
// format keeps characters such as "<" from being read as markup.
QLabel* centredText(const QString& text, const TextStyle& style, const char* objectName = nullptr)
{
    auto* label = new QLabel(text);
    if (objectName) label->setObjectName(QString::fromLatin1(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(style.font);
    return label;
}

// The set-up address with its copy button.
QWidget* fallbackUrlCopyPasting(const QString& url, std::function<void()> onCopy)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("setupUrlBlock"));
    // Needed for a plain QWidget to paint the background set by its style sheet. The selector by
    // object name keeps that background off the child widgets.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#setupUrlBlock { background: %1; border-radius: 8px; }").arg(palette::css(palette::kLightGrey)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    auto* text = new QLabel(url);
    text->setObjectName(QStringLiteral("setupUrl"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Lets the user select the address by hand as well as use the button.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QuorvelFont::codeMono().font;
    text->setFont(mono);
    row->addWidget(text, 1);
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copySetupUrlButton"));
    copy->setIcon(QIcon(greySettingsGlyph(MaterialGlyph::contentCopy)));
    copy->setAutoRaise(true);
    copy->setToolTip(ManualSetupTexts::tr("Url"));
    copy->setAccessibleName(copy->toolTip());
    // With the box as context object, the connection ends when rebuild() discards the box.
    QObject::connect(copy, &QToolButton::clicked, box, std::move(onCopy));
    row->addWidget(copy, 0, Qt::AlignVCenter);
    return box;
}

// pressContinue() calls this without awaiting it: a QCoro task starts at once and runs on when its
// handle is dropped. Results therefore reach the user through toasts, not through a return value.
QCoro::Task<> openBrowserForCode()
{
    // Named before the wait: GCC 12 destroys temporaries of a co_await twice.
    std::function<void(std::exception_ptr)> onError = [](std::exception_ptr error) {
        // The exception pointer can be null, in which case there is no message to extract and the
        // generic one is shown.
        TessalyNotifications::error(error ? exceptionMessageOrGeneric(error) : genericErrorMessage());
    };
    std::function<void()> onServerNotRunning = [] { TessalyNotifications::error(socketFailureText()); };
    auto opening = Stories::browserSecureSetupOpenBrowser(std::move(onError), std::move(onServerNotRunning));
    co_await std::move(opening);
}

// Takes no page pointer: onUrl and onConnected come from start() and check for themselves that the
// page still exists.
QCoro::Task<> startQuickSetup(BrowserApp browser,
                              std::function<void(std::string)> onUrl, std::function<void()> onConnected)
{
    // The callbacks and the task are named locals for the same reason as in openBrowserForCode().
    std::function<void()> onError = [] { TessalyNotifications::error(genericErrorMessage()); };
    std::function<void()> onServerNotRunning = [] { TessalyNotifications::error(socketFailureText()); };
    auto starting = Stories::getBrowserQuickSetupUrl(browser, std::move(onError), std::move(onConnected),
                                                     std::move(onServerNotRunning), std::move(onUrl));
    co_await std::move(starting);
}

// Hands the code over through onCode, then, for an unlisted browser, the address through onUrl. A
// listed browser stops after the first part, because its user goes on with the continue button.
QCoro::Task<> startSecureSetup(QPointer<BrowserManualSetupScreen> page, BrowserApp browser,
                               std::function<void(std::string)> onCode, std::function<void()> onDone,
                               std::function<void(std::optional<std::string>)> onUrl)
{
    std::function<void()> onError = [] { TessalyNotifications::error(genericErrorMessage()); };
    auto starting = Stories::browserSecureSetupInit(browser, std::move(onCode), std::move(onError), std::move(onDone));
    co_await std::move(starting);
    // The page may have been destroyed during the wait, and its destructor has then reset the
    // set-up, so no address is requested for it.
    if (!page || browser != BrowserApp::unknown) co_return;
    onUrl(Stories::getBrowserRedirectUrlToCopyForSecureSetup([] { TessalyNotifications::error(socketFailureText()); }));
}

}  // namespace

// Builds the fixed frame once and leaves the changing part to m_content. The subscriber's callback
// runs rebuild(), which needs m_content and its layout, so both are created before the first call
// at the end.
BrowserManualSetupScreen::BrowserManualSetupScreen(BrowserApp browser, bool quickMode, QWidget* parent)
    : QWidget(parent),
      m_browser(browser),
      m_quickMode(quickMode),
      m_continueGuard(new QTimer(this)),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("BrowserManualSetupScreen"));
    m_continueGuard->setSingleShot(true);
    m_continueGuard->setInterval(kContinueGuardMs);
    QVBoxLayout* column = settingsPageColumn(this, ManualSetupTexts::tr("Browser setup"));
    column->setContentsMargins(24, 24, 24, 64);
    m_content = new QWidget;
    auto* contentColumn = new QVBoxLayout(m_content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(16);
    column->addWidget(m_content);
    // Takes up the spare height, so the content stays at the top.
    column->addStretch(1);
    rebuild();
}

BrowserManualSetupScreen::~BrowserManualSetupScreen()
{
    // Whatever the step: the secrets go, and an unfinished set-up is cancelled.
    Stories::browserSetupResetOnPageQuit();
}

void BrowserManualSetupScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page receives a show event each time it is shown again, for example after being hidden;
    // the flag limits it to one set-up.
    if (m_started) return;
    m_started = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { start(); });
}

// Launches the set-up without waiting for it. Its callbacks may arrive after the user has left, so
// they go through a QPointer, which turns null when the page is deleted.
void BrowserManualSetupScreen::start()
{
    QPointer<BrowserManualSetupScreen> self(this);
    // Used by both modes. Storing the address is not enough to show it, hence the rebuild.
    auto setUrl = [self](std::optional<std::string> url) {
        if (!self) return;
        self->m_urlToCopy = std::move(url);
        self->rebuild();
    };
    // The quick set-up delivers an address and no code, so m_code stays empty and rebuild() takes
    // its address-only branch.
    if (m_quickMode) {
        startQuickSetup(m_browser, [setUrl](std::string url) { setUrl(std::move(url)); },
                        [self] {
                            if (self) self->closeWithSuccess();
                        });
        return;
    }
    startSecureSetup(
        self, m_browser,
        [self](std::string code) {
            if (!self) return;
            self->m_code = std::move(code);
            self->rebuild();
        },
        [self, browser = m_browser] {
            if (!self) return;
            // Nothing reads the page after this call. The browser was copied into the closure, so
            // the toast can name it even if the page is gone.
            self->closeWithSuccess();
            TessalyNotifications::success(ManualSetupTexts::tr("Communication established with %1")
                                              .arg(QString::fromUtf8(browserAppDisplayName(browser).data(),
                                                                     static_cast<qsizetype>(browserAppDisplayName(browser).size()))));
        },
        setUrl);
}

// Pops this page with the result true, provided it is on top. Since pop() acts on the top page,
// popping while another page covers this one would close that other page instead.
void BrowserManualSetupScreen::closeWithSuccess()
{
    Navigator* navigator = Navigator::root();
    if (navigator && navigator->top() == this) navigator->pop(true);
}

// Opens the browser, then ignores presses while the guard timer runs. With a press at 0 s, one at
// 3 s does nothing and one at 6 s opens the browser again.
void BrowserManualSetupScreen::pressContinue()
{
    if (m_continueGuard->isActive()) return;
    openBrowserForCode();
    m_continueGuard->start();
}

// The toast callbacks capture nothing from the page, so they may run after it has closed.
void BrowserManualSetupScreen::copyUrl()
{
    CopyToClipboardRequest request;
    request.text = m_urlToCopy;
    // The quick set-up address carries the channel key: whoever reads it can talk to the vaults.
    request.isSensitive = m_quickMode;
    request.onSuccess = [] {
        // The second part begins with a space that separates the two: "Url" and " copied to
        // clipboard".
        TessalyNotifications::success(ManualSetupTexts::tr("Url") + ManualSetupTexts::tr(" copied to clipboard"));
    };
    request.onError = [] { TessalyNotifications::copyFailed(); };
    storyCopyToClipboard(std::move(request));
}

// Recreates the whole content, whether a step changed, a code or address arrived, or the language
// changed. Widgets hold no state of their own here: what must survive lives in the members.
void BrowserManualSetupScreen::rebuild()
{
    // Drops the previous subscription before listening again; otherwise each rebuild would add one
    // more.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(Stories::setupCurrentStepNotifier());
    const BrowserSetupSteps step = Stories::setupCurrentStepNotifier().value();
    // The cast holds because the constructor gave m_content a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    clearLayout(column);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("setupBrowserIcon"));
    icon->setPixmap(materialIcon(MaterialGlyph::extension, 50, palette::color(palette::kPrimaryPurple)));
    // The length is passed along with the data, so the name need not end with a null character.
    icon->setToolTip(QString::fromUtf8(browserAppDisplayName(m_browser).data(),
                                       static_cast<qsizetype>(browserAppDisplayName(m_browser).size())));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // Dereferences the optional, so it must be called after checking that m_urlToCopy is set.
    auto urlBlock = [this] { return fallbackUrlCopyPasting(QString::fromStdString(*m_urlToCopy), [this] { copyUrl(); }); };
    // No code yet: the page shows the address if there is one, and otherwise just the icon and the
    // closing hint.
    if (!m_code) {
        if (m_urlToCopy) column->addWidget(urlBlock());
    } else {
        // The code disappears once the delay has expired or a hack is detected. It stays visible
        // in the errored step, above the red message.
        if (step != BrowserSetupSteps::hackDetected && step != BrowserSetupSteps::timerExpired) {
            column->addWidget(centredText(ManualSetupTexts::tr("Memorize this code."), QuorvelFont::bodyMedium()));
            QLabel* code = centredText(formatSetupCode(QString::fromStdString(*m_code)), QuorvelFont::title(), "setupCode");
            QFont large = code->font();
            large.setPointSize(48);
            large.setBold(true);
            code->setFont(large);
            column->addWidget(code);
        }
        // An unlisted browser gets the address to open by hand in place of the continue button.
        // The address arrives after the code, so it can still be missing here.
        if (m_browser == BrowserApp::unknown) {
            if (m_urlToCopy) column->addWidget(urlBlock());
        } else if (step == BrowserSetupSteps::waitingForUserReadiness ||
                   step == BrowserSetupSteps::waitingForExtensionToOpenSocket) {
            // The button remains while the extension is awaited, so the user can open the browser
            // again once the guard time has passed.
            auto* proceed = new FilledPurpleButton([this] { pressContinue(); },
                                                   ManualSetupTexts::tr("Activate code and continue in browser"));
            proceed->setObjectName(QStringLiteral("setupContinueButton"));
            proceed->setAccessibleName(proceed->text());
            column->addWidget(proceed, 0, Qt::AlignHCenter);
        }
        // The key is translated here at run time; the QT_TRANSLATE_NOOP marks are what let the
        // translation tools find it. A step without text still gets a label, left empty.
        const StepText description = stepText(step);
        QLabel* stepLabel = centredText(description.text ? ManualSetupTexts::tr(description.text) : QString(),
                                        QuorvelFont::bodyMedium(), "setupStepDescription");
        QFont medium = stepLabel->font();
        medium.setPixelSize(16);
        medium.setWeight(QFont::Medium);
        stepLabel->setFont(medium);
        if (description.failure) stepLabel->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kErrorRed)));
        column->addWidget(stepLabel);
    }
    column->addWidget(centredText(
        ManualSetupTexts::tr("This authorization will have to be performed each time the app or the browser restarts."),
        QuorvelFont::hintRegular()));
}

void BrowserManualSetupScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts are translated while the widgets are being built, so a language change needs a
    // rebuild to show.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

}  // namespace tessaly
