/*
 * Lays out the shared dialog frame, sizes it to its content, handles Enter and Escape, and lets a
 * coroutine wait for a dialog's end. The constructor puts title, content and actions into one
 * scroll view, whose size hint drives the dialog's size. On showing, setVisible() first chooses
 * the direction of the action row, then showEvent() places the focus, so actions and roles belong
 * before that. execDialog() opens a dialog and resumes through a watcher object that does not
 * belong to it.
 */
#include "ui/widgets/dialogs/alert_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <qcorosignal.h>

#include "ui/l10n/language.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/buttons/basic_buttons.h"
#include "ui/widgets/labels/labels.h"
#include "ui/widgets/layout/scroll_area.h"

namespace tessaly {

// A scroll view as tall as its content, up to a limit: a dialog grows with what it shows and
// scrolls only when it would not fit its window.
class FittingScrollArea : public QScrollArea {
public:
    FittingScrollArea(int width, int maxHeight) : m_width(width), m_maxHeight(maxHeight) {}

    void setTargetWidth(int width)
    {
        m_width = width;
        updateGeometry();
    }
    int targetWidth() const { return m_width; }

    // A widget under the scroll view that takes its share of the limit.
    void setBelow(QWidget* below) { m_below = below; }

    // Wrapped labels get taller as they get narrower, so the height is asked for the width
    // actually used. With a limit of 600 and a bar of 60 below, content 700 high gets 540 and
    // scrolls; the limit never falls under 96.
    QSize sizeHint() const override
    {
        if (!widget()) return QScrollArea::sizeHint();
        const int width = std::max(m_width, widget()->minimumSizeHint().width());
        const int height = widget()->hasHeightForWidth() ? widget()->heightForWidth(width) : widget()->sizeHint().height();
        const int maxHeight = std::max(96, m_maxHeight - (m_below ? m_below->sizeHint().height() : 0));
        if (height <= maxHeight) return {width, height};
        // The scroll bar's width is added so that it does not take room from the content.
        return {width + verticalScrollBar()->sizeHint().width(), maxHeight};
    }

private:
    int m_width;
    int m_maxHeight;
    QPointer<QWidget> m_below;
};

// Reports the end of a dialog once, also when the dialog is destroyed without finishing.
class DialogEndWatcher : public QObject {
    Q_OBJECT
public:
    // The watcher has no parent, so the dialog's death does not delete it; execDialog() does that.
    explicit DialogEndWatcher(QDialog* dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogEndWatcher::report);
        connect(dialog, &QObject::destroyed, this, [this] { report(QDialog::Rejected); });
    }

signals:
    void ended(int result);

private:
    void report(int result)
    {
        // A dialog that finishes is usually destroyed later, which would report a second time; the
        // first result counts.
        if (m_reported) return;
        m_reported = true;
        emit ended(result);
    }
    bool m_reported = false;
};

AlertDialog::AlertDialog(QWidget* context, bool dismissible, int dismissResult)
    : QDialog(context ? context->window() : nullptr), m_dismissible(dismissible), m_dismissResult(dismissResult)
{
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("alertDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const QWidget* window = context ? context->window() : nullptr;
    // A window 700 high gives a limit of 652, and a low one still gives 200. The width on the next
    // line is kept between 280 and 480: a window 400 wide gives 352.
    const int maxHeight = window ? std::max(200, window->height() - 48) : 600;
    auto* scroll = new FittingScrollArea(window ? std::clamp(window->width() - 48, 280, 480) : 320, maxHeight);
    plainScrollArea(scroll);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 8);
    column->setSpacing(16);
    m_title = plainLabel({}, QuorvelFont::subTitle());
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    m_title->hide();
    column->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    column->addLayout(m_content);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    // This stretch pushes the actions to the right. It is an item of the row without a widget,
    // which is why loops over the row test for one.
    m_actions->addStretch();
    column->addLayout(m_actions);
    scroll->setWidget(body);
    body->installEventFilter(this);
    m_scroll = scroll;
}

void AlertDialog::pinActions()
{
    if (m_actionsPinned) return;
    m_actionsPinned = true;
    // The row has to leave the column and lose its parent before the bar can take it: a widget
    // refuses a layout that still belongs to another layout. Buttons already in the row move with
    // it.
    m_scroll->widget()->layout()->removeItem(m_actions);
    m_actions->setParent(nullptr);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("dialogActions"));
    bar->setLayout(m_actions);
    m_actions->setContentsMargins(24, 8, 24, 16);
    layout()->addWidget(bar);
    // The bar's height comes off the scroll view's limit, so that both together stay within the
    // window.
    static_cast<FittingScrollArea*>(m_scroll)->setBelow(bar);
}

void AlertDialog::setContentWidth(int width)
{
    // The cast holds because the constructor puts nothing but a FittingScrollArea into m_scroll.
    static_cast<FittingScrollArea*>(m_scroll)->setTargetWidth(width);
}

