/*
 * Shows toasts over a window and keeps them off the buttons and fields beneath. The static calls
 * at the end look up the current host, which makes a widget and a single-shot timer for each text,
 * records them in m_shown and places the toasts of one call as a group. Placement starts from the
 * position each toast asks for and lifts the whole group where it would cover an action. It is
 * repeated when the window is resized and once the event loop runs after a toast is shown. A toast
 * goes when its timer fires or when clearAll empties the list.
 */
#include "ui/widgets/toasts/toast_host.h"

#include <limits>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/theme/material_icon.h"
#include "ui/theme/palette.h"
#include "ui/theme/text_styles.h"
#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

constexpr int kPadding = 12;
constexpr int kIconSize = 20;
constexpr int kGap = 8;
constexpr int kTextWidth = ToastWidget::kWidth - 2 * kPadding - kIconSize - kGap;

// Holds a plain pointer that owns nothing: the host's constructor sets it and its destructor
// clears it.
ToastHost*& currentHost()
{
    static ToastHost* host = nullptr;
    return host;
}

struct TypeLook {
    MaterialGlyph glyph;
    QRgb color;
};

TypeLook lookOf(NotificationType type)
{
    switch (type) {
    case NotificationType::error:
        return {MaterialGlyph::error, palette::kErrorRed};
    case NotificationType::success:
        return {MaterialGlyph::checkCircle, palette::kSuccessGreen};
    case NotificationType::info:
        return {MaterialGlyph::info, palette::kInfoBlue};
    case NotificationType::warning:
        break;
    }
    // The warning look stands after the switch so that every path returns a value.
    return {MaterialGlyph::warning, palette::kWarningOrange};
}

// The part of `widget` the user sees within `parent`: its rectangle cut by every widget around it
// (a scroll view's viewport hides what lies scrolled away).
QRect seenRectIn(const QWidget* widget, const QWidget* parent)
{
    // mapTo needs `parent` to be an ancestor of the widget, which holds here because the widgets
    // come from the parent's findChildren.
    QRect seen(widget->mapTo(parent, QPoint(0, 0)), widget->size());
    for (const QWidget* around = widget->parentWidget(); around && around != parent; around = around->parentWidget())
        seen &= QRect(around->mapTo(parent, QPoint(0, 0)), around->size());
    return seen & parent->rect();
}

bool isAction(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The buttons and fields the user sees over `parent`: where a toast must not lie.
QList<QRect> actionsIn(const QWidget* parent)
{
    QList<QRect> actions;
    // The search goes through all levels and also finds widgets in dialogs that are children of
    // `parent`; the window comparison drops those. A toast is a plain frame, not an action, so
    // toasts do not push each other away.
    for (const QWidget* widget : parent->findChildren<QWidget*>()) {
        // What takes no click (a hidden "Clear") is no action.
        if (!isAction(widget) || !widget->isVisible() || widget->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            widget->window() != parent->window())
            continue;
        if (const QRect seen = seenRectIn(widget, parent); !seen.isEmpty()) actions << seen;
    }
    return actions;
}

}  // namespace

ToastWidget::ToastWidget(const QString& text, NotificationType type, QWidget* parent)
    : QFrame(parent), m_text(text), m_type(type)
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    // A toast lies over the page's own buttons (a form's Save bar): clicks go through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("QFrame#toast { background: %1; border-radius: 8px; }")
                      .arg(palette::css(palette::kNearBlack)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kGap);
    const TypeLook look = lookOf(type);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("toastIcon"));
    icon->setPixmap(materialIcon(look.glyph, kIconSize, palette::color(look.color), devicePixelRatioF()));
    icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(icon, 0, Qt::AlignTop);

    m_label = new ClampedTextLabel(text, kMaxLines, this);
    m_label->setObjectName(QStringLiteral("toastText"));
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_label->setFixedWidth(kTextWidth);
    // The largest size from 14 down to 12 at which the text fits in six lines; at 12 a longer
    // text takes the lines it needs: a toast's advice is never cut off.
    QFont font = QuorvelFont::hintRegular().font;
    // A text cut at 14 but not at 13 stays at 13. If no size fits, the loop ends with the font at
    // 12.
    for (int size = 14; size >= 12; --size) {
        font.setPixelSize(size);
        m_label->setFont(font);
        if (!m_label->isCut(kTextWidth)) break;
    }
    if (m_label->isCut(kTextWidth)) m_label->setMaxLines(std::numeric_limits<int>::max());
    // The height depends on the font and the line limit, so it is fixed only after both are
    // settled, and adjustSize below then takes it in.
    m_label->setFixedHeight(m_label->heightForWidth(kTextWidth));
    m_label->setAccessibleName(text);
    row->addWidget(m_label, 1);
    setAccessibleName(text);
    adjustSize();
}

