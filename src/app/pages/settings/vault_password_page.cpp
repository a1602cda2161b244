/*
 * Shows and changes how the current vault is locked: its master password, biometry and the
 * recovery of a forgotten password through trusted contacts. The page rebuilds its whole content
 * from the current vault and the states it listens to. Buttons start coroutines that confirm or
 * authenticate where needed and hand the change to a story, with callbacks that notify the user.
 * Since the page can be closed during a wait, the password coroutines hold it by QPointer and test
 * it again before going on. Both procedure stories have to be set beforehand for the
 * trusted-contact section to appear.
 */
#include "app/pages/settings/vault_password_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/master_password/create_master_password_page.h"
#include "app/pages/settings/global_settings.h"
#include "app/pages/settings/settings_rows.h"
#include "app/pages/settings/settings_rules.h"
#include "app/pages/unlock/password_dialog.h"
#include "app/shell/navigator.h"
#include "model/views/trusted_contact_state.h"
#include "state/app/app_flags.h"
#include "state/credentials/element_lists.h"
#include "state/vaults/biometry_flags.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/current_vault_values.h"
#include "state/vaults/vault_lookups.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/assets.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/svg_icon.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/banners/notices.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/perso/master_password_stories.h"

namespace tessaly {
namespace {

// Shared by the whole trusted-contact section: isAvailable tests it, and activateProcedure and
// deactivateProcedure call through it. The page builds the section only when both functions are
// set, so those calls do not test them again.
ForgottenPasswordProcedureStories forgottenPasswordStories;

class VaultPasswordTexts {
    Q_DECLARE_TR_FUNCTIONS(VaultPasswordTexts)
};

class ForgottenPasswordTexts {
    Q_DECLARE_TR_FUNCTIONS(ForgottenPasswordTexts)
};

// A QPointer alone tells whether the page was deleted, not whether it is still among the
// navigator's pages, so both are tested. Without a root navigator the answer is false, which makes
// the callers stop.
bool isShown(const QPointer<QWidget>& page)
{
    Navigator* navigator = Navigator::root();
    return page && navigator && navigator->isMounted(page);
}

QLabel* bodyText(const QString& text, const char* objectName = nullptr)
{
    auto* label = new QLabel(text);
    if (objectName) label->setObjectName(QString::fromLatin1(objectName));
    // Contact and device names are shown through this label: as plain text, a name with angle
    // brackets in it appears as it is typed and is not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(QuorvelFont::bodyNormal().font);
    return label;
}

ActionButton* namedButton(ActionButton* button, const char* objectName)
{
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAccessibleName(button->text());
    return button;
}

// Gives the typed password, or nothing when the page is no longer shown or the dialog returns
// none. The page is tested first because the story chooses when to ask, and by then the user may
// have left the page the dialog would open on.
QCoro::Task<std::optional<std::string>> askCurrentPassword(QPointer<QWidget> page, CheckTypedPassword check)
{
    if (!isShown(page)) co_return std::nullopt;
    PasswordDialogOptions options;
    options.title = VaultPasswordTexts::tr("Type your master password to continue");
    options.onCheckPassword = std::move(check);
    auto asking = showPasswordDialog(page, std::move(options));
    const std::optional<QString> password = co_await std::move(asking);
    if (!password) co_return std::nullopt;
    co_return password->toStdString();
}

AskCurrentPassword passwordPrompt(QPointer<QWidget> page)
{
    return [page](CheckTypedPassword check) { return askCurrentPassword(page, std::move(check)); };
}

// Every argument below is named before its wait: GCC 12 destroys temporaries of a co_await twice.
QCoro::Task<bool> authenticate(QPointer<QWidget> page)
{
    // The story is handed a way to ask rather than a password: it calls the prompt with its own
    // check, which is passed on to the dialog as onCheckPassword.
    auto authenticating = storyAuthenticateToUpdateMasterPassword(passwordPrompt(page));
    co_return co_await std::move(authenticating);
}

// Authentication must come before defining, since onDefinePasswordPressed is told nothing about it
// and is also what a vault without a password calls directly.
QCoro::Task<> editPassword(QPointer<VaultPassword> page)
{
    auto authenticating = authenticate(page.data());
    const bool authorised = co_await std::move(authenticating);
    if (!authorised || !isShown(page.data())) co_return;
    std::function<void()> onDone = [page] {
        if (page) page->rebuild();
    };
    auto defining = onDefinePasswordPressed(std::move(onDone));
    co_await std::move(defining);
}

// Warns, then authenticates, then removes; a refusal at either of the first two steps ends it
// before the removal story is called. The page is tested again after each of these two waits, so
// nothing goes on for a page the user has left.
QCoro::Task<> removePassword(QPointer<VaultPassword> page)
{
    const DialogLabel cancel{dialogButtonText(VaultPasswordTexts::tr("Cancel"))};
    const DialogLabel proceed{dialogButtonText(VaultPasswordTexts::tr("Continue")), DialogTone::warning};
    const QString message = VaultPasswordTexts::tr("You are about to remove the password that is used to encrypt your data.") + QLatin1Char('\n') +
                            VaultPasswordTexts::tr("This decreases the protection of your data if your device is lost or stolen.") +
                            QLatin1Char('\n') +
                            VaultPasswordTexts::tr("You should not do that if your device is not itself protected by a password.");
    auto confirming = showConfirmationDialog(page, cancel, message, proceed, VaultPasswordTexts::tr("Warning"));
    const bool confirmed = co_await std::move(confirming);
    if (!confirmed || !isShown(page.data())) co_return;
    auto authenticating = authenticate(page.data());
    const bool authorised = co_await std::move(authenticating);
    if (!authorised || !isShown(page.data())) co_return;
    std::function<void(const TessalyException*)> onError = [](const TessalyException* error) {
        TessalyNotifications::error(titledErrorText(VaultPasswordTexts::tr("Cannot remove password"), error));
    };
    std::function<void()> onSuccess = [page] {
        // The page is redrawn only if it still exists, but the notification is shown either way,
        // because the removal has already happened.
        if (page) page->rebuild();
        TessalyNotifications::success(VaultPasswordTexts::tr("Password removed"));
    };
    // Removed all the same: only the other devices learn of it later.
    OnChangedNotSynchronised onRemovedNotSynchronised = [page](const TessalyException* error) {
        if (page) page->rebuild();
        TessalyNotifications::success(
            titledErrorText(VaultPasswordTexts::tr("Password removed. The change will be synchronised later"), error));
    };
    std::function<void()> onContactBackupsRenewedLater = [] {
        TessalyNotifications::warning(VaultPasswordTexts::tr(
            "The data backups kept by your trusted contacts will be updated at the next synchronisation"));
    };
    auto removing = storyRemoveMasterPassword(std::move(onError), std::move(onSuccess), std::move(onRemovedNotSynchronised),
                                              std::move(onContactBackupsRenewedLater));
    co_await std::move(removing);
}

// The list is taken by value: the coroutine keeps it through the wait, so the row number that
// closes the dialog still points to the contact that was shown, even if the shared list changes
// meanwhile. With three contacts the rows close with 0, 1 and 2, so Cancel uses -1, as 0 is a real
// choice.
QCoro::Task<std::optional<std::string>> pickTrustedContact(QPointer<QWidget> context,
                                                           std::vector<TrustedContactState> contacts)
{
    auto* dialog = new AlertDialog(context, true, -1);
    dialog->setObjectName(QStringLiteral("trustedContactPicker"));
    dialog->setTitle(ForgottenPasswordTexts::tr("Choose a trusted contact"));
    for (std::size_t row = 0; row < contacts.size(); ++row) {
        auto* option = new SettingsRow({}, QString::fromStdString(contacts[row].name()),
                                       [dialog, row] { dialog->done(static_cast<int>(row)); });
        option->setObjectName(QStringLiteral("trustedContactChoice_%1").arg(row));
        dialog->content()->addWidget(option);
    }
    dialog->addAction(dialogButtonText(ForgottenPasswordTexts::tr("Cancel")), [dialog] { dialog->done(-1); }, QStringLiteral("cancelButton"));
    auto shown = execDialog(dialog);
    const int chosen = co_await std::move(shown);
    // -1 and any other number outside the list count as no choice, so the index below is always in
    // range.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= contacts.size()) co_return std::nullopt;
    co_return contacts[static_cast<std::size_t>(chosen)].id();
}

QCoro::Task<> activateProcedure(QPointer<QWidget> context, std::vector<TrustedContactState> candidates)
{
    // The story opens the picker through this function when it wants a contact, so nothing is
    // shown before it asks, and an empty answer means that none was picked. The captures are
    // copies, which stay usable after the section that held the button is rebuilt.
    std::function<QCoro::Task<std::optional<std::string>>()> choose = [context, candidates] {
        return pickTrustedContact(context, candidates);
    };
    ForgottenPasswordProcedureStories::OnError onError = [](const TessalyException* error) {
        TessalyNotifications::error(ForgottenPasswordTexts::tr("Cannot activate forgotten password procedure: ") +
                                    errorReasonText(error));
    };
    std::function<void()> onSuccess = [] {
        TessalyNotifications::success(ForgottenPasswordTexts::tr("Forgotten password procedure activated"));
    };
    auto activating = forgottenPasswordStories.activate(std::move(onError), std::move(onSuccess), std::move(choose));
    co_await std::move(activating);
}

QCoro::Task<bool> confirmDeactivation(QPointer<QWidget> context, QString name)
{
    const DialogLabel cancel{dialogButtonText(ForgottenPasswordTexts::tr("Cancel"))};
    const DialogLabel proceed{dialogButtonText(ForgottenPasswordTexts::tr("Proceed")), DialogTone::warning};
    const QString message = ForgottenPasswordTexts::tr("You will not be able to recover your master password from ") + name +
                            ForgottenPasswordTexts::tr(" Do you want to proceed?");
    const QString title = ForgottenPasswordTexts::tr("Forgotten password procedure deactivation");
    auto confirming = showConfirmationDialog(context, cancel, message, proceed, title);
    co_return co_await std::move(confirming);
}

// The id and name come by value because the row they were read from can be rebuilt during the
// wait. The id tells the story which contact is meant; the name is there only for the confirmation
// text.
QCoro::Task<> deactivateProcedure(QPointer<QWidget> context, std::string contactId, QString name)
{
    std::function<QCoro::Task<bool>()> confirm = [context, name] { return confirmDeactivation(context, name); };
    ForgottenPasswordProcedureStories::OnError onError = [](const TessalyException* error) {
        TessalyNotifications::error(ForgottenPasswordTexts::tr("Cannot deactivate forgotten password procedure: ") +
                                    errorReasonText(error));
    };
    std::function<void()> onSuccess = [] {
        TessalyNotifications::success(ForgottenPasswordTexts::tr("Forgotten password procedure deactivated"));
    };
    // Deactivated all the same: only the other devices learn of it later.
    ForgottenPasswordProcedureStories::OnError onDeactivatedNotSynchronised = [](const TessalyException* error) {
        TessalyNotifications::success(titledErrorText(
            ForgottenPasswordTexts::tr("Forgotten password procedure deactivated. The change will be synchronised later"), error));
    };
    auto deactivating = forgottenPasswordStories.deactivate(std::move(contactId), std::move(onError), std::move(onSuccess),
                                                            std::move(confirm), std::move(onDeactivatedNotSynchronised));
    co_await std::move(deactivating);
}

}  // namespace

// Replaces both functions at once. It redraws nothing: a page already open finds out at its next
// rebuildContent, where isAvailable is asked.
void setForgottenPasswordProcedureStories(ForgottenPasswordProcedureStories stories)
{
    forgottenPasswordStories = std::move(stories);
}

bool PersonalForgottenPasswordConfig::isAvailable()
{
    return forgottenPasswordStories.activate && forgottenPasswordStories.deactivate;
}

PersonalForgottenPasswordConfig::PersonalForgottenPasswordConfig(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("forgottenPasswordConfig"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    rebuild();
}

// Draws one of three forms: no accepted contact gives a text alone; accepted contacts without a
// holder add the activation button; otherwise each holder gets a line with a bin, and a further
// button follows if candidates remain. With one pending, one holding and one other contact,
// accepted counts 2, holders 1 and candidates 1: one line and the button to add another.
void PersonalForgottenPasswordConfig::rebuild()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(trustedContactListState());
    auto* column = static_cast<QVBoxLayout*>(layout());
    clearLayout(column);
    const auto contacts = trustedContactListState().value();
    // The groups will point into the list, so both arms of the choice have to be objects that
    // outlive the statement. An empty temporary here would make the whole expression a temporary
    // and leave the pointers dangling. A missing list is treated as an empty one.
    static const std::vector<TrustedContactState> none;
    const ForgottenPasswordContactGroups groups = groupForgottenPasswordContacts(contacts ? *contacts : none);
    // The button actions run after this method has ended, when pointers into the list may no
    // longer hold, so they get copies.
    std::vector<TrustedContactState> candidates;
    for (const TrustedContactState* contact : groups.candidates) candidates.push_back(*contact);

    column->addWidget(settingsDivider());
    auto* heading = new QLabel(ForgottenPasswordTexts::tr("Forgotten password (with a trusted contact)"));
    heading->setObjectName(QStringLiteral("forgottenPasswordHeading"));
    // A section heading of a settings page: no larger than the page's own title.
    heading->setFont(QuorvelFont::elementTitle().font);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QPointer<QWidget> self(this);
    if (groups.accepted.empty()) {
        column->addWidget(bodyText(ForgottenPasswordTexts::tr("You cannot activate the password forgotten procedure because you don't have any trusted contact yet."), "forgottenPasswordState"));
        return;
    }
    // Each accepted contact is either a holder or a candidate, so with no holder the candidates
    // cannot be empty here and the picker has something to offer.
    if (groups.holders.empty()) {
        column->addWidget(bodyText(ForgottenPasswordTexts::tr("You have not activated the password forgotten procedure on any of your devices."), "forgottenPasswordState"));
        column->addWidget(namedButton(new FilledPurpleButton([self, candidates] { activateProcedure(self, candidates); },
                                                             ForgottenPasswordTexts::tr("Activate forgotten password procedure")),
                                      "activateForgottenPasswordButton"), 0, Qt::AlignLeft);
        return;
    }
    column->addWidget(bodyText(ForgottenPasswordTexts::tr("You have activated the password forgotten procedure with the following contact:"), "forgottenPasswordState"));
    for (std::size_t row = 0; row < groups.holders.size(); ++row) {
        const TrustedContactState& holder = *groups.holders[row];
        auto* line = new QWidget;
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->addWidget(bodyText(QString::fromStdString(holder.name()), "forgottenPasswordHolderName"), 1);
        auto* bin = new QToolButton;
        bin->setObjectName(QStringLiteral("deactivateForgottenPassword_%1").arg(row));
        bin->setIcon(QIcon(materialIcon(MaterialGlyph::delete_, 24, palette::color(palette::kIconGrey))));
        bin->setToolTip(ForgottenPasswordTexts::tr("Deactivate forgotten password procedure"));
        bin->setAccessibleName(bin->toolTip());
        bin->setAutoRaise(true);
        // The id and name are copied into the connection because holder refers to a list that is
        // only sure to live until this method ends.
        QObject::connect(bin, &QToolButton::clicked, this,
                         [self, id = holder.id(), name = QString::fromStdString(holder.name())] {
                             deactivateProcedure(self, id, name);
                         });
        lineRow->addWidget(bin);
        column->addWidget(line);
    }
    if (!candidates.empty()) {
        column->addWidget(namedButton(new OutlinedButton([self, candidates] { activateProcedure(self, candidates); },
                                                         ForgottenPasswordTexts::tr("Add another contact")),
                                      "addForgottenPasswordContactButton"), 0, Qt::AlignLeft);
    }
}

void PersonalForgottenPasswordConfig::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuild();
}

