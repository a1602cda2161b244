/*
 * Shows the bar of the selection mode, with the number of selected credentials and buttons that
 * change the selection or act on it. The selection lives in shared state: the buttons write to it,
 * and rebuild reads it back through the subscriber to update the title and the buttons. Moving and
 * deleting are left to stories, which get callbacks for each question and each outcome. Those
 * callbacks can run after the bar is gone, so the ones that open a dialog hold a guarded pointer,
 * and the others need only static functions.
 */
#include "app/pages/vault/credential_selection_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "app/pages/folders/folder_picker.h"
#include "model/views/folder_for_display.h"
#include "state/folder_tree/folder_trees.h"
#include "state/folder_tree/selected_credentials.h"
#include "stories/selection/selection_stories.h"
#include "ui/l10n/exception_messages.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/toasts/tessaly_notifications.h"

namespace tessaly {

namespace {

// Outside shared vaults, alone in its own shared vault, or writable there.
bool isSelectable(const CredentialElementState& element)
{
    // The tests run from left to right, so write access is looked up only for an element that is
    // shared and not alone in its vault.
    return !element.isShared() || element.isOneElementSharedVault() || canWriteInFolder(element.id());
}

QToolButton* barButton(const char* name, MaterialGlyph glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(materialButtonIcon(glyph, 24, palette::color(palette::kAppBarForeground)));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    return button;
}

// A free coroutine and not a coroutine lambda: parameters are copied into the coroutine frame,
// while the captures of a lambda would vanish with the lambda object during the wait. The two
// coroutines below follow the same pattern.
QCoro::Task<std::shared_ptr<const FolderForDisplay>> pickTargetFor(QPointer<QWidget> context,
                                                                  std::vector<std::shared_ptr<const CredentialElementState>> selection)
{
    // Without the bar there is nowhere to show the picker, and the story gets a null folder as its
    // answer.
    if (!context) co_return std::shared_ptr<const FolderForDisplay>();
    auto picking = showFolderPicker(context, std::move(selection));
    co_return co_await std::move(picking);
}

QCoro::Task<bool> confirmDeletion(QPointer<QWidget> context, std::int64_t count)
{
    // A bar that is gone counts as a refusal, so a deletion is never confirmed without the
    // question being shown.
    if (!context) co_return false;
    // One item has its own sentence; for 3 the number replaces %1, giving "Delete these 3 items?".
    const QString message = count == 1 ? CredentialSelectionAppBar::tr("Delete this item?")
                                       : CredentialSelectionAppBar::tr("Delete these %1 items?").arg(count);
    auto asking = showDeletionConfirmationDialog(context, message);
    co_return co_await std::move(asking);
}

QCoro::Task<> tellDeletionForbidden(QPointer<QWidget> context)
{
    if (!context) co_return;
    auto telling = showInformationDialog(
        context,
        CredentialSelectionAppBar::tr("You cannot delete an internet account with a TOTP key. You must manually remove the TOTP key before."),
        CredentialSelectionAppBar::tr("Deletion forbidden"));
    co_await std::move(telling);
}

}  // namespace

CredentialSelectionAppBar::CredentialSelectionAppBar(QWidget* parent)
    : QWidget(parent), m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("credentialSelectionAppBar"));
    styleAppBar(this);
    // Taller only when a narrow window wraps the title.
    setMinimumHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    m_close = barButton("exitSelectionButton", MaterialGlyph::close, this);
    connect(m_close, &QToolButton::clicked, this, [] { SelectedCredentials::reset(); });
    row->addWidget(m_close);
    row->addSpacing(16);
    m_title = new ElidedLabel({}, this);
    m_title->setObjectName(QStringLiteral("selectionTitle"));
    styleAppBarTitle(m_title);
    // On a narrow window the title gets smaller first, then takes a second line.
    m_title->setMaxLines(2);
    shrinkFontToFit(m_title);
    row->addWidget(m_title, 1);
    m_unselectAll = barButton("unselectAllButton", MaterialGlyph::removeDone, this);
    connect(m_unselectAll, &QToolButton::clicked, this, [] { SelectedCredentials::unselectAll(); });
    row->addWidget(m_unselectAll);
    m_selectAll = barButton("selectAllButton", MaterialGlyph::checklist, this);
    // Collects the elements at the moment of the click, from the filtered tree, so credentials
    // hidden by the search are left out. With no tree yet, the list passed on is empty.
    connect(m_selectAll, &QToolButton::clicked, this, [] {
        std::vector<SelectedCredentials::Element> all;
        // Folded folders included: the tree holds every credential the search leaves.
        if (const SharedFolderTree tree = filteredCredentials().value()) all = tree->allElementsWhere(isSelectable);
        SelectedCredentials::selectAll(std::move(all));
    });
    row->addWidget(m_selectAll);
    row->addSpacing(32);
    m_move = barButton("moveSelectionButton", MaterialGlyph::driveFileMove, this);
    connect(m_move, &QToolButton::clicked, this, [this] { moveSelectedCredentials(); });
    row->addWidget(m_move);
    m_delete = barButton("deleteSelectionButton", MaterialGlyph::delete_, this);
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteSelectedCredentials(); });
    row->addWidget(m_delete);
    // Both calls need all the buttons and the title to exist, so they come last.
    retranslate();
    rebuild();
}

