/*
 * Draws windows of the running Qt application into images and gathers the layout problems met on
 * the way. forEachLanguageAndWidth drives it: for each language and width it gives the caller's
 * render function a Shot that writes, or only checks, one picture. The drawing helpers leave their
 * findings in a pending list, which the next Shot empties into the run's list under its own file
 * name. A helper therefore has to run before the Shot its picture belongs to, as it does when
 * called in that Shot's arguments.
 */
#include "screenshot_support.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QPainter>
#include <QWidget>

#include "layout_audit.h"
#include "ui/l10n/language.h"

namespace tessaly::screenshots {

namespace {

bool narrowOnly = false;
// Noted by the helpers that make a shot's picture, until the shot takes them.
QStringList pendingProblems;
// Grows over the whole run, through both languages and widths; nothing here empties it.
QStringList problemsFound;

// The windows and dialogs shown now (menus are checked as they are drawn, tooltips never).
QStringList shownLayoutProblems()
{
    QStringList problems;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || qobject_cast<QMenu*>(widget) || widget->windowType() == Qt::ToolTip) continue;
        problems << layoutProblems(widget);
    }
    return problems;
}

// The least widths that keep the window from being as narrow as asked: the innermost widgets that
// cannot be narrower than `width`.
QStringList tooWide(QWidget& window, int width)
{
    QStringList found;
    // Layouts disregard the size hint of a widget whose policy is Ignored, so only its explicit
    // minimum counts. Otherwise the larger value wins: a minimum of 0 with a hint of 500 gives
    // 500.
    const auto least = [](QWidget* widget) {
        return widget->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored
                   ? widget->minimumWidth()
                   : std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || least(widget) <= width) continue;
        const auto children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A parent is usually wide because of a child, so only the deepest culprit is named. At
        // 420, a 440 button inside a 460 panel reports the button alone.
        if (std::any_of(children.begin(), children.end(), [&](QWidget* child) { return child->isVisible() && least(child) > width; }))
            continue;
        found << QStringLiteral("%1 %2 at least %3 wide")
                     .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                     .arg(least(widget));
    }
    return found;
}

}  // namespace

void checkNarrowWindowOnly()
{
    narrowOnly = true;
}

bool checksOnly()
{
    return narrowOnly;
}

QStringList layoutProblemsFound()
{
    return problemsFound;
}

void settle()
{
    // Handling one event can post another, hence several rounds. processEvents does not wait for
    // timers that are not yet due.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool saveShot(const QImage& image, const QString& file)
{
    if (!image.save(file)) {
        qWarning("Could not write %s", qPrintable(file));
        return false;
    }
    qInfo("%s", qPrintable(file));
    return true;
}

bool forEachLanguageAndWidth(const QString& outputFolder, const std::function<bool(const Shot&, int width)>& render)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
        Language::install(language);
        for (const auto& [size, width] : {std::pair{QStringLiteral("narrow"), 420}, std::pair{QStringLiteral("wide"), 1100}}) {
            if (narrowOnly && width != 420) continue;
            // The shot "trash_content" in French at 420 becomes trash_content_fr_narrow.png.
            const QString suffix = QStringLiteral("%1_%2.png").arg(language, size);
            // Captures this round's locals by reference, so render must not keep the Shot after it
            // returns.
            const Shot shot = [&](const QString& name, const QImage& image) {
                const QString file = QStringLiteral("%1_%2").arg(name, suffix);
                for (const QString& problem : pendingProblems + shownLayoutProblems()) {
                    problemsFound << QStringLiteral("%1: %2").arg(file, problem);
                    qWarning("%s: %s", qPrintable(file), qPrintable(problem));
                }
                pendingProblems.clear();
                if (!narrowOnly) return saveShot(image, QStringLiteral("%1/%2").arg(outputFolder, file));
                std::printf("checked %s\n", qPrintable(file));
                return true;
            };
            if (!render(shot, width)) return false;
        }
    }
    return true;
}

QImage grabAtWidth(QWidget& window, int width)
{
    // What the last step posted (layouts, a page's own measures) is done first.
    settle();
    // A resize stops at the layout's current minimum, which may drop only once events have run, so
    // it is asked for again, ten times at most.
    for (int step = 0; step < 10 && window.width() != width; ++step) {
        window.resize(width, window.height());
        settle();
    }
    if (window.width() != width)
        pendingProblems << QStringLiteral("the window stays %1 wide, not %2: %3")
                               .arg(window.width())
                               .arg(width)
                               .arg(tooWide(window, width).join(QStringLiteral(", ")));
    return window.grab().toImage();
}

QImage withDialog(QWidget& window, QDialog* dialog)
{
    if (dialog->width() > window.width())
        pendingProblems << QStringLiteral("the dialog %1 is %2 wide over a window of %3")
                               .arg(dialog->objectName())
                               .arg(dialog->width())
                               .arg(window.width());
    // A window's grab leaves out other top-level windows, so the dialog is grabbed apart and
    // painted on top.
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
    const QPixmap shot = dialog->grab();
    // A 500 wide dialog over a 420 window starts at -40 and is cut equally on both sides. The
    // height is clamped at 0, so the dialog's top stays in the picture.
    painter.drawPixmap((image.width() - shot.width()) / 2, std::max(0, (image.height() - shot.height()) / 2), shot);
    return image;
}

QDialog* openedDialog()
{
    for (int i = 0; i < 20; ++i) {
        settle();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) return dialog;
        }
    }
    return nullptr;
}

void closeDialogs()
{
    // Closing one dialog can let waiting code open another, which the next round closes. The
    // result 0 is QDialog::Rejected.
    for (int round = 0; round < 3; ++round) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->done(0);
        }
        settle();
    }
}

bool openMenuOf(QAbstractButton* button)
{
    QMenu* menu = nullptr;
    if (auto* tool = qobject_cast<QToolButton*>(button)) menu = tool->menu();
    if (auto* push = qobject_cast<QPushButton*>(button)) menu = push->menu();
    if (!menu) return false;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    settle();
    return true;
}

QImage withMenus(QWidget& window)
{
    settle();
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible()) continue;
        pendingProblems << menuProblems(menu, &window);
        // Menus sit in screen coordinates; mapping them to the window keeps their place, and what
        // lies past its edges falls outside the image.
        painter.drawPixmap(window.mapFromGlobal(menu->geometry().topLeft()), menu->grab());
        menu->close();
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    settle();
    return image;
}

}  // namespace tessaly::screenshots