QString ToastWidget::shownText() const
{
    return m_label->shownText(kTextWidth);
}

int ToastWidget::textPixelSize() const
{
    return m_label->font().pixelSize();
}

ToastHost::ToastHost(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    currentHost() = this;
}

ToastHost::~ToastHost()
{
    // If a newer host has taken over, destroying this one must leave that one registered.
    if (currentHost() == this) currentHost() = nullptr;
}

ToastHost* ToastHost::current()
{
    return currentHost();
}

void ToastHost::showSingle(const QString& text, NotificationType type)
{
    clearAll();
    // The group number is raised within this call, and the next line places the toasts that carry
    // it.
    show(text, type, kBottom, ++m_lastGroup);
    placeGroup(m_lastGroup);
}

void ToastHost::showMultiple(const OrderedToasts& toasts)
{
    int i = 0;
    ++m_lastGroup;
    // The first entry sits lowest, at kBottom, and the third at kBottom + 2 * kStackStep. The step
    // is fixed, whatever the toasts' heights.
    for (const auto& [text, type] : toasts.entries()) show(text, type, kBottom + kStackStep * i++, m_lastGroup);
    placeGroup(m_lastGroup);
}

void ToastHost::clearAll()
{
    // The list is emptied first, so a timer that still fires finds no entry for its toast. The
    // widget pointer is checked because a toast dies with the dialog it lay on. Hiding after
    // deleteLater works since the deletion waits for the event loop.
    const QList<Shown> shown = std::exchange(m_shown, {});
    for (const Shown& s : shown) {
        s.timer->deleteLater();
        if (s.widget) s.widget->deleteLater();
        if (s.widget) s.widget->hide();
    }
}

QList<ToastWidget*> ToastHost::toasts() const
{
    QList<ToastWidget*> result;
    for (const Shown& s : m_shown) {
        if (s.widget) result << s.widget.data();
    }
    return result;
}

int ToastHost::bottomOffsetOf(const ToastWidget* toast) const
{
    for (const Shown& s : m_shown) {
        if (s.widget == toast) return s.bottomOffset;
    }
    return -1;
}

std::chrono::milliseconds ToastHost::displayTimeOf(const ToastWidget* toast) const
{
    for (const Shown& s : m_shown) {
        if (s.widget == toast) return s.displayTime;
    }
    return std::chrono::milliseconds(0);
}

void ToastHost::show(const QString& text, NotificationType type, int bottomOffset, int group)
{
    if (!m_window) return;
    // Over a modal dialog when one is open, so that the toast is not hidden behind it.
    QWidget* modal = QApplication::activeModalWidget();
    // When the modal widget belongs to the host's own window, the toast stays on that window.
    QWidget* parent = modal && modal->window() != m_window->window() ? modal : m_window.data();
    auto* widget = new ToastWidget(text, type, parent);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    const auto displayTime = toastDisplayTime(text);
    // The scale changes only the timer; the entry below keeps the unscaled time, which
    // displayTimeOf reports.
    timer->setInterval(static_cast<int>(static_cast<double>(displayTime.count()) * m_timeScale));
    // The captured QPointer turns null if the toast is destroyed before its time is up.
    connect(timer, &QTimer::timeout, this, [this, widget = QPointer<ToastWidget>(widget)] { remove(widget); });
    m_shown.append({widget, timer, bottomOffset, displayTime, group});
    // A first position that takes no account of actions; the caller's placeGroup corrects it.
    widget->setGeometry(askedRect(m_shown.last()));
    widget->show();
    widget->raise();
    timer->start();
    // The page under it may change in the same turn (a success that closes its form): placed again
    // once it has.
    QTimer::singleShot(0, this, [this] { placeAll(); });
}

