/*
 * Builds the cards of an opened account tile and keeps them in step with the account. The tile
 * either follows an account of one vault, with a subscriber that runs follow() again, or holds a
 * fixed account; both paths end in showAccount(), which replaces the cards when something they
 * show has changed. The cards share m_displayedPassword, the text now shown, and m_obscured, the
 * flag behind the eye button that masks or reveals it. Links and restored passwords go to stories,
 * whose callbacks hold guarded pointers because the tile may be gone when they run.
 */
#include "app/pages/accounts/internet_account_tile_content.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/accounts/account_form_rules.h"
#include "app/pages/accounts/account_widgets.h"
#include "app/pages/accounts/password_history_page.h"
#include "app/pages/accounts/totp_card.h"
#include "app/shell/navigator.h"
#include "core/error_reporter_interface.h"
#include "state/credentials/element_lookups.h"
#include "state/engine/value_notifier.h"
#include "state/vaults/current_vault.h"
#include "stories/clipboard/clipboard_stories.h"
#include "ui/l10n/display_formatters.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// There is no default branch, so a compiler can warn when a new strength is not handled here. The
// unknown case, like a value outside the enum, leaves the switch and gets the grey.
QRgb strengthColor(AggStrength strength)
{
    switch (strength) {
    case AggStrength::red: return palette::kErrorRed;
    case AggStrength::orange: return palette::kWarningOrange;
    case AggStrength::green: return palette::kTeal;
    case AggStrength::unknown: break;
    }
    return palette::kDisabledGrey;
}

// The thin rounded bar of the aggregate strength's colour.
class StrengthBar : public QWidget {
public:
    explicit StrengthBar(QColor color) : m_color(color) { setFixedHeight(5); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // The radius is half the fixed height of 5, so both ends come out as half circles.
        painter.drawRoundedRect(rect(), 2.5, 2.5);
    }

private:
    QColor m_color;
};

