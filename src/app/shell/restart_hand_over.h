#pragma once

#include <QByteArray>
#include <QStringList>

class QWidget;

namespace tessaly {

// What a run that ends for a restart hands to the run that replaces it, in the new run's program
// arguments (nothing in it is secret): the window's place, size and maximised state, and whether
// the lock closed something the user had open.
struct RestartHandOver {
    QByteArray windowGeometry;
    bool lockClosedOpenWork = false;

    friend bool operator==(const RestartHandOver&, const RestartHandOver&) = default;
};

// The window as it stands, shown or not.
RestartHandOver handOverOf(const QWidget& window, bool lockClosedOpenWork);

// The arguments that carry it; taken back by takeRestartHandOver.
QStringList restartArguments(const RestartHandOver& handOver);

// The hand-over of the run before, taken out of the arguments before anything else reads them, so
// that a later restart does not carry it twice. Arguments of another form stay.
RestartHandOver takeRestartHandOver(int& argc, char** argv);

// Puts the window, before it is shown, where the run before left it. Nothing without a geometry.
void restoreWindow(QWidget& window, const RestartHandOver& handOver);

}  // namespace tessaly