VaultPassword::VaultPassword(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuildContent(); }))
{
    setObjectName(QStringLiteral("vaultPasswordPage"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    rebuildContent();
}

// For redraws asked for by the password actions, which count in m_redraws. The constructor, the
// subscriptions and a language change call rebuildContent directly and leave the count alone.
void VaultPassword::rebuild()
{
    ++m_redraws;
    rebuildContent();
}

void VaultPassword::rebuildContent()
{
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    // The subscriptions are renewed before the test for a vault: a page that found none would
    // otherwise not hear of one that becomes current later.
    const std::optional<CurrentVault> vault = useCurrentVault(&subscriber);
    subscriber.listen(biometryEnabledForCurrentVaultState());
    subscriber.listen(devicesWithDifferentMasterPasswordState());
    delete m_content;
    // Cleared at once, since the return below can leave the page without content and the next
    // rebuild deletes this pointer again.
    m_content = nullptr;
    // Without a current vault the page shows nothing, not even its bar.
    if (!vault) return;
    m_content = new QWidget(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
    // The route is this page and not m_content, which is just a child replaced at each rebuild. By
    // default the back arrow would wait for m_content to be the top page.
    QVBoxLayout* column = settingsPageColumn(m_content, VaultPasswordTexts::tr("Vault's password & biometry"), this);
    // The title stays whole on one line: its font shrinks down to 12 pixels first.
    if (auto* title = m_content->findChild<QLabel*>(QStringLiteral("pageTitle"))) shrinkFontToFit(title, 12);
    column->setContentsMargins(24, 24, 24, 128);
    column->setSpacing(0);
    // hasPassword is given no subscriber, so the password actions call rebuild themselves once
    // they are done.
    const bool withPassword = hasPassword(*vault);
    QPointer<VaultPassword> self(this);
    // A pro vault can edit its password but is offered no removal, whether or not it has one. The
    // others get the edit and removal buttons when they have a password, and the button to define
    // one when they do not.
    if (vault->isPro) {
        column->addWidget(bodyText(VaultPasswordTexts::tr("Your master password is used to encrypt your data. The stronger your master password, the safer your data will be."), "passwordExplanation"));
        column->addSpacing(12);
        column->addWidget(namedButton(new FilledPurpleButton([this] { onEditPasswordPressed(); }, VaultPasswordTexts::tr("Edit master password")),
                                      "editMasterPasswordButton"), 0, Qt::AlignLeft);
    } else {
        column->addWidget(bodyText(VaultPasswordTexts::tr("To strengthen the security of your vault, we recommand you restrict its access by setting a password.") +
                                       QStringLiteral("\n\n") +
                                       VaultPasswordTexts::tr("As a reminder, Tessaly is already very secure by the simple fact that your data can only be read from your devices."),
                                   "passwordExplanation"));
        column->addSpacing(12);
        if (withPassword) {
            const std::vector<std::string>& devices = devicesWithDifferentMasterPasswordState().value();
            if (!devices.empty()) {
                auto* warning = new QWidget;
                auto* lines = new QVBoxLayout(warning);
                lines->setContentsMargins(0, 0, 0, 0);
                lines->addWidget(bodyText(VaultPasswordTexts::tr("Warning: the following devices use a different master password to that of this device! (When you change your master password, the change is not automatically applied to the other devices. This constraint stems from the Tessaly security model.)")));
                for (const std::string& device : devices) lines->addWidget(bodyText(QString::fromStdString(device), "differentPasswordDevice"));
                auto* frame = new WarningContainer(0.8, warning);
                frame->setObjectName(QStringLiteral("differentPasswordWarning"));
                column->addWidget(frame, 0, Qt::AlignHCenter);
                column->addSpacing(12);
            }
            column->addWidget(namedButton(new FilledPurpleButton([this] { onEditPasswordPressed(); }, VaultPasswordTexts::tr("Edit master password")),
                                          "editMasterPasswordButton"), 0, Qt::AlignLeft);
            column->addSpacing(8);
            auto* remove = namedButton(new OutlinedButton([this] { onRemovePasswordPressed(); }, VaultPasswordTexts::tr("Remove password locking")),
                                       "removeMasterPasswordButton");
            // Both values go in with one arg call: the red fills its two places and the focus rule
            // fills the last.
            remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; }QPushButton:focus { %2 }")
                                      .arg(palette::css(palette::kErrorRed), focusRing()));
            column->addWidget(remove, 0, Qt::AlignLeft);
        } else {
            // No authentication here: there is no password yet to ask for. The inner function can
            // run after the page has gone, so it tests self before it redraws.
            column->addWidget(namedButton(new FilledPurpleButton([self] {
                                              onDefinePasswordPressed([self] {
                                                  if (self) self->rebuild();
                                              });
                                          },
                                                                 VaultPasswordTexts::tr("Define a master password")),
                                          "defineMasterPasswordButton"), 0, Qt::AlignLeft);
        }
    }
    // Biometry is offered only on top of a password, for pro vaults too. Defining or removing the
    // password therefore makes this row come or go at the next redraw.
    if (withPassword && isBiometryAvailable) {
        column->addSpacing(12);
        column->addWidget(settingsDivider());
        const bool enabled = biometryEnabledForCurrentVaultState().value();
        column->addWidget(switchRow("biometryRow", SvgIcon(Assets::fingerprint.path(), QSize(24, 24), palette::color(palette::kIconGrey)),
                                    VaultPasswordTexts::tr("Biometric authentication"), enabled,
                                    [self](bool wanted) {
                                        if (self) self->onBiometricChanged(wanted);
                                    }));
    }
    if (!vault->isPro && withPassword && PersonalForgottenPasswordConfig::isAvailable()) {
        column->addSpacing(12);
        column->addWidget(new PersonalForgottenPasswordConfig);
    }
    column->addStretch(1);
}

// Nothing moves the switch here: it goes on showing the old value until
// biometryEnabledForCurrentVaultState changes and rebuildContent draws it again. A failure that
// leaves the state alone therefore leaves the switch right as well. In both calls the first
// function reports the failure and the second the success.
void VaultPassword::onBiometricChanged(bool enabled)
{
    if (enabled) {
        enableBiometryForCurrentVault([] { TessalyNotifications::error(VaultPasswordTexts::tr("Cannot activate biometry")); },
                                      [] { TessalyNotifications::success(VaultPasswordTexts::tr("Biometry activated")); });
    } else {
        disableBiometryForCurrentVault([] { TessalyNotifications::error(VaultPasswordTexts::tr("Cannot disable biometry")); },
                                       [] { TessalyNotifications::success(VaultPasswordTexts::tr("Biometry disabled")); });
    }
}

// The returned task is dropped: a QCoro task starts at once and runs on without its handle, so the
// coroutine has to guard the page by itself.
void VaultPassword::onEditPasswordPressed()
{
    editPassword(this);
}

void VaultPassword::onRemovePasswordPressed()
{
    removePassword(this);
}

void VaultPassword::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuildContent();
}

}  // namespace tessaly
