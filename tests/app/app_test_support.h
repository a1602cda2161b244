#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QTest>
#include <QWidget>
#include <qcorotask.h>

#include "app/shell/startup.h"
#include "support/run_task.h"
#include "ui/theme/style_sheet.h"
#include "ui/widgets/layout/content_width.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tessaly::testing {

// A start-up whose business logic has nothing to do: the shell's own steps only.
inline QCoro::Task<> noBusinessLogic()
{
    co_return;
}

// An empty page under an object name, as the navigator names routes.
inline QWidget* namedPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

// The shell's start-up without business logic, with an empty home page "vaultListPage".
inline StartupBody shellOnlyStartup()
{
    StartupBody body;
    body.startBusinessLogic = noBusinessLogic;
    body.rootPage = [] { return namedPage("vaultListPage"); };
    return body;
}

// The widget a user's pointer reaches at the centre of `widget`, once every scroll view holding it
// has scrolled it into view: `widget` itself (or a child of it), or whatever lies over it.
inline QWidget* widgetUnderPointerAt(QWidget* widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) scroll->ensureWidgetVisible(widget, 0, 0);
    }
    QWidget* window = widget->window();
    return window->childAt(widget->mapTo(window, widget->rect().center()));
}

// The program's theme (its style sheet, palette and font) while it lives, for a test that measures
// what the user sees; the toolkit's own look again after it.
class AppTheme {
public:
    AppTheme() : m_palette(QApplication::palette()), m_font(QApplication::font()) { applyTessalyTheme(*qApp); }
    ~AppTheme()
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    AppTheme(const AppTheme&) = delete;
    AppTheme& operator=(const AppTheme&) = delete;

private:
    QPalette m_palette;
    QFont m_font;
};

// Where `widget` lies in its window once the pending layouts ran, as "x..right".
inline QString spanInWindow(QWidget* widget)
{
    const int left = widget->mapTo(widget->window(), QPoint()).x();
    return QStringLiteral("%1..%2").arg(left).arg(left + widget->width());
}

// The visible widgets of what `page` scrolls that reach outside a column kMaxContentWidth wide
// centred in the scrolling area, each as its class, name and span: none on a wide window.
inline QStringList outsideCentredColumn(QWidget* page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* window = page->window();
    QStringList outside;
    for (auto* scroll : page->findChildren<QScrollArea*>()) {
        if (!scroll->isVisible() || !scroll->widget()) continue;
        QWidget* viewport = scroll->viewport();
        const int left = viewport->mapTo(window, QPoint()).x() + (viewport->width() - kMaxContentWidth) / 2;
        const int right = left + kMaxContentWidth;
        for (auto* widget : scroll->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->width() == 0) continue;
            const int x = widget->mapTo(window, QPoint()).x();
            if (x < left - 1 || x + widget->width() > right + 1)
                outside << QStringLiteral("%1 %2 at %3").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                            widget->objectName(), spanInWindow(widget));
        }
    }
    return outside;
}

// What makes `page` scroll sideways: for each scroll view of it whose content is wider than its
// viewport, the view when it may scroll sideways, and the visible widgets that cannot be narrow
// enough to end within the viewport (class, name, span and least width); the page too when it is
// wider than its window. None when nothing scrolls sideways.
inline QStringList sidewaysScrolling(QWidget* page)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QWidget* window = page->window();
    QStringList found;
    if (page->width() > window->width())
        found << QStringLiteral("the page, %1 wide in a window of %2").arg(page->width()).arg(window->width());
    for (auto* scroll : page->findChildren<QScrollArea*>()) {
        if (!scroll->isVisible() || !scroll->widget() || scroll->widget()->width() <= scroll->viewport()->width()) continue;
        QWidget* viewport = scroll->viewport();
        if (scroll->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            found << QStringLiteral("%1 %2: content %3 wide in %4")
                     .arg(QString::fromLatin1(scroll->metaObject()->className()), scroll->objectName())
                     .arg(scroll->widget()->width())
                     .arg(viewport->width());
        const int right = viewport->mapTo(window, QPoint(viewport->width(), 0)).x();
        for (auto* widget : scroll->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            const int least = std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
            if (least <= right - widget->mapTo(window, QPoint()).x()) continue;
            found << QStringLiteral("%1 %2 at %3, at least %4").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                                  widget->objectName(), spanInWindow(widget))
                         .arg(least);
        }
    }
    return found;
}

// Clicks `button` (found under `name`) as a user can: it must be there, enabled, and the first
// thing under the pointer (not covered by a toast or anything else).
inline void clickAsUser(QAbstractButton* button, const QString& name)
{
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    // A page just pushed shows at the next turn of the loop: the user sees it first.
    QPointer<QAbstractButton> shown(button);
    spinUntil([&] { return !shown || shown->isVisible(); });
    ASSERT_TRUE(shown && shown->isVisible()) << name.toStdString() << " is not on screen";
    // The loading veil of a running story takes every click: the user waits for it to lift (and
    // for nothing else: a toast over the button is no veil).
    const auto veiled = [&] {
        const QWidget* over = shown ? widgetUnderPointerAt(shown) : nullptr;
        return over && over->objectName() == QLatin1String("loadingOverlay");
    };
    spinUntil([&] { return !veiled(); }, 60s);
    ASSERT_TRUE(shown) << name.toStdString() << " went while the veil was up";
    QWidget* under = widgetUnderPointerAt(button);
    const QPoint at = button->mapTo(button->window(), button->rect().center());
    ASSERT_TRUE(under == button || button->isAncestorOf(under))
        << name.toStdString() << " at " << at.x() << "," << at.y() << " of a window of " << button->window()->width() << "x"
        << button->window()->height() << " is covered by " << (under ? under->metaObject()->className() : "nothing") << " "
        << (under ? under->objectName().toStdString() : std::string());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Enter, as a user presses it in `dialog`: to what holds the focus there.
inline void pressEnterIn(QWidget* dialog)
{
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
}

// Types `text` over what `field` holds, key by key, as a user selecting it all first.
inline void typeOver(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

}  // namespace tessaly::testing