void CredentialSelectionAppBar::retranslate()
{
    const std::pair<QToolButton*, QString> tips[] = {
        {m_close, tr("Exit selection mode")},
        {m_unselectAll, tr("Unselect all")},
        {m_selectAll, tr("Select all")},
        {m_move, tr("Move to folder")},
        {m_delete, tr("Delete selected items")},
    };
    // The buttons show only an icon, so the same text also serves as the name read by assistive
    // tools.
    for (const auto& [button, tip] : tips) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
}

void CredentialSelectionAppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The title is a translated text with a number in it and is written by rebuild, so
        // retranslate alone would leave it in the old language.
        rebuild();
    }
}

void CredentialSelectionAppBar::rebuild()
{
    // Clears the earlier registration first, because each pass registers again.
    m_subscriber->clear();
    m_subscriber->subscriber().listen(SelectedCredentials::notifier());
    const std::int64_t count = SelectedCredentials::nbSelected(SelectedCredentials::notifier().value());
    m_title->setFullText(tr("%1 selected").arg(count));
    // Follows the count: at 0 both this button and the move button are disabled, and from 1 on
    // both are enabled.
    m_unselectAll->setEnabled(count >= 1);
    m_move->setEnabled(count != 0);
}

void CredentialSelectionAppBar::moveSelectedCredentials()
{
    MoveSelectedRequest request;
    // The story supplies the selection, so the bar does not read it here; it only lends itself as
    // the parent of the picker, if it still exists.
    request.pickTarget = [context = QPointer<QWidget>(this)](std::vector<std::shared_ptr<const CredentialElementState>> selection) {
        return pickTargetFor(context, std::move(selection));
    };
    // Captures nothing, so the toast can still appear after the bar has closed with the selection
    // mode.
    request.onSuccess = [] { TessalyNotifications::success(tr("Items moved")); };
    request.onError = [] { TessalyNotifications::error(tr("Cannot move selected item(s)")); };
    storyMoveSelected(std::move(request));
}

void CredentialSelectionAppBar::deleteSelectedCredentials()
{
    QPointer<QWidget> context(this);
    // Taken once, when the button is pressed: the question shows this number even if the selection
    // changes before it appears.
    const std::int64_t count = SelectedCredentials::nbSelected(SelectedCredentials::notifier().value());
    DeleteSelectedRequest request;
    request.requestConfirmation = [context, count] { return confirmDeletion(context, count); };
    request.onTotpRefusal = [context] { tellDeletionForbidden(context); };
    // The story names the element concerned, but the warning is the same for all of them and
    // ignores it.
    request.onNotAllowed = [](const CredentialElementState&) {
        TessalyNotifications::warning(tr("You are not allowed to delete some of these shared items."));
    };
    request.onItemFailures = [](const ItemFailures& failures) {
        // Gathers the toasts so that they are shown together and in order: the success comes
        // first, then one error per failed item, so two failures give three toasts.
        OrderedToasts toasts;
        toasts.add(tr("Items deleted"), NotificationType::success);
        for (const auto& [element, error] : failures) {
            // Both values go into a single arg call, which replaces the markers in one pass. With
            // two chained calls, a credential named "a%2" would have its own "%2" replaced by the
            // error message.
            toasts.add(tr("Cannot delete credential %1:\n%2")
                           .arg(QString::fromStdString(element->name()), exceptionMessageOrGeneric(error)),
                       NotificationType::error);
        }
        TessalyNotifications::multiple(toasts);
    };
    request.onError = [] { TessalyNotifications::error(tr("Cannot delete selected item(s)")); };
    storyDeleteSelected(std::move(request));
}

}  // namespace tessaly
