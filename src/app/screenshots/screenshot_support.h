#pragma once

#include <functional>

#include <QImage>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QDialog;
class QWidget;

namespace tessaly::screenshots {

// A few turns of the event loop: queued rebuilds and layouts run.
void settle();

bool saveShot(const QImage& image, const QString& file);

// Saves one shot under the folder, its name followed by the language and the width's name, after
// checking what it shows: what a user could not read or reach in the window and the dialogs open
// over it (layout_audit.h) is noted under the shot's name.
using Shot = std::function<bool(const QString& name, const QImage& image)>;

// Runs render once for each language and width, stopping at the first that returns false.
bool forEachLanguageAndWidth(const QString& outputFolder, const std::function<bool(const Shot&, int width)>& render);

// Checks the narrow window alone, in both languages, and writes no picture.
void checkNarrowWindowOnly();
bool checksOnly();
// What the checks of the shots found so far, each line starting with the shot's name.
QStringList layoutProblemsFound();

// The window as drawn at that width, narrowed first as a user drags it: a page that was wider a
// moment ago (full tab labels, a wider page) let it go only as its layouts caught up. A page that
// keeps the window wider is noted for the next shot.
QImage grabAtWidth(QWidget& window, int width);

// The open dialog drawn centred over its window, the window dimmed as the desktop would. A dialog
// wider than its window is noted for the next shot.
QImage withDialog(QWidget& window, QDialog* dialog);
// The dialog shown last, after the event loop had a few turns to show it; null when none.
QDialog* openedDialog();
void closeDialogs();

// Pops up the button's menu below it, where the toolkit opens a button's menu (without the wait
// of its own loop); false when the button has none.
bool openMenuOf(QAbstractButton* button);

// The menus popped up over the window, drawn where they stand; they are closed after, what they
// cut or where they pass the window's edges noted for the next shot.
QImage withMenus(QWidget& window);

}  // namespace tessaly::screenshots