// Resolves to the user's answer. The context is a guarded pointer taken by value: the coroutine
// keeps its own copy while it waits, and that copy turns null if the widget is deleted meanwhile.
QCoro::Task<bool> confirmInsecureLink(QPointer<QWidget> context)
{
    const DialogLabel cancel{dialogButtonText(QCoreApplication::translate("InternetAccountTileContent", "Cancel"))};
    const DialogLabel proceed{dialogButtonText(QCoreApplication::translate("InternetAccountTileContent", "Proceed")), DialogTone::warning};
    const QString message = QCoreApplication::translate("InternetAccountTileContent", "You are about to open a web address containing sensitive information with an insecure protocol. Do you want to continue ?");
    auto asking = showConfirmationDialog(context, cancel, message, proceed, QCoreApplication::translate("InternetAccountTileContent", "Warning"));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> confirmHttpBasic(QPointer<QWidget> context, std::string host)
{
    const DialogLabel cancel{dialogButtonText(QCoreApplication::translate("InternetAccountTileContent", "Cancel"))};
    const DialogLabel proceed{dialogButtonText(QCoreApplication::translate("InternetAccountTileContent", "Proceed")), DialogTone::warning};
    // The host is filled in after the translation, so a translated text must keep the %1 mark.
    const QString message =
        QCoreApplication::translate("InternetAccountTileContent", "%1 asks for your login and password. They will be written in the address given to the browser, which may keep it in its history. Do you want to continue ?")
            .arg(QString::fromStdString(host));
    auto asking = showConfirmationDialog(context, cancel, message, proceed, QCoreApplication::translate("InternetAccountTileContent", "Warning"));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> confirmOtherScheme(QPointer<QWidget> context, std::string address)
{
    const DialogLabel cancel{dialogButtonText(QCoreApplication::translate("InternetAccountTileContent", "Cancel"))};
    const DialogLabel proceed{dialogButtonText(QCoreApplication::translate("InternetAccountTileContent", "Proceed")), DialogTone::warning};
    const QString message = QCoreApplication::translate("InternetAccountTileContent", "This address is not a web page and will be handed to another program:\n%1\nDo you want to continue ?")
                                .arg(QString::fromStdString(address));
    auto asking = showConfirmationDialog(context, cancel, message, proceed, QCoreApplication::translate("InternetAccountTileContent", "Warning"));
    co_return co_await std::move(asking);
}

// Packs the account, the address and the three questions the story may have to ask into one
// request. The account is shared, so it stays alive even if a refresh gives the tile a newer one
// while a question is open.
QCoro::Task<> openLink(QPointer<QWidget> context, std::shared_ptr<const InternetAccountState> account, std::string url)
{
    OpenAccountLinkRequest request;
    request.account = std::move(account);
    request.url = std::move(url);
    request.onError = [] { TessalyNotifications::error(QCoreApplication::translate("InternetAccountTileContent", "An error occured.")); };
    // These lambdas are plain functions that call a coroutine, not coroutines themselves. The
    // context and the text go into the called coroutine's own frame, so an open question does not
    // depend on the lambda still existing.
    request.confirmInsecureLink = [context] { return confirmInsecureLink(context); };
    request.confirmHttpBasic = [context](std::string host) { return confirmHttpBasic(context, std::move(host)); };
    request.confirmOtherScheme = [context](std::string address) { return confirmOtherScheme(context, std::move(address)); };
    co_await storyOpenAccountLink(std::move(request));
}

}  // namespace

InternetAccountTileContent::InternetAccountTileContent(std::string accountId, std::int64_t vaultIndex, QWidget* parent)
    : QWidget(parent),
      m_accountId(std::move(accountId)),
      m_vaultIndex(vaultIndex),
      m_obscured(std::make_unique<ValueNotifier<bool>>(true)),
      m_column(new QVBoxLayout(this))
{
    // The subscriber must exist before follow() is called below, since follow() uses it at once.
    // That first call both fills the column and sets up the listening that leads to the later
    // calls.
    m_subscriber = new RebuildSubscriber(this, [this] { follow(); });
    setObjectName(QStringLiteral("internetAccountTileContent"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    // Flipping the flag rewrites the label in place instead of rebuilding the cards. While no
    // password card is shown, m_passwordText is null, the cast gives null and nothing happens.
    m_obscured->addListener([this] {
        if (auto* label = qobject_cast<QLabel*>(m_passwordText))
            label->setText(m_obscured->value() ? obscuredText(m_displayedPassword) : m_displayedPassword);
    });
    follow();
}

// Leaves m_vaultIndex empty and m_subscriber null, so follow() must not be called on a tile made
// this way: it dereferences both.
InternetAccountTileContent::InternetAccountTileContent(InternetAccountState account, bool hasAccess, QWidget* parent)
    : QWidget(parent), m_obscured(std::make_unique<ValueNotifier<bool>>(true)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("internetAccountTileContent"));
    // The id is read here because the account is moved into the shared pointer below.
    m_accountId = account.id();
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    m_obscured->addListener([this] {
        if (auto* label = qobject_cast<QLabel*>(m_passwordText))
            label->setText(m_obscured->value() ? obscuredText(m_displayedPassword) : m_displayedPassword);
    });
    showAccount(std::make_shared<const InternetAccountState>(std::move(account)), hasAccess);
}

// Child widgets are normally deleted by the QWidget base destructor, which runs after the members
// are destroyed. Without this early deletion the eye button would outlive m_obscured.
InternetAccountTileContent::~InternetAccountTileContent()
{
    // The eye listens to the flag this widget owns: it goes first.
    qDeleteAll(findChildren<ObscureTextButton*>());
}

void InternetAccountTileContent::follow()
{
    m_subscriber->clear();
    // Registered before the early return: while another vault is current, this is the one
    // subscription made, and it is what brings the account back when the right vault returns.
    m_subscriber->subscriber().listen(currentVault());
    const std::optional<CurrentVault> vault = currentVault().value();
    if (!vault || vault->index != *m_vaultIndex) {
        showAccount(nullptr, false);
        return;
    }
    std::shared_ptr<const InternetAccountState> account = useInternetAccount(m_accountId, m_subscriber->subscriber());
    showAccount(std::move(account), hasAccessToSecrets(m_accountId, &m_subscriber->subscriber()));
}

// Forgets the password label before its card goes, so the listener on m_obscured cannot write to a
// deleted label. The eye buttons are deleted right here and not left to the clean-up of the
// layout.
void InternetAccountTileContent::clearCards()
{
    m_passwordText = nullptr;
    qDeleteAll(findChildren<ObscureTextButton*>());
    discardLayoutWidgets(m_column);
}

// A null account means nothing to show: the column is emptied and stays empty. Otherwise the cards
// are built in a fixed order, and a field without content gets no card.
void InternetAccountTileContent::showAccount(std::shared_ptr<const InternetAccountState> account, bool hasAccess)
{
    // Compares the fields the cards are drawn from. A card that shows another field needs it added
    // here, or a change to that field alone would leave the old card in place.
    const auto sameContent = [](const InternetAccountState& a, const InternetAccountState& b) {
        return a.login() == b.login() && a.password() == b.password() && a.urls() == b.urls() && a.note() == b.note() &&
               a.totp() == b.totp() && a.strength() == b.strength();
    };
    // With equal content and access the cards stay as they are. The new object is still stored,
    // because a link opened later hands m_account to the story.
    if (account && m_account && hasAccess == m_hasAccess && sameContent(*account, *m_account)) {
        m_account = std::move(account);
        return;
    }
    m_account = std::move(account);
    m_hasAccess = hasAccess;
    clearCards();
    if (!m_account) return;
    const InternetAccountState& shown = *m_account;
    // Only a change of the account's own password replaces the shown text. Say the account has "a"
    // and "b" was just restored: m_lastAccountPassword is still "a", so a refresh with a new note
    // but still "a" keeps "b" on screen. Once the account itself holds "b", both members become
    // "b".
    if (shown.password() != m_lastAccountPassword) {
        m_lastAccountPassword = shown.password();
        m_displayedPassword = QString::fromStdString(shown.password());
    }
    if (!shown.login().empty()) {
        const QString login = QString::fromStdString(shown.login());
        const QString title = QCoreApplication::translate("InternetAccountTileContent", "Login/email for this website");
        auto* copy = new ClipboardButton(login, title, true);
        copy->setObjectName(QStringLiteral("copyLoginButton"));
        auto* card = new TileCard(title, TileCardTextSubtitle(login), [login, title] { copyValueWithToast(login, title, true); }, {copy});
        card->textArea()->setObjectName(QStringLiteral("loginCardText"));
        m_column->addWidget(card);
    }
    if (!shown.password().empty()) {
        m_column->addWidget(m_hasAccess ? passwordCard(shown) : new NoAccessContentCard(QCoreApplication::translate("InternetAccountTileContent", "Password")));
        if (QWidget* advice = passwordAdvice(shown)) m_column->addWidget(advice);
    }
    if (shown.totp()) m_column->addWidget(new TotpCard(*shown.totp(), m_hasAccess));
    // The index counts skipped empty addresses too: with an empty first address and a filled
    // second one, a single card appears and its text area is named urlCardText_1.
    for (std::size_t i = 0; i < shown.urls().size(); ++i) {
        if (!shown.urls()[i].empty()) m_column->addWidget(linkCard(shown, static_cast<int>(i), shown.urls()[i]));
    }
    if (shown.note() && !shown.note()->empty()) m_column->addWidget(new NoteCard(QString::fromStdString(*shown.note()), m_hasAccess));
    // Cards built after the content was first shown stay hidden until shown themselves.
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget* card = m_column->itemAt(i)->widget()) card->show();
}

// Called only with access to the secrets. It draws m_displayedPassword and not the account's
// value, so a restored password survives a rebuild. The masked or revealed state survives too,
// since m_obscured belongs to the tile and not to the card.
QWidget* InternetAccountTileContent::passwordCard(const InternetAccountState&)
{
    const QString title = QCoreApplication::translate("InternetAccountTileContent", "Password");
    auto* text = TileCardTextSubtitle(m_obscured->value() ? obscuredText(m_displayedPassword) : m_displayedPassword);
    text->setObjectName(QStringLiteral("passwordText"));
    m_passwordText = text;
    QToolButton* history = cardIconButton("passwordHistoryButton", MaterialGlyph::history, QCoreApplication::translate("InternetAccountTileContent", "Password history"), [this] { openHistory(); });
    auto* eye = new ObscureTextButton(*m_obscured, std::nullopt, QCoreApplication::translate("InternetAccountTileContent", "password"));
    eye->setObjectName(QStringLiteral("passwordEyeButton"));
    auto* copy = new ClipboardButton(m_displayedPassword, title, true);
    copy->setObjectName(QStringLiteral("copyPasswordButton"));
    // The tap reads m_displayedPassword when it happens, while the copy button was given a value
    // of its own. That is why restorePassword() updates the button but not this handler.
    auto* card = new TileCard(title, text, [this, title] { copyValueWithToast(m_displayedPassword, title, true); }, {history, eye, copy});
    card->textArea()->setObjectName(QStringLiteral("passwordCardText"));
    return card;
}

// Returns null without access or when the account has no strength; the caller must check for it
// before adding the widget.
QWidget* InternetAccountTileContent::passwordAdvice(const InternetAccountState& account)
{
    if (!m_hasAccess || !account.strength()) return nullptr;
    auto* advice = new QWidget;
    advice->setObjectName(QStringLiteral("passwordAdvice"));
    auto* column = new QVBoxLayout(advice);
    column->setContentsMargins(4, 0, 4, 4);
    column->addWidget(new StrengthBar(palette::color(strengthColor(account.strength()->agg))));
    QLabel* text = plainLabel(strengthDescription(*account.strength()), QuorvelFont::bodyNormal());
    text->setObjectName(QStringLiteral("passwordAdviceText"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kDarkTeal)));
    column->addWidget(text);
    return advice;
}

