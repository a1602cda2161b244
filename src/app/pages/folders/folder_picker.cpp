/*
 * Lets the user pick a folder, in a window-modal dialog or through a read-only form field that
 * opens it, and asks for the name and parent of a new folder. The dialog rebuilds its rows when a
 * state it listens to changes; tapping a row asks for confirmation, and a yes stores the folder
 * and accepts the dialog. The coroutines that wait on a dialog check a QPointer before reading
 * from it, since widgets can be gone by then. The search text lives in app-wide state, so typing
 * changes that state and the rows follow from it.
 */
#include "app/pages/folders/folder_picker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/folders/folder_tile.h"
#include "app/pages/folders/name_form_field.h"
#include "core/search.h"
#include "model/elements/element_id.h"
#include "model/views/folder_for_display.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_vault.h"
#include "stories/folders/folder_picker_rules.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/dialogs/shared_dialogs.h"
#include "ui/widgets/icons/folder_icon.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/inputs/search_footer.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/tiles/depth_bars.h"
#include "vaults/use_access_level.h"

namespace tessaly {

namespace {

// Gives the free functions and lambdas here a tr() with one translation context. Renaming the
// class argument would detach the strings from their existing translations.
class FolderPickerTexts {
    Q_DECLARE_TR_FUNCTIONS(FolderPicker)
};

const std::string kRootFolderId(ElementIDX::rootFolderID);

// The picker rows' trailing mark: a chevron pointing right, grey when the row is disabled.
class RowChevron : public QWidget {
public:
    explicit RowChevron(bool disabled) : m_disabled(disabled)
    {
        setObjectName(QStringLiteral("folderRowChevron"));
        setFixedSize(24, 24);
        // Clicks pass through to the tile underneath, so the chevron does not become a dead spot
        // in the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette::color(m_disabled ? palette::kDisabledGrey : palette::kIconGrey), 2, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        // In the 24 by 24 box the tip lies at (14.5, 12) and the ends at y 7 and 17, so the mark
        // is 5 wide, 10 high and centred on (12, 12).
        const QPointF points[] = {{9.5, 7}, {14.5, 12}, {9.5, 17}};
        painter.drawPolyline(points, 3);
    }

private:
    bool m_disabled;
};

// The result is null for a row whose element is not a folder, so callers have to test it.
std::shared_ptr<const FolderForDisplay> folderOf(const CredentialElementWithDepthAndFoldState& row)
{
    return std::dynamic_pointer_cast<const FolderForDisplay>(row.elementPointer());
}

// The row of that folder in the whole folder list, else the first row (the root).
std::shared_ptr<const FolderForDisplay> folderRowOrRoot(const std::string& folderId)
{
    const FlatRows rows = flatFolderListState().value();
    // This covers both a null list and an empty one; front() below needs at least one row. Callers
    // must therefore accept a null folder.
    if (!rows || rows->empty()) return nullptr;
    for (const auto& row : *rows) {
        if (row.element().id() == folderId) return folderOf(row);
    }
    return folderOf(rows->front());
}

// The folder list keeps the root as the container of every match; the picker lists it only when
// its own name matches, so that a search matching nothing shows nothing.
bool rootMatchesSearch(const std::string& search)
{
    const std::string text = prepareForSearchMatch(search);
    // Both texts go through the same preparation before the substring test, so they are compared
    // in the same form. A search that is empty after preparation counts as no search, and the root
    // is shown.
    return text.empty() || prepareForSearchMatch(rootFolderName()).find(text) != std::string::npos;
}

}  // namespace

// A folder that is not shared is writable without a lookup. A shared one needs owner or editor
// access; every other level is refused.
bool canWriteInFolder(const std::string& folderId)
{
    if (!ElementIDX::isShared(folderId)) return true;
    const AccessLevel level = useAccessLevel(folderId, nullptr);
    return level == AccessLevel::OwnerAccess || level == AccessLevel::EditorAccess;
}

FolderTile* selectableFolderTile(const FolderForDisplay& folder, int depth, std::function<void()> onTap,
                                 bool isSelectable, QWidget* parent)
{
    // Both conditions must hold: a folder the caller allows but the user may only read gives
    // !(true && false), so it is disabled. The row is still built, with its tap callback, and the
    // flag tells the tile how to treat it.
    const bool disabled = !(isSelectable && canWriteInFolder(folder.id()));
    FolderTile::Options options;
    options.depth = depth;
    options.isFolded = false;
    options.isInCycle = folder.hasCycle();
    options.isDisabled = disabled;
    options.onTap = std::move(onTap);
    options.trailing = new RowChevron(disabled);
    return new FolderTile(folder, std::move(options), parent);
}

// A null context is accepted and gives a parentless dialog of fixed size. The title and the rows
// are filled in at the very end, because changeEvent() looks up the title label and rebuild() uses
// both m_rows and m_search.
FolderPickerDialog::FolderPickerDialog(QWidget* context, PickedElements elements, bool isRestore)
    : QDialog(context ? context->window() : nullptr),
      m_elements(std::move(elements)),
      m_isRestore(isRestore),
      m_subscriber(new RebuildSubscriber(this, [this] { rebuild(); }))
{
    setObjectName(QStringLiteral("folderPicker"));
    setWindowModality(Qt::WindowModal);
    if (const QWidget* window = context ? context->window() : nullptr) {
        // A window of 1000 by 700 gives a dialog of 640 by 652: 952 is cut to the upper limit, 652
        // stands. A window 300 wide gives 252, raised to 320, so the dialog can be wider than a
        // very small window.
        resize(std::clamp(window->width() - 48, 320, 640), std::max(320, window->height() - 48));
    } else {
        resize(480, 560);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("folderPickerBar"));
    styleAppBar(bar);
    bar->setMinimumHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 4, 8, 4);
    auto* title = plainLabel({}, QuorvelFont::elementTitle(), bar);
    styleAppBarTitle(title);
    title->setObjectName(QStringLiteral("folderPickerTitle"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto* scroll = plainScrollArea(new QScrollArea(this));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("folderPickerList"));
    m_rows = new QVBoxLayout(list);
    // The first row's chevron stands at its top: a margin keeps it clear of the title bar.
    m_rows->setContentsMargins(16, 8, 16, 0);
    m_rows->setSpacing(0);
    // This stretch stays the last item and pushes the rows to the top; rebuild() relies on it
    // being there.
    m_rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    // The app-wide folder search: opening or closing the picker keeps it.
    m_search = new SearchFooter(QString::fromStdString(folderSearchState().value()),
                                [](const QString& text) { setFolderSearch(text.toStdString()); },
                                [] { setFolderSearch(std::string()); }, {}, nullptr, this);
    m_search->setObjectName(QStringLiteral("folderPickerSearch"));
    column->addWidget(m_search);
    changeEvent(nullptr);
    rebuild();
}

// The constructor calls this with null to set the texts for the first time; afterwards Qt calls
// it, and only a language change gets as far as the titles. Other events stop after the base class
// has handled them.
void FolderPickerDialog::changeEvent(QEvent* event)
{
    if (event) QDialog::changeEvent(event);
    if (event && event->type() != QEvent::LanguageChange) return;
    const QString title = FolderPickerTexts::tr("Pick a folder");
    setWindowTitle(title);
    if (auto* label = findChild<QLabel*>(QStringLiteral("folderPickerTitle"))) label->setText(title);
}

void FolderPickerDialog::rebuild()
{
    // The listeners are registered again on each run, so the earlier ones are cleared first;
    // otherwise they would pile up with every rebuild.
    m_subscriber->clear();
    Subscriber& subscriber = m_subscriber->subscriber();
    subscriber.listen(flatFilteredFolderListState());
    subscriber.listen(folderSearchState());
    subscriber.listen(currentVault());
    // The subscriber is passed on so that the states this computation reads can trigger a rebuild
    // too.
    const OrderedIdSet unusable = useUnusableFoldersForPicker(m_isRestore, m_elements, &subscriber);

    m_search->setQuery(QString::fromStdString(folderSearchState().value()));
    m_search->setShowClear(!folderSearchState().value().empty());

    // The loop stops at one item to spare the trailing stretch. takeAt() hands the item to the
    // caller and leaves its widget alone, so both have to be deleted here or old rows would
    // remain.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const FlatRows rows = flatFilteredFolderListState().value();
    if (!rows) return;
    int at = 0;
    const bool showRoot = rootMatchesSearch(folderSearchState().value());
    for (const auto& row : *rows) {
        std::shared_ptr<const FolderForDisplay> folder = folderOf(row);
        // Skipped rows do not advance the insert position: with the root hidden, the first child
        // goes to 0 and the next to 1, all ahead of the stretch.
        if (!folder || (!showRoot && folder->id() == kRootFolderId)) continue;
        // The depth is taken as listed, so hiding the root does not shift its children to the
        // left.
        const int depth = static_cast<int>(row.depth());
        // The tap callback holds the dialog weakly but shares ownership of the folder, which
        // therefore outlives a refresh of the list.
        QPointer<FolderPickerDialog> self(this);
        FolderTile* tile = selectableFolderTile(
            *folder, depth, [self, folder] { if (self) self->confirmRow(folder); }, !unusable.contains(folder->id()));
        m_rows->insertWidget(at++, new FolderDepthBars(depth, tile, false));
    }
}

void FolderPickerDialog::confirmRow(std::shared_ptr<const FolderForDisplay> folder)
{
    QPointer<FolderPickerDialog> self(this);
    // The lambda captures nothing and takes its data as parameters, because parameters are kept in
    // the coroutine frame. Captures would live in the temporary closure, which is destroyed as
    // soon as the coroutine first suspends.
    [](QPointer<FolderPickerDialog> self, std::shared_ptr<const FolderForDisplay> folder) -> QCoro::Task<> {
        DialogLabel cancel{dialogButtonText(FolderPickerTexts::tr("Cancel"))};
        DialogLabel ok{QStringLiteral("OK")};
        QString message = FolderPickerTexts::tr("Pick folder \"%1\"?").arg(QString::fromStdString(folder->name()));
        QCoro::Task<bool> asking = showConfirmationDialog(self, std::move(cancel), std::move(message), std::move(ok));
        const bool confirmed = co_await std::move(asking);
        // The picker may have been destroyed while the question was open, so it is tested before
        // being touched.
        if (!confirmed || !self) co_return;
        // The choice has to be stored before done(), since closing the dialog lets
        // showFolderPicker() go on to read it.
        self->m_chosen = folder;
        self->done(QDialog::Accepted);
    }(self, std::move(folder));
}

QCoro::Task<std::shared_ptr<const FolderForDisplay>> showFolderPicker(QWidget* context, PickedElements elements,
                                                                      bool isRestore)
{
    auto* dialog = new FolderPickerDialog(context, std::move(elements), isRestore);
    QPointer<FolderPickerDialog> guard(dialog);
    const int result = co_await execDialog(dialog);
    // An empty pointer means no choice was made, whether the dialog was rejected or no longer
    // exists.
    if (result != QDialog::Accepted || !guard) co_return std::shared_ptr<const FolderForDisplay>();
    co_return guard->chosen();
}

FolderPickerFormField::FolderPickerFormField(const std::string& initialFolderId,
                                             std::function<void(const std::string&)> onFolderSelected, QWidget* parent)
    : QWidget(parent), m_onFolderSelected(std::move(onFolderSelected))
{
    setObjectName(QStringLiteral("folderPickerField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = plainLabel(FolderPickerTexts::tr("Create in folder"), QuorvelFont::hintRegular(), this);
    label->setObjectName(QStringLiteral("folderPickerFieldLabel"));
    column->addWidget(label);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("folderPickerFieldText"));
    m_field->setAccessibleName(label->text());
    // It only opens the picker: nothing to type, but a stop of the keyboard, where Enter or Space
    // opens it as a click does.
    m_field->setReadOnly(true);
    m_field->setFocusPolicy(Qt::StrongFocus);
    m_field->setCursor(Qt::PointingHandCursor);
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    // The first selection does not call onFolderSelected. An id that is not in the list falls back
    // to the first row, so the folder shown may differ from the one asked for.
    select(folderRowOrRoot(initialFolderId));
}

// With no folder row available the root id is returned, so callers get a usable id even while the
// field is blank.
std::string FolderPickerFormField::selectedFolderId() const
{
    return m_selected ? m_selected->id() : kRootFolderId;
}

void FolderPickerFormField::select(std::shared_ptr<const FolderForDisplay> folder)
{
    m_selected = std::move(folder);
    m_field->setText(m_selected ? QString::fromStdString(m_selected->name()) : QString());
    m_field->deselect();
    // actions() returns a copy of the list, so removing entries during the loop does not disturb
    // it. Without this cleanup each selection would add one more icon to the field.
    for (QAction* action : m_field->actions()) {
        m_field->removeAction(action);
        delete action;
    }
    if (m_selected) {
        FolderIcon icon(*m_selected, false);
        m_field->addAction(QIcon(icon.pixmap()), QLineEdit::LeadingPosition);
    }
}

bool FolderPickerFormField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field) return QWidget::eventFilter(watched, event);
    // Tab selects a field's text as it comes: this one's is a name to read, not to edit.
    if (event->type() == QEvent::FocusIn) QMetaObject::invokeMethod(m_field, &QLineEdit::deselect, Qt::QueuedConnection);
    // The picker opens on release of the left button, not on press.
    bool opens = event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric pad carries KeypadModifier, which is masked out so that it counts
        // as plain Enter; Ctrl+Enter still has a modifier left and does not open. Auto-repeat is
        // ignored, so a held key acts once.
        opens = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat();
    }
    if (!opens) return QWidget::eventFilter(watched, event);
    // A second request while a picker is open is swallowed without opening another. Returning true
    // also keeps the event from the line edit.
    if (!m_picking) pick();
    return true;
}

