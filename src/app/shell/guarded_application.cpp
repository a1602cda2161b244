#include "app/shell/guarded_application.h"

#include "app/shell/startup.h"
#include "platform/errors/stack_trace.h"

namespace tessaly {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Reported without waiting; the event counts as not handled.
        AppInitializer::onAppError(std::current_exception(), currentStackTrace(), kEventErrorContext);
        return false;
    }
}

}  // namespace tessaly
