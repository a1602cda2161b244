#pragma once

#include <QApplication>

namespace tessaly {

// The app's QApplication: a failure thrown by an event handler (painting, input, timers, queued
// calls) is reported with the context "GuardedApplication.notify" and the app keeps running,
// instead of the event loop ending the process.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static constexpr const char* kEventErrorContext = "GuardedApplication.notify";
};

}  // namespace tessaly