QCoro::Task<> FolderPickerFormField::pick()
{
    QPointer<FolderPickerFormField> self(this);
    // The flag is set before the dialog opens and reset only once the field is known to be alive,
    // since it is a member of that field.
    m_picking = true;
    auto picking = showFolderPicker(this, {});
    std::shared_ptr<const FolderForDisplay> chosen = co_await std::move(picking);
    if (!self) co_return;
    m_picking = false;
    // No choice: back to the root folder.
    select(chosen ? chosen : folderRowOrRoot(kRootFolderId));
    // This also runs after a cancelled pick, with the root id, so the caller's copy stays in step
    // with what the field shows.
    if (m_onFolderSelected) m_onFolderSelected(selectedFolderId());
}

// Waits for the dialog and answers with the name and parent id, or nullopt on cancel. When no
// parent choice is offered, the parent stays the root.
QCoro::Task<std::optional<FolderCreationAnswer>> showFolderCreationDialog(QWidget* context, bool offerParentChoice)
{
    auto* dialog = new AlertDialog(context, false);
    dialog->setObjectName(QStringLiteral("folderCreationDialog"));
    auto* name = requiredNameField(FolderPickerTexts::tr("Folder name"), QStringLiteral("folderNameField"), true);
    dialog->content()->addWidget(name);
    // The id is shared between this coroutine and the field's callback, so it exists as long as
    // either of them needs it. It starts at the root because the field does not report its first
    // selection.
    auto parentId = std::make_shared<std::string>(kRootFolderId);
    if (offerParentChoice) {
        dialog->content()->addSpacing(24);
        dialog->content()->addWidget(new FolderPickerFormField(
            *parentId, [parentId](const std::string& id) { *parentId = id; }));
    }
    // Enter in the name is the dialog's primary action.
    const std::function<void()> save = [dialog, name] {
        // An invalid name leaves the dialog open so that it can be corrected.
        if (name->validate()) dialog->done(QDialog::Accepted);
    };
    dialog->addAction(dialogButtonText(FolderPickerTexts::tr("Cancel")), [dialog] { dialog->done(QDialog::Rejected); },
                      QStringLiteral("cancelButton"), DialogActionRole::cancel);
    dialog->addAction(dialogButtonText(FolderPickerTexts::tr("Save")), save, QStringLiteral("saveButton"), DialogActionRole::primary);
    dialog->setMinimumWidth(380);
    // The name is read after the dialog has closed, so the field is watched from before the wait;
    // if it is gone, the answer is the same as for a cancel.
    QPointer<FreezeSafeTextFormField> guard(name);
    const int result = co_await execDialog(dialog);
    if (result != QDialog::Accepted || !guard) co_return std::nullopt;
    co_return FolderCreationAnswer{guard->text().toStdString(), *parentId};
}

}  // namespace tessaly
