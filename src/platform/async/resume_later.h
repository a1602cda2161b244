#pragma once

#include <coroutine>

#include <QCoreApplication>
#include <QMetaObject>

namespace tessaly {

// Resumes the coroutine from the event loop rather than inside the caller's stack, which may be a
// releaser or an owner on its way out.
inline void resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace tessaly
