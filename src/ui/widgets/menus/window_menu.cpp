#include "ui/widgets/menus/window_menu.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include "ui/widgets/labels/labels.h"

namespace tessaly {

namespace {

// What the menu keeps clear of the window's edges.
constexpr int kMargin = 8;
// The least room an entry's text gets, however narrow the window.
constexpr int kLeastTextWidth = 96;

class WindowMenuFit : public QObject {
public:
    explicit WindowMenuFit(QMenu* menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown, the menu has its size and place but is not on screen yet.
        if (watched == m_menu && event->type() == QEvent::Show) fit();
        if (watched == m_menu && event->type() == QEvent::Hide) restoreTexts();
        return false;
    }

private:
    void fit()
    {
        QWidget* anchor = m_menu->parentWidget();
        if (!anchor) return;
        const QWidget* window = anchor->window();
        const QRect area(window->mapToGlobal(QPoint()), window->size());
        // A menu may be kept narrower than its window.
        wrapTexts(std::min(area.width() - 2 * kMargin, m_menu->maximumWidth()));
        QRect shape(m_menu->pos(), m_menu->sizeHint());
        if (shape.width() <= area.width() - 2 * kMargin)
            shape.moveLeft(std::clamp(shape.left(), area.left() + kMargin, area.right() + 1 - kMargin - shape.width()));
        if (shape.height() <= area.height() - 2 * kMargin)
            shape.moveTop(std::clamp(shape.top(), area.top() + kMargin, area.bottom() + 1 - kMargin - shape.height()));
        m_menu->setGeometry(shape);
    }

    // Breaks into lines the texts that make the menu wider than `room`, on word boundaries first,
    // and the texts that hold a line break of their own there (a menu draws those on one line).
    void wrapTexts(int room)
    {
        restoreTexts();
        const int natural = m_menu->sizeHint().width();
        const QFontMetrics metrics(m_menu->font());
        std::vector<QAction*> entries;
        int widest = 0;
        for (QAction* action : m_menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || qobject_cast<QWidgetAction*>(action)) continue;
            entries.push_back(action);
            widest = std::max(widest, metrics.horizontalAdvance(action->text()));
        }
        const int textRoom = std::max(kLeastTextWidth, std::min(widest, room - (natural - widest)));
        int mostLines = 1;
        for (QAction* action : entries) {
            const QString text = action->text();
            if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= textRoom) continue;
            m_original.emplace_back(action, text);
            const QString lines = wrapAndElide(text, m_menu->font(), textRoom, INT_MAX);
            mostLines = std::max(mostLines, static_cast<int>(lines.count(u'\n')) + 1);
            // A line separator, unlike a line feed, breaks the line of a menu entry.
            action->setText(QString(lines).replace(u'\n', QChar::LineSeparator));
        }
        // The menu gives an entry the height of one line: the entries grow for the most lines.
        const int needed = mostLines * metrics.lineSpacing();
        if (entries.empty() || needed <= m_menu->actionGeometry(entries.front()).height()) return;
        m_styleSheet = m_menu->styleSheet();
        m_menu->setStyleSheet(*m_styleSheet + QStringLiteral("QMenu::item { min-height: %1px; }").arg(needed));
    }

    void restoreTexts()
    {
        for (const auto& [action, text] : m_original) {
            if (action) action->setText(text);
        }
        m_original.clear();
        if (m_styleSheet) m_menu->setStyleSheet(*m_styleSheet);
        m_styleSheet.reset();
    }

    QMenu* m_menu;
    std::vector<std::pair<QPointer<QAction>, QString>> m_original;
    // The menu's own style sheet while a taller one holds its wrapped entries.
    std::optional<QString> m_styleSheet;
};

// Entries are drawn with tidy blanks: a text that begins with one would be set in from the others.
class UnindentedMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        option->text = tidyBlanks(option->text);
    }
};

}  // namespace

QMenu* windowMenu(QWidget* parent)
{
    auto* menu = new UnindentedMenu(parent);
    keepInsideWindow(menu);
    return menu;
}

void keepInsideWindow(QMenu* menu)
{
    new WindowMenuFit(menu);
}

}  // namespace tessaly
