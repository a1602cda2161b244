/*
 * Provides the pages that create and edit a secure code, and the tile content that displays one.
 * Each page wraps a SecureCodeForm, disables it on submission and starts a coroutine that runs the
 * matching story, whose callbacks show toasts and return to the vault page. The tile content
 * either follows the stored code through a subscriber or shows a given one once, and both ways
 * draw through showCode().
 */
#include "app/pages/codes/secure_code_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/pages/accounts/account_widgets.h"
#include "app/pages/codes/secure_code_form.h"
#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/save_failure_toasts.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "state/credentials/element_lookups.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_stories.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/tiles/clickable_area.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// The form reports a missing note as an empty string, while the requests take an optional.
std::optional<std::string> noteOrNone(std::string note)
{
    if (note.empty()) return std::nullopt;
    return note;
}

// Success leads to finishToVaultPage(), so the form may be gone when the wait ends; hence the
// QPointer.
QCoro::Task<> addCode(QPointer<SecureCodeForm> form, SecureCodeFormValues values)
{
    AddSecureCodeRequest request;
    request.code = std::move(values.code);
    request.name = std::move(values.name);
    request.note = noteOrNone(std::move(values.note));
    request.parentID = std::move(values.parentID);
    request.callbacks.onSuccess = [] {
        TessalyNotifications::success(QCoreApplication::translate("SecureCodePages", "Code created"));
        finishToVaultPage();
    };
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("SecureCodePages", "An error occured."));
    co_await storyAddSecureCode(std::move(request));
    // Reached after success and after a failure the story reported through its callbacks, so the
    // form becomes usable again if it still exists.
    if (form) form->setCanSubmit(true);
}

// The folder in the values is not passed on: the edition page leaves the folder field hidden, so
// an edit does not move the code.
QCoro::Task<> editCode(QPointer<SecureCodeForm> form, std::string id, SecureCodeFormValues values)
{
    EditSecureCodeRequest request;
    request.id = std::move(id);
    request.code = std::move(values.code);
    request.name = std::move(values.name);
    request.note = noteOrNone(std::move(values.note));
    request.callbacks.onSuccess = [](bool hasChange) {
        // Saving without any change shows no toast but still leaves the page.
        if (hasChange) TessalyNotifications::success(QCoreApplication::translate("SecureCodePages", "Code edited"));
        finishToVaultPage();
    };
    // Here the form is enabled again from the failure callback, unlike in addCode(), so it stays
    // disabled after a success.
    setSaveFailureToasts(request.callbacks, QCoreApplication::translate("SecureCodePages", "An error occured."), [form] {
        if (form) form->setCanSubmit(true);
    });
    co_await storyEditSecureCode(std::move(request));
}

}  // namespace

SecureCodeCreationScreen::SecureCodeCreationScreen(std::optional<std::string> initialParentID, QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] {
          // Clears the old subscriptions before the lookup receives the subscriber again. Only the
          // folder field's visibility is updated, so text already typed is kept.
          m_subscriber->clear();
          m_form->setShowFolderField(vaultHasFolders(m_subscriber->subscriber()));
      }))
{
    setObjectName(QStringLiteral("secureCodeCreationPage"));
    SecureCodeForm::Settings settings;
    SecureCodeState::Fields fields;
    // An otherwise blank code carries the starting folder into the form.
    fields.parentID = initialParentID.value_or("0_0");
    settings.initialCode.emplace(std::move(fields));
    settings.isCreation = true;
    settings.showFolderField = vaultHasFolders(m_subscriber->subscriber());
    QPointer<SecureCodeCreationScreen> self(this);
    m_form = new SecureCodeForm(std::move(settings), [self](SecureCodeFormValues values) {
        if (!self) return;
        // Blocks a second submission while the first is being saved, which could otherwise create
        // the code twice.
        self->m_form->setCanSubmit(false);
        addCode(self->m_form, std::move(values));
    });
    framePage(this, QCoreApplication::translate("SecureCodePages", "New Code"), m_form);
}