QWidget* InternetAccountTileContent::linkCard(const InternetAccountState&, int index, const std::string& url)
{
    const QString title = QCoreApplication::translate("InternetAccountTileContent", "Url");
    const QString address = QString::fromStdString(url);
    // One handler serves both the button and the card. The address is fixed when the card is
    // built, but m_account is read at the tap. The returned task is dropped: a QCoro task starts
    // at once and runs on without its handle.
    auto open = [this, url] { openLink(this, m_account, url); };
    QToolButton* launch = cardIconButton("openUrlButton", MaterialGlyph::launch, QCoreApplication::translate("InternetAccountTileContent", "Open this url in browser"), open);
    auto* copy = new ClipboardButton(address, title, false);
    copy->setObjectName(QStringLiteral("copyUrlButton"));
    auto* card = new TileCard(title, TileCardUrlSubtitle(address), open, {launch, copy});
    card->textArea()->setObjectName(QStringLiteral("urlCardText_%1").arg(index));
    return card;
}

// The history is read before the page is made, so a failure is reported and shown as a toast, and
// no page opens.
void InternetAccountTileContent::openHistory()
{
    std::vector<PasswordHistoryEntry> entries;
    try {
        entries = storyGetPasswordHistory(m_accountId);
    } catch (...) {
        errorReporter().reportException(std::current_exception(), "storyGetPasswordHistory");
        TessalyNotifications::error(QCoreApplication::translate("InternetAccountTileContent", "An error occured."));
        return;
    }
    // The page is held by the navigator and may outlive this tile; a password chosen after the
    // tile is gone is ignored.
    QPointer<InternetAccountTileContent> self(this);
    auto* page = new PasswordHistory(std::move(entries), [self](QString password) {
        if (self) self->restorePassword(std::move(password));
    });
    if (Navigator* navigator = Navigator::root()) navigator->push(page);
}