QRect ToastHost::askedRect(const Shown& shown) const
{
    const QWidget* parent = shown.widget->parentWidget();
    const QSize size = shown.widget->sizeHint();
    // In a parent of 800 by 600, a toast of 300 by 60 with an offset of 40 lies at x = 250, y =
    // 500.
    return {(parent->width() - size.width()) / 2, parent->height() - shown.bottomOffset - size.height(), size.width(),
            size.height()};
}

void ToastHost::placeGroup(int group) const
{
    // These pointers into m_shown hold only while the list is unchanged, so nothing here may add
    // or remove entries.
    QList<const Shown*> members;
    for (const Shown& s : m_shown) {
        if (s.group == group && s.widget) members << &s;
    }
    if (members.isEmpty()) return;
    // Where they are asked for, unless one would hide an action (a form's Save, a field, a
    // dialog's buttons): then the toasts shown together go up together, as little as clears every
    // action.
    const QList<QRect> actions = actionsIn(members.front()->widget->parentWidget());
    int lift = 0;
    // Lifting the group off one action can bring another member over a different one, so the
    // passes repeat until one of them moves nothing.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Shown* member : members) {
            const QRect rect = askedRect(*member).translated(0, -lift);
            for (const QRect& action : actions) {
                if (!rect.intersects(action)) continue;
                // QRect::bottom() is the last row inside, hence the - 1. With a gap of 8, a toast
                // whose bottom is 559 over an action whose top is 540 rises by 559 - 531 = 28,
                // which leaves rows 532 to 539 free. The break follows because `rect` was computed
                // with the old lift.
                lift += rect.bottom() - (action.top() - kActionGap - 1);
                moved = true;
                break;
            }
        }
        // No room above: where they were asked for after all.
        for (const Shown* member : members) {
            // One member that would pass the parent's top edge sends the whole group back, and
            // clearing `moved` ends the loop, which would otherwise lift it again.
            if (askedRect(*member).top() - lift < 0) {
                lift = 0;
                moved = false;
            }
        }
    }
    for (const Shown* member : members) member->widget->setGeometry(askedRect(*member).translated(0, -lift));
}

void ToastHost::placeAll() const
{
    QList<int> groups;
    for (const Shown& s : m_shown) {
        if (!groups.contains(s.group)) groups << s.group;
    }
    // Each group gets its own lift, worked out without regard to the other groups.
    for (const int group : groups) placeGroup(group);
}

void ToastHost::remove(ToastWidget* widget)
{
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown[i].widget == widget) {
            const Shown s = m_shown.takeAt(i);
            s.timer->deleteLater();
            // The toast may already be gone with its dialog; then only the entry and its timer are
            // left to drop.
            if (s.widget) {
                s.widget->hide();
                s.widget->deleteLater();
            }
            return;
        }
    }
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) placeAll();
    return QObject::eventFilter(watched, event);
}

void OrderedToasts::add(const QString& text, NotificationType type)
{
    // Adding A as error, B as info and then A as success leaves A as success, still ahead of B.
    for (auto& entry : m_entries) {
        if (entry.first == text) {
            entry.second = type;
            return;
        }
    }
    m_entries.emplace_back(text, type);
}

std::chrono::milliseconds toastDisplayTime(const QString& text)
{
    return text.size() >= 50 ? std::chrono::seconds(15) : std::chrono::seconds(5);
}

namespace {

void single(const QString& text, NotificationType type)
{
    if (ToastHost* host = ToastHost::current()) host->showSingle(text, type);
}

}  // namespace

void TessalyNotifications::error(const QString& text) { single(text, NotificationType::error); }
void TessalyNotifications::success(const QString& text) { single(text, NotificationType::success); }
void TessalyNotifications::info(const QString& text) { single(text, NotificationType::info); }
void TessalyNotifications::warning(const QString& text) { single(text, NotificationType::warning); }

void TessalyNotifications::multiple(const OrderedToasts& toasts)
{
    if (ToastHost* host = ToastHost::current()) host->showMultiple(toasts);
}

void TessalyNotifications::copyFailed()
{
    // The class is not a QObject and has no tr(), so the translation context is named by hand.
    error(QCoreApplication::translate("TessalyNotifications", "Could not copy content to clipboard."));
}

}  // namespace tessaly
