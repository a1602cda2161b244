/*
 * Builds the widgets that account pages share: card buttons, note cards and their dialog, and the
 * frame and fields of a form. A form page comes together in two steps: buildFormFrame lays out a
 * scrolling column with a save bar and hands the column back to be filled, then framePage puts the
 * form under an app bar and ties leaving the page to the question about unsaved changes. Fill the
 * form before framePage, whose default check compares with the entries as they are at that moment.
 * Widgets returned without a parent belong to the caller until a layout or parent takes them.
 */
#include "app/pages/accounts/account_widgets.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/pages/vault/page_app_bar.h"
#include "app/pages/vault/unsaved_form_question.h"
#include "app/shell/navigator.h"
#include "model/views/credential_element_with_depth_and_fold_state.h"
#include "model/views/folder_for_display.h"
#include "state/folder_tree/folder_trees.h"
#include "state/vaults/current_vault.h"
#include "stories/credentials/credential_vault.h"
#include "ui/rebuild/rebuild_subscriber.h"
#include "ui/theme/palette.h"
#include "ui/theme/style_sheet.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/buttons/icon_buttons.h"
#include "ui/widgets/dialogs/alert_dialog.h"
#include "ui/widgets/inputs/form_keyboard.h"
#include "ui/widgets/inputs/freeze_safe_text_field.h"
#include "ui/widgets/layout/content_width.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"
#include "ui/widgets/tiles/tile_card.h"
#include "ui/widgets/toasts/tessaly_notifications.h"
#include "vaults/use_access_level.h"