// The tile changes in the success callback alone, so a failed restore leaves the shown password as
// it was.
void InternetAccountTileContent::restorePassword(QString password)
{
    QPointer<InternetAccountTileContent> self(this);
    // Remembers which page is on top when the password is chosen, so that the callback can close
    // that page and no other.
    QPointer<QWidget> history = Navigator::root() ? Navigator::root()->top() : nullptr;
    RestoreAccountPasswordRequest request;
    request.accountId = m_accountId;
    request.password = password.toStdString();
    request.onSuccess = [self, history, password] {
        TessalyNotifications::success(QCoreApplication::translate("InternetAccountTileContent", "Account edited"));
        if (self) {
            // m_lastAccountPassword is not touched, which lets showAccount() keep this text until
            // the account's own password changes.
            self->m_displayedPassword = password;
            if (auto* label = qobject_cast<QLabel*>(self->m_passwordText))
                label->setText(self->m_obscured->value() ? obscuredText(password) : password);
            for (auto* copy : self->findChildren<ClipboardButton*>(QStringLiteral("copyPasswordButton"))) copy->setValue(password);
        }
        Navigator* navigator = Navigator::root();
        // The page may have been closed, or covered by another, while the story ran; in both cases
        // nothing is popped.
        if (history && navigator && navigator->top() == history) navigator->pop();
    };
    request.onError = [] { TessalyNotifications::error(QCoreApplication::translate("InternetAccountTileContent", "An error occured.")); };
    storyRestoreAccountPassword(std::move(request));
}

}  // namespace tessaly