SecureCodeEditionScreen::SecureCodeEditionScreen(std::string secureCodeId, QWidget* parent)
    : QWidget(parent), m_id(std::move(secureCodeId))
{
    setObjectName(QStringLiteral("secureCodeEditionPage"));
    // A throwaway subscriber with an empty callback: the code is read once, so later changes to it
    // do not overwrite what the user is typing.
    Subscriber once([] {});
    const std::shared_ptr<const SecureCodeState> code = useSecureCode(m_id, once);
    SecureCodeForm::Settings settings;
    // If the lookup gives null, the form opens blank.
    if (code) settings.initialCode.emplace(*code);
    QPointer<SecureCodeEditionScreen> self(this);
    m_form = new SecureCodeForm(std::move(settings), [self](SecureCodeFormValues values) {
        if (!self) return;
        self->m_form->setCanSubmit(false);
        editCode(self->m_form, self->m_id, std::move(values));
    });
    framePage(this, QCoreApplication::translate("SecureCodePages", "Code edition"), m_form);
}

SecureCodeTileContent::SecureCodeTileContent(std::string codeId, std::int64_t vaultIndex, QWidget* parent)
    : QWidget(parent), m_codeId(std::move(codeId)), m_vaultIndex(vaultIndex), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("secureCodeTileContent"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    // Created once the column exists, because follow() draws into it. The direct call below makes
    // the first drawing.
    m_subscriber = new RebuildSubscriber(this, [this] { follow(); });
    follow();
}

// Draws the given code once, with no subscriber, so later changes to the stored code do not reach
// this widget.
SecureCodeTileContent::SecureCodeTileContent(const SecureCodeState& code, bool hasAccess, QWidget* parent)
    : QWidget(parent), m_codeId(code.id()), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("secureCodeTileContent"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    showCode(&code, hasAccess);
}

// Subscribes afresh and redraws. The content belongs to one vault: with m_vaultIndex 2 it empties
// when vault 1 becomes current, and fills again when vault 2 returns, because currentVault() is
// listened to before the early return.
void SecureCodeTileContent::follow()
{
    m_subscriber->clear();
    m_subscriber->subscriber().listen(currentVault());
    const std::optional<CurrentVault> vault = currentVault().value();
    if (!vault || vault->index != m_vaultIndex) {
        showCode(nullptr, false);
        return;
    }
    const std::shared_ptr<const SecureCodeState> code = useSecureCode(m_codeId, m_subscriber->subscriber());
    showCode(code.get(), hasAccessToSecrets(m_codeId, &m_subscriber->subscriber()));
}

// Replaces the cards; a null code leaves the column empty.
void SecureCodeTileContent::showCode(const SecureCodeState* code, bool hasAccess)
{
    discardLayoutWidgets(m_column);
    if (!code) return;
    const QString title = QCoreApplication::translate("SecureCodePages", "Code");
    // Without access, the card receives the title alone and the code's value is not put into a
    // widget.
    if (!hasAccess) {
        m_column->addWidget(new NoAccessContentCard(title));
    } else {
        const QString value = QString::fromStdString(code->code());
        auto* copy = new ClipboardButton(value, title, true);
        copy->setObjectName(QStringLiteral("copyCodeButton"));
        auto* subtitle = TileCardTextSubtitle(value);
        subtitle->setObjectName(QStringLiteral("codeText"));
        // The closure copies the value, since the code pointer is not kept after this call.
        auto* card = new TileCard(title, subtitle, [value, title] { copyValueWithToast(value, title, true); }, {copy});
        card->textArea()->setObjectName(QStringLiteral("codeCardText"));
        m_column->addWidget(card);
    }
    // A note can be present yet empty, so both cases are tested before adding a card.
    if (code->note() && !code->note()->empty()) m_column->addWidget(new NoteCard(QString::fromStdString(*code->note()), hasAccess));
    // Widgets added to the layout of a visible parent are otherwise shown on a later turn of the
    // event loop.
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget* card = m_column->itemAt(i)->widget()) card->show();
}

void openSecureCodeCreation(std::optional<std::string> initialParentID)
{
    // The page is created only if there is a navigator to receive it; otherwise the call does
    // nothing.
    if (Navigator* navigator = Navigator::root()) navigator->push(new SecureCodeCreationScreen(std::move(initialParentID)));
}

void openSecureCodeEdition(const std::string& secureCodeId)
{
    if (Navigator* navigator = Navigator::root()) navigator->push(new SecureCodeEditionScreen(secureCodeId));
}

}  // namespace tessaly