bool AlertDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A shown or hidden error text changes the content's height: the dialog follows it.
    if (event->type() == QEvent::LayoutRequest && watched == m_scroll->widget()) {
        m_scroll->updateGeometry();
        // Queued so that the resize happens after the current layout request has been dealt with;
        // the call is dropped if the dialog dies first.
        if (isVisible()) QMetaObject::invokeMethod(this, [this] { adjustSize(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void AlertDialog::setVisible(bool visible)
{
    if (visible) {
        // The labels' fonts come with the style: measured once polished.
        ensurePolished();
        fitActions();
    }
    // Comes after the direction is chosen, so that the first size on screen already counts it.
    QDialog::setVisible(visible);
}

void AlertDialog::fitActions()
{
    // What the row cannot do without; a hidden action takes no room.
    int needed = 0;
    int count = 0;
    for (int i = 0; i < m_actions->count(); ++i) {
        const QLayoutItem* item = m_actions->itemAt(i);
        if (item->widget() && !item->isEmpty()) {
            needed += item->minimumSize().width();
            ++count;
        }
    }
    // Three actions of 100 with gaps of 8 need 316. A window 360 wide has a default target of 312
    // and so 264 available, which stacks them; one 500 wide has 404 and keeps them side by side.
    needed += m_actions->spacing() * std::max(0, count - 1);
    // The dialog may outgrow its content's width up to its window's less 48; the content and
    // the pinned actions alike keep 24 on each side.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const int target = static_cast<FittingScrollArea*>(m_scroll)->targetWidth();
    const int available = (window ? std::max(target, window->width() - 48) : target) - 48;
    const bool stacked = needed > available;
    m_actions->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (int i = 0; i < m_actions->count(); ++i) {
        // The alignment is reset as well as set, because the choice is made again at each showing.
        if (QWidget* widget = m_actions->itemAt(i)->widget()) m_actions->setAlignment(widget, stacked ? Qt::AlignRight : Qt::Alignment());
    }
}

void AlertDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tessaly") : title);
}

QPushButton* AlertDialog::addAction(const QString& text, std::function<void()> onPressed, const QString& objectName,
                                    DialogActionRole role)
{
    auto* button = new TextButton(std::move(onPressed), text);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    // Keeps QDialog from making this a default button of its own choosing; keyPressEvent() decides
    // what Enter presses.
    button->setAutoDefault(false);
    m_actions->addWidget(button);
    setActionRole(button, role);
    return button;
}

void AlertDialog::setActionRole(QAbstractButton* button, DialogActionRole role)
{
    // A later primary or cancelling button replaces the earlier one, while destructive ones add
    // up. A primary button made destructive loses the primary role.
    if (role == DialogActionRole::primary) m_primary = button;
    if (role == DialogActionRole::cancel) m_cancel = button;
    if (role == DialogActionRole::destructive) {
        m_destructive << button;
        if (m_primary == button) m_primary = nullptr;
    }
}

namespace {

// A read-only field does not count, as there is nothing to type in it.
bool isTextInput(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) return !rich->isReadOnly();
    return false;
}

bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

void AlertDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The children are visible by now, which canTakeFocus() requires.
    focusFirstInput();
}

void AlertDialog::focusFirstInput()
{
    // A dialog that placed the focus itself keeps it.
    if (const QWidget* focused = focusWidget(); focused && isTextInput(focused)) return;
    // The focus chain is a ring, so the walk ends when it comes back to the dialog.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && isTextInput(widget) && canTakeFocus(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (m_primary && canTakeFocus(m_primary)) {
        m_primary->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The toolkit gives the focus to the first button otherwise, which may be one that destroys:
    // Enter would press it.
    if (m_destructive.isEmpty()) return;
    // With the focus on the dialog itself, Enter finds no focused button and presses nothing
    // unless there is an enabled primary action.
    if (m_cancel && canTakeFocus(m_cancel))
        m_cancel->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void AlertDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the keypad carries the keypad modifier, which must not count as a real one.
    const bool unmodified = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (unmodified && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused button is what Enter means; otherwise the dialog's primary action.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QAbstractButton* target = focused && isAncestorOf(focused) ? focused : m_primary.data();
        if (target && target->isEnabled() && target->isVisible()) target->click();
        // Accepted even when nothing was pressed, so that the key goes no further.
        event->accept();
        return;
    }
    // In a dismissible dialog Escape goes on to QDialog, which calls reject().
    if (unmodified && event->key() == Qt::Key_Escape && !m_dismissible) {
        if (m_cancel && m_cancel->isEnabled() && m_cancel->isVisible()) m_cancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AlertDialog::addActionWidget(QWidget* widget)
{
    m_actions->addWidget(widget);
}

// QDialog sends its close button here too. Doing nothing leaves the dialog open, and QDialog then
// ignores the close.
void AlertDialog::reject()
{
    if (m_dismissible) done(m_dismissResult);
}

QCoro::Task<int> execDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    // Connected before the dialog opens, so no end can be missed.
    auto* end = new DialogEndWatcher(dialog);
    dialog->open();
    const int result = co_await qCoro(end, &DialogEndWatcher::ended);
    end->deleteLater();
    // Deletion is deferred because this code may be running inside the dialog's own finished
    // signal. The guard is null if the dialog died during the wait.
    if (guard) guard->deleteLater();
    co_return result;
}

QString dialogButtonText(const QString& text)
{
    return Language::locale().toUpper(text);
}

}  // namespace tessaly

#include "alert_dialog.moc"
