/*
 * Runs both ends of pairing two devices: one page generates a code and shows it as text and as a
 * QR image, the other takes such a code with a vault name and joins the vault. The first page
 * redraws its body from a shared state notifier and sends its back actions through leavePairing.
 * The second validates its two fields and passes them to joinWithCode. Both flows fill a request
 * with callbacks and leave the decisions to PersoPairingStories; they hold their page through a
 * QPointer, since it may be destroyed while they wait.
 */
#include "app/pages/pairing/pairing_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/pages/creation/vault_name_rules.h"
#include "app/pages/pairing/transfer_code_input.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/vault_page.h"
#include "app/shell/navigator.h"
#include "state/devices/pairing_code_state.h"
#include "state/vaults/current_vault.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/dialogs/qr_code.h"
#include "ui/widgets/banners/loading_overlay.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "ui/widgets/inputs/form_keyboard.h"
#include "vaults/setup/perso_pairing_stories.h"

namespace tessaly {
namespace {

QString exceptionOrGeneric(const TessalyException& exception)
{
    return exceptionMessage(exception).value_or(genericErrorMessage());
}

QLabel* wrappedText(const QString& text, const TextStyle& style)
{
    QLabel* label = plainLabel(text, style);
    label->setWordWrap(true);
    return label;
}

QCoro::Task<bool> confirmPairingQuit(QPointer<QWidget> page)
{
    // The page may be destroyed before the story asks; the answer is then false and no dialog
    // opens.
    if (!page) co_return false;
    // Named, not temporaries of the co_await expression (GCC 12 destroys those twice).
    DialogLabel stay{QCoreApplication::translate("ConnectNewDeviceScreen", "Stay").toUpper()};
    DialogLabel quit{QCoreApplication::translate("ConnectNewDeviceScreen", "Cancel pairing and quit").toUpper()};
    QCoro::Task<bool> confirmation =
        showConfirmationDialog(page, std::move(stay), QCoreApplication::translate("ConnectNewDeviceScreen", "If you quit now, the pairing procedure will be cancelled."),
                               std::move(quit), QCoreApplication::translate("ConnectNewDeviceScreen", "The procedure is not complete"));
    co_return co_await std::move(confirmation);
}

// Hands the decision to quit to the story and turns its outcomes into a toast, a closed page or
// both. The flow owns a share of the state, so it does not depend on the page to keep it alive.
QCoro::Task<> leavePairing(QPointer<ConnectNewDeviceScreen> page, std::shared_ptr<PairingCodeStateNotifier> state,
                           std::function<void()> onEnd)
{
    const auto close = [page] {
        // Names this page instead of popping the top one, and does nothing once the page is
        // destroyed or no longer mounted.
        if (Navigator* navigator = Navigator::root(); page && navigator && navigator->isMounted(page))
            navigator->removePage(page);
    };
    QuitPairingRequest request;
    request.onLeave = close;
    // The one error here that does not close the page: it stays open and the user can try to leave
    // again.
    request.onCancelError = [](const TessalyException& exception) {
        TessalyNotifications::error(QCoreApplication::translate("ConnectNewDeviceScreen", "Cannot cancel pairing procedure") + QStringLiteral(" : ") +
                                    exceptionOrGeneric(exception));
    };
    request.onCancelled = [close] {
        TessalyNotifications::info(QCoreApplication::translate("ConnectNewDeviceScreen", "Pairing procedure cancelled"));
        close();
    };
    request.onError = [close] {
        TessalyNotifications::error(genericErrorMessage());
        close();
    };
    request.confirmQuit = [page] { return confirmPairingQuit(QPointer<QWidget>(page.data())); };
    request.onStatusError = [close](const TessalyException& exception) {
        TessalyNotifications::error(QCoreApplication::translate("ConnectNewDeviceScreen", "Cannot check pairing status") + QStringLiteral(" : ") +
                                    exceptionOrGeneric(exception));
        close();
    };
    request.state = std::move(state);
    co_await PersoPairingStories::onQuitPairingFromInviter(std::move(request));
    // onEnd writes to the page through a bare pointer, so it runs only if the page survived the
    // flow.
    if (page) onEnd();
}

QCoro::Task<> joinWithCode(QPointer<VaultPairingScreen> page, QString code, QString name)
{
    PairingCheckCodeRequest request;
    request.code = code.toStdString();
    request.vaultName = name.toStdString();
    request.onNameTaken = [](const std::string& taken) {
        TessalyNotifications::error(vaultNameTakenText(QString::fromStdString(taken)));
    };
    // Only a toast: the page is not closed, so the code can be corrected and sent again.
    request.onBadCode = [] { TessalyNotifications::error(QCoreApplication::translate("VaultPairingScreen", "Invalid code")); };
    // Lets the story obtain the vault's password. The story's own check is passed on to the
    // dialog, and a destroyed page or an abandoned dialog gives an empty answer.
    request.askPassword = [page](CheckTypedPassword check) -> QCoro::Task<std::optional<std::string>> {
        if (!page) co_return std::nullopt;
        PasswordDialogOptions options;
        options.title = QCoreApplication::translate("VaultPairingScreen", "Type vault password");
        options.onCheckPassword = check;
        const std::optional<QString> password = co_await showPasswordDialog(page, std::move(options));
        if (!password) co_return std::nullopt;
        co_return password->toStdString();
    };
    request.onSuccess = [](const JoinedPersoVault& joined) {
        TessalyNotifications::success(vaultCreatedText(QString::fromStdString(joined.description.name)));
        if (Navigator* navigator = Navigator::root()) {
            navigator->popToRoot();
            // The push waits for the next turn of the event loop, after popToRoot has returned.
            // The navigator is the timer's context, so the call is dropped if the navigator is
            // destroyed first.
            QTimer::singleShot(0, navigator, [navigator] { navigator->push(new VaultScreen(false, true)); });
        }
    };
    request.onUserException = [](const TessalyException& exception) {
        TessalyNotifications::error(exceptionOrGeneric(exception));
    };
    request.onError = [] { TessalyNotifications::error(genericErrorMessage()); };
    co_await PersoPairingStories::checkCode(std::move(request));
}

}  // namespace

// Without a state from the caller the page starts from ready(). The notifier is shared because
// generating a code and leaving may both outlast the page.
ConnectNewDeviceScreen::ConnectNewDeviceScreen(std::shared_ptr<PairingCodeStateNotifier> state, QWidget* parent)
    : QWidget(parent),
      m_state(state ? std::move(state) : PairingCodeStateNotifier::ready()),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); })),
      m_body(new QVBoxLayout)
{
    setObjectName(QStringLiteral("connectNewDevicePage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new PageAppBar(QCoreApplication::translate("ConnectNewDeviceScreen", "Connect a new device"), [this] { onBackPressed(); }));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    m_body->setSpacing(16);
    // Only this inner layout is emptied by rebuild; the margins and the stretch around it stay.
    column->addLayout(m_body);
    column->addStretch(1);
    QScrollArea* scroll = verticalScrollArea(content);
    capContentWidth(scroll, 48);
    outer->addWidget(scroll, 1);
    // Every way out goes through the leave flow: the transfer may still wait on the server.
    if (Navigator* navigator = Navigator::root()) navigator->interceptBack(this, [this] { onBackPressed(); });
    // Draws the first content and also subscribes to the state; without it no later change would
    // reach the page.
    rebuild();
}

ConnectNewDeviceScreen::~ConnectNewDeviceScreen() = default;

// Redraws the body from the state. m_shownState remembers what was last dealt with: a variant
// index, -1 after a press on the generate button, or -2 once an error has been reported.
void ConnectNewDeviceScreen::rebuild()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(*m_state);
    const PairingCodeState& state = m_state->value();
    if (const auto* error = std::get_if<PairingCodeError>(&state); error && m_shownState != -2) {
        // The user's message: an exception's own text names classes, addresses and codes.
        TessalyNotifications::error(exceptionMessageOrGeneric(error->exception));
        // While -2 stands, another rebuild on an error raises no second toast.
        m_shownState = -2;
    }
    const int kind = static_cast<int>(state.index());
    // A state already on screen is not rebuilt. The one with index 3 is the exception: it is
    // redrawn each time and leaves m_shownState alone, so a -2 set above is kept.
    if (kind == m_shownState && kind != 3) return;
    if (kind != 3) m_shownState = kind;
    // takeAt gives up ownership of the item, hence the delete. The widgets are deleted later, from
    // the event loop, because the button being removed may still be handling the click that led
    // here.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    if (std::holds_alternative<PairingCodeLoading>(state)) {
        auto* spinner = new Loader(palette::color(palette::kPrimaryPurple));
        spinner->setObjectName(QStringLiteral("pairingCodeSpinner"));
        m_body->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (const auto* success = std::get_if<PairingCodeSuccess>(&state)) {
        const QString code = QString::fromStdString(success->code);
        QLabel* explanation = wrappedText(QCoreApplication::translate("ConnectNewDeviceScreen", "Copy or scan this code on your new device from the \"Add a vault > Personal > Synchronize\" page"), QuorvelFont::bodyNormal());
        explanation->setObjectName(QStringLiteral("pairingCodeExplanation"));
        m_body->addWidget(explanation);
        auto* qr = new QrCodeView(QString::fromStdString(PersoPairingStories::buildPairingLink(success->code)), 200);
        qr->setObjectName(QStringLiteral("pairingQrCode"));
        m_body->addWidget(qr, 0, Qt::AlignHCenter);
        // The server's part of the code has no word to break at: it may wrap at any character.
        QString breakable;
        // A zero-width space follows each character, so AB12 becomes eight characters that look
        // like four. The accessible name and the copy button use the untouched code, without these
        // marks.
        for (const QChar c : code) {
            breakable += c;
            breakable += QChar(0x200B);
        }
        QLabel* codeLabel = wrappedText(breakable, QuorvelFont::codeMono());
        codeLabel->setObjectName(QStringLiteral("pairingCode"));
        codeLabel->setAccessibleName(code);
        codeLabel->setAlignment(Qt::AlignCenter);
        m_body->addWidget(codeLabel);
        auto* copy = new ClipboardButton(code, QCoreApplication::translate("ConnectNewDeviceScreen", "Code"), true);
        copy->setObjectName(QStringLiteral("copyPairingCodeButton"));
        m_body->addWidget(copy, 0, Qt::AlignHCenter);
    } else {
        // An error state comes here too, being neither loading nor success, so the user finds the
        // button again and can retry.
        QLabel* explanation = wrappedText(QCoreApplication::translate("ConnectNewDeviceScreen", "To allow a new device to import your vault, you must generate a synchronization code by clicking the button below."), QuorvelFont::bodyNormal());
        explanation->setObjectName(QStringLiteral("pairingExplanation"));
        m_body->addWidget(explanation);
        auto* generate = new FilledPurpleButton([this] { onGenerateCodePressed(); }, QCoreApplication::translate("ConnectNewDeviceScreen", "Generate a device synchronization code"));
        generate->setObjectName(QStringLiteral("generatePairingCodeButton"));
        generate->setAccessibleName(generate->text());
        m_body->addWidget(generate);
    }
}

void ConnectNewDeviceScreen::onGenerateCodePressed()
{
    const std::optional<CurrentVault> current = currentVault().value();
    if (!current || current->isPro) return;
    // Equal to no state's index and not to -2, so the next state is drawn whatever was shown
    // before, and a new error is reported again.
    m_shownState = -1;
    // The lambda object ends with this statement while its coroutine may go on, so the data comes
    // as parameters, which live in the coroutine; captures would be left dangling. The shared
    // pointer keeps the state alive if the page closes meanwhile.
    [](std::shared_ptr<PairingCodeStateNotifier> state, std::int64_t index) -> QCoro::Task<> {
        co_await state->generateCode(index);
    }(m_state, current->index);
}

void ConnectNewDeviceScreen::onBackPressed()
{
    // One leave flow at a time: further presses are ignored until the current one ends. The flag
    // falls again only if the page is still there.
    if (m_leaving) return;
    m_leaving = true;
    leavePairing(this, m_state, [this] { m_leaving = false; });
}

VaultPairingScreen::VaultPairingScreen(const QString& code, QWidget* parent)
    : CreateVaultScaffold(QCoreApplication::translate("CreateVaultScreen", "Back"),
                          [this] { popPageIfTop(this); },
                          QCoreApplication::translate("CreateVaultScreen", "Continue"), parent)
{
    setObjectName(QStringLiteral("vaultPairingPage"));
    body()->addSpacing(48);
    body()->addWidget(wrappedText(QCoreApplication::translate("VaultPairingScreen", "Pairing of this device with an existing vault on another device"), QuorvelFont::elementSubTitle()));
    m_name = vaultNameFormField(QCoreApplication::translate("VaultPairingScreen", "Eg. John"), {});
    body()->addWidget(m_name);
    QLabel* instructions = wrappedText(QCoreApplication::translate("VaultPairingScreen", "To generate a code\n - Go to the \"Synchronized devices\" tab of the source device and click on the icon at the bottom right.\n - Then on Generate a synchronization code\n - Copy or scan the synchronization code below"), QuorvelFont::bodyNormal());
    instructions->setObjectName(QStringLiteral("pairingInstructions"));
    body()->addWidget(instructions);
    m_code = new PhysicalDataTransferCodeInput(code, {});
    body()->addWidget(m_code);
    // Set once m_name and m_code exist, as the action reads both.
    setContinueAction([this] { onContinuePressed(); });
    // Enter goes from the name to the code, and continues once both are filled in.
    new FormKeyboard(this, true, [this] { onContinuePressed(); });
    m_name->lineEdit()->setFocus();
}

void VaultPairingScreen::onContinuePressed()
{
    // The name's result is stored first so that both fields are validated on each press; chaining
    // the two calls in one condition could skip the second.
    const bool nameValid = m_name->validate();
    if (!m_code->validate() || !nameValid) return;
    joinWithCode(this, m_code->code(), m_name->text());
}

}  // namespace tessaly