namespace tessaly {

// The button has no parent yet; the card or layout it is put in takes it over. onPressed is called
// without a test, so it must hold a function: an empty one would throw at the first click.
QToolButton* cardIconButton(const char* objectName, MaterialGlyph glyph, const QString& tooltip,
                            std::function<void()> onPressed, int iconSize)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setProperty(kButtonStyleProperty, QStringLiteral("icon"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialButtonIcon(glyph, iconSize, palette::color(palette::kIconGrey)));
    button->setIconSize(QSize(iconSize, iconSize));
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

void copyWithSuccessToast(const QString& value, const QString& successText, bool sensitive)
{
    // The failure callback comes before the success one; swapping them would announce a copy that
    // did not happen.
    copyToClipboard()(value.toStdString(), sensitive, [] { TessalyNotifications::copyFailed(); },
                      [successText] { TessalyNotifications::success(successText); });
}

void copyValueWithToast(const QString& value, const QString& label, bool sensitive)
{
    // Only the label goes into the toast, never the value, which may be a secret: the label
    // "Login" gives "Login copied to clipboard".
    copyWithSuccessToast(
        value, QCoreApplication::translate("tessaly::ClipboardButton", "%1 copied to clipboard").arg(label), sensitive);
}

void discardWidget(QWidget* widget)
{
    // Hidden before it loses its parent, because a widget without a parent is a window of its own.
    // From then on no parent would delete it, so deleteLater does, after the running signal
    // handler has returned to the event loop.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void keepRoomWhenHidden(QWidget* widget)
{
    // sizePolicy() returns a copy, so the changed policy has to be set again; the widget's other
    // size settings stay as they were.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void discardLayoutWidgets(QLayout* layout)
{
    // Index 0 each time, since the remaining items move up when one is taken. takeAt hands the
    // item over to the caller, and deleting it does not delete its widget, which discardWidget
    // handles separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) discardWidget(widget);
        delete item;
    }
}

NoAccessContentCard::NoAccessContentCard(const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noAccessCard"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this one frame, so the labels inside do not inherit its white background
    // and round corners; it must match the object name set above. WA_StyledBackground has the
    // style sheet's background painted.
    setStyleSheet(QStringLiteral("QFrame#noAccessCard { background: white; border-radius: 8px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    QLabel* heading = plainLabel(title, QuorvelFont::bodyNormal());
    heading->setObjectName(QStringLiteral("noAccessTitle"));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(palette::css(palette::kMutedSlate)));
    column->addWidget(heading);
    QLabel* forbidden = plainLabel(QCoreApplication::translate("NoAccessContentCard", "Forbidden access."), QuorvelFont::bodyItalic());
    forbidden->setObjectName(QStringLiteral("noAccessText"));
    column->addWidget(forbidden);
}

void showNoteDialog(QWidget* context, const QString& note)
{
    auto* dialog = new AlertDialog(context, true);
    dialog->setObjectName(QStringLiteral("noteDialog"));
    dialog->setTitle(QCoreApplication::translate("NoteCard", "Note"));
    QLabel* text = plainLabel(note, QuorvelFont::bodyNormal());
    text->setObjectName(QStringLiteral("noteDialogText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    dialog->content()->addWidget(text);
    dialog->addAction(dialogButtonText(QCoreApplication::translate("NoteCard", "Close")), [dialog] { dialog->accept(); },
                      QStringLiteral("noteDialogClose"));
    // The dialog is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // own frame, while the captures would go with the temporary lambda at the end of this
    // statement. The task is not awaited, so callers get no word of the closing.
    [](QDialog* shown) -> QCoro::Task<> { co_await execDialog(shown); }(dialog);
}

NoteCard::NoteCard(QString note, bool hasAccess, QWidget* parent) : QWidget(parent), m_note(std::move(note))
{
    setObjectName(QStringLiteral("noteCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = QCoreApplication::translate("NoteCard", "Note");
    // Without access the card ends here, with neither the tap nor the eye button, so nothing in it
    // leads to the note.
    if (!hasAccess) {
        layout->addWidget(new NoAccessContentCard(title));
        return;
    }
    // The tap and the eye share this function. It may hold a plain pointer to the card because the
    // widgets that call it are the card's own children.
    auto open = [this] { showNoteDialog(this, m_note); };
    QToolButton* eye = cardIconButton("seeNoteButton", MaterialGlyph::visibility,
                                      QCoreApplication::translate("NoteCard", "See the note"), open);
    layout->addWidget(new TileCard(title, nullptr, open, {eye}));
}

bool hasAccessToSecrets(const std::string& elementId, Subscriber* subscriber)
{
    return useAccessLevel(elementId, subscriber).canSeeSecrets();
}


namespace {

constexpr int kFormMargin = 16;

// The scrolling body of a form: no taller than its content, so that the save bar under it sits
// right after the last field while the form fits the page, and at the page's bottom once it
// does not.
class FormScrollArea : public QScrollArea {
public:
    // The Preferred height lets the page's layout shrink the area below its hint once the form is
    // too tall, and the area then scrolls. setWidget makes the area the owner of the body.
    explicit FormScrollArea(QWidget* body)
    {
        plainScrollArea(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setWidget(body);
        body->installEventFilter(this);
    }

    // QScrollArea limits its own height hint to a number of text lines, so the height is worked
    // out from the body instead: what its wrapped lines need at the width it will really get, plus
    // the frame at top and bottom. A body 400 high in a frame 1 wide gives 402.
    QSize sizeHint() const override
    {
        const QWidget* body = widget();
        const int width = std::min(viewport()->width(), body->maximumWidth());
        const int height = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
        return {QScrollArea::sizeHint().width(), height + 2 * frameWidth()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A field that comes or goes changes the height the page gives the form.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        // The base class follows the body's resizes through this same filter to adjust its scroll
        // bars, so events are passed on.
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        // Only a new width asks for another layout below. The height is what the layout itself
        // hands out from the hint, so answering it would cause layout passes for nothing.
        QScrollArea::resizeEvent(event);
        // Wrapped lines make the content's height follow the width.
        if (event->size().width() != event->oldSize().width()) updateGeometry();
    }
};

}  // namespace

// The page must not have a layout yet, since this gives it one. Fields go into the returned
// column, and the returned button can be switched off while saving is not possible.
FormFrame buildFormFrame(QWidget* page, bool isCreation, std::function<void()> onSave)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // The save bar lies under the form, never over it: the form needs no room of its own at its end.
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    column->setSpacing(12);
    auto* scroll = new FormScrollArea(body);
    capContentWidth(scroll, 2 * kFormMargin);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("saveBar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(kFormMargin, 8, kFormMargin, 16);
    auto* save = new ElevatedButton(onSave, QCoreApplication::translate("InternetAccountForm", "Save"));
    save->setObjectName(QStringLiteral("formSaveButton"));
    save->setAccessibleName(save->text());
    save->setIcon(materialButtonIcon(MaterialGlyph::check, 20, Qt::white));
    barRow->addStretch();
    barRow->addWidget(save);
    barRow->addStretch();
    outer->addWidget(bar);
    // The only item with a stretch factor, so it takes all the spare height and keeps the bar
    // right under a short form. With a tall form no height is spare, and the bar ends at the
    // bottom of the page.
    outer->addStretch(1);
    // Enter saves as the button does, and not while the button is off.
    new FormKeyboard(page, isCreation, [save = QPointer<QPushButton>(save)] {
        // The pointer turns null if the button is deleted first, and Enter then does nothing.
        if (save) save->click();
    });
    return {page, column, save};
}

void framePage(QWidget* page, const QString& title, QWidget* form, std::function<bool()> hasChanges)
{
    page->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Pops only while this page is on top, so a late press or Escape cannot close another page
    // lying over it. maybePop leaves room for the question about unsaved changes, which may keep
    // the page.
    const auto back = [page] {
        if (Navigator* navigator = Navigator::root(); navigator && navigator->top() == page) navigator->maybePop();
    };
    outer->addWidget(new PageAppBar(title, back));
    outer->addWidget(form, 1);
    backOnEscape(page, back);
    askBeforeDiscardingChanges(page, hasChanges ? std::move(hasChanges) : changedSinceNow(form));
}

NoteField buildNoteField()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const QString label = QCoreApplication::translate("NoteCard", "Note");
    column->addWidget(plainLabel(label, QuorvelFont::hintMedium()));
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QStringLiteral("noteField"));
    edit->setAccessibleName(label);
    // Tab moves on to the next field; by default this editor would insert a tab character.
    edit->setTabChangesFocus(true);
    edit->setMinimumHeight(96);
    column->addWidget(edit);
    return {box, edit};
}

// It has the shape of a FieldValidator, so it can be given to formTextField as it is.
std::optional<QString> requiredFieldError(const QString& text)
{
    if (text.isEmpty()) return QCoreApplication::translate("InternetAccountForm", "This field is required");
    return std::nullopt;
}

FreezeSafeTextFormField* formTextField(const char* name, const QString& label, const QString& hint, FieldValidator validator,
                                       bool capitaliseSentences)
{
    FreezeSafeTextFormField::Options options;
    options.label = label;
    options.hint = hint;
    options.autocorrect = false;
    options.suggestions = false;
    options.personalisedLearning = false;
    options.spellCheck = false;
    if (capitaliseSentences) options.capitalization = FreezeSafeTextFormField::Capitalization::sentences;
    options.validator = std::move(validator);
    auto* field = new FreezeSafeTextFormField(options);
    field->setObjectName(QString::fromLatin1(name));
    // The inner line edit gets its own name so that a lookup can tell it from the field around it:
    // "title" gives "titleInput".
    field->lineEdit()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Input"));
    field->lineEdit()->setAccessibleName(label);
    return field;
}

bool vaultHasFolders(Subscriber& subscriber)
{
    // Subscribed before the read, and even when the answer is false, so that the form is told when
    // the first folder appears.
    subscriber.listen(flatFolderListState());
    const FlatRows rows = flatFolderListState().value();
    // The root is a row too: one row means no folder, two mean one. A list that is not there
    // counts as no folder.
    return rows && rows->size() > 1;
}

}  // namespace tessaly
