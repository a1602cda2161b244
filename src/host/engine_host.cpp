/*
 * Connects the app's messenger on the GUI thread with native plug-ins that call through a table of
 * C functions. App messages are queued to the platform thread and given to the channel's callback
 * there, with a response id. Plug-in messages are copied and posted to the app's thread, and their
 * replies return through the platform queue. Both sides share a reference-counted messenger whose
 * mutex guards the host pointer, the native handlers and the pending responses. Shutdown clears
 * the host pointer under that mutex, after which calls on the messenger find no engine.
 */
#include "host/engine_host.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <QMetaObject>
#include <QThread>

#include "host/dispatcher_queue.h"
#include "host/host_log.h"
#include "host/platform_thread.h"

using tessaly::Bytes;
using tessaly::DispatcherQueue;
using tessaly::EngineHost;

// 0 means there is no window. Atomic, because the window is stored and read without the
// messenger's lock.
struct TessalyView {
    std::atomic<std::uintptr_t> nativeWindow{0};
};

// The native side's messenger. Reference-counted so that a plug-in thread that still holds it
// after the engine shut down finds it unavailable instead of freed.
struct TessalyMessenger {
    struct Handler {
        TessalyMessageCallback callback;
        void* userData;
    };

    // The first reference belongs to EngineHost, which gives it up at the end of its destructor.
    std::atomic<int> references{1};
    // Recursive, because a plug-in may hold it through messengerLock and then send or respond,
    // which locks it again on the same thread.
    std::recursive_mutex mutex;
    EngineHost* host = nullptr;  // null once the engine shut down
    std::shared_ptr<DispatcherQueue> platformQueue;
    std::map<std::string, Handler> handlers;
    std::map<std::uintptr_t, tessaly::AppMessenger::ReplyCallback> pendingResponses;
    // Starts at 1 so that an id turned into a handle is not a null pointer.
    std::uintptr_t nextResponseId = 1;
    TessalyView view;
    // The message whose callback runs on the platform thread, and its bytes (platform thread only).
    const TessalyPlatformMessage* delivering = nullptr;
    Bytes* deliveringBytes = nullptr;
};

// Heap-allocated C handle around a shared queue; the plug-in owns it until dispatcherQueueRelease.
struct TessalyDispatcherQueue {
    std::shared_ptr<DispatcherQueue> queue;
};

// c.host_data points back at this object, so it must keep its address: it is held by unique_ptr
// and not moved.
struct EngineHost::Registrar {
    TessalyPluginRegistrar c;
    TessalyMessengerRef messenger;
    TessalyRegistrarDestructionHandler destructionHandler = nullptr;
};

namespace {

Bytes copyBytes(const std::uint8_t* data, std::size_t size)
{
    return size > 0 ? Bytes(data, data + size) : Bytes();
}

// The handle is the id in pointer form and is not to be dereferenced. A late or repeated response
// is therefore a failed map lookup instead of an access to freed memory.
const TessalyMessageResponseHandle* handleFromId(std::uintptr_t id)
{
    return reinterpret_cast<const TessalyMessageResponseHandle*>(id);
}

std::uintptr_t idFromHandle(const TessalyMessageResponseHandle* handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

EngineHost::Registrar* registrarData(TessalyPluginRegistrarRef registrar)
{
    return static_cast<EngineHost::Registrar*>(registrar->host_data);
}

bool sendToApp(TessalyMessengerRef messenger, const char* channel, const std::uint8_t* message, std::size_t size,
               TessalyBinaryReply reply, void* userData)
{
    // Held until the message is posted, so the host cannot go away between the check and
    // deliverToApp.
    std::lock_guard lock(messenger->mutex);
    if (!messenger->host || !channel) return false;
    std::shared_ptr<DispatcherQueue> queue = messenger->platformQueue;
    // The bytes are copied because the caller's buffer need only last for this call. The callback
    // holds its own share of the queue, so a late answer does not depend on the messenger. True
    // means the message was posted, not that it was answered.
    messenger->host->deliverToApp(channel, copyBytes(message, size), [queue, reply, userData](Bytes answer) {
        if (!reply) return;
        // Moves the answer from the app's thread to the platform thread. A queue that was shut
        // down refuses it, and reply is then not called.
        queue->tryEnqueue([reply, userData, answer = std::move(answer)] {
            // The data belongs to this task, so the plug-in may read it only during the call.
            reply(answer.empty() ? nullptr : answer.data(), answer.size(), userData);
        });
    });
    return true;
}

bool messengerSend(TessalyMessengerRef messenger, const char* channel, const std::uint8_t* message, std::size_t size)
{
    return sendToApp(messenger, channel, message, size, nullptr, nullptr);
}

bool messengerSendWithReply(TessalyMessengerRef messenger, const char* channel, const std::uint8_t* message,
                            std::size_t size, TessalyBinaryReply reply, void* userData)
{
    return sendToApp(messenger, channel, message, size, reply, userData);
}

// Under the messenger's lock: whoever waits for the response, taken off the pending ones; none
// when the engine is gone or the message was already answered.
tessaly::AppMessenger::ReplyCallback takePendingResponse(TessalyMessengerRef messenger,
                                                         const TessalyMessageResponseHandle* handle)
{
    if (!messenger->host) return {};
    const auto it = messenger->pendingResponses.find(idFromHandle(handle));
    if (it == messenger->pendingResponses.end()) {
        qCWarning(tessaly::lcHost) << "Ignored a response to a message that was already answered";
        return {};
    }
    // Taken out before the erase, which destroys the stored callback; a second response with this
    // handle then finds nothing.
    auto deliver = std::move(it->second);
    messenger->pendingResponses.erase(it);
    return deliver;
}

void messengerSendResponse(TessalyMessengerRef messenger, const TessalyMessageResponseHandle* handle,
                           const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(messenger->mutex);
    // Delivered with the lock still held: the callback posts to the host's context, which the
    // destructor cannot tear down until it gets this lock.
    if (auto deliver = takePendingResponse(messenger, handle)) deliver(copyBytes(data, size));
}

// The plug-in fills the final buffer itself, which saves the copy made by messengerSendResponse.
// The writer runs under the lock, and not at all if nobody waits for the response.
void messengerSendResponseWritten(TessalyMessengerRef messenger, const TessalyMessageResponseHandle* handle,
                                  std::size_t size, TessalyResponseWriter writer, void* userData)
{
    std::lock_guard lock(messenger->mutex);
    auto deliver = takePendingResponse(messenger, handle);
    if (!deliver) return;
    Bytes response(size);
    if (size > 0 && writer) writer(response.data(), size, userData);
    deliver(std::move(response));
}

// A null callback removes the channel's handler. Messages already being delivered use their own
// copy of the old one.
void messengerSetCallback(TessalyMessengerRef messenger, const char* channel, TessalyMessageCallback callback,
                          void* userData)
{
    if (!channel) return;
    std::lock_guard lock(messenger->mutex);
    if (callback)
        messenger->handlers[channel] = {callback, userData};
    else
        messenger->handlers.erase(channel);
}

// While a plug-in holds this, the engine cannot finish shutting down, so an availability check and
// the sends after it act as one step. messengerUnlock must follow on the same thread.
TessalyMessengerRef messengerLock(TessalyMessengerRef messenger)
{
    messenger->mutex.lock();
    return messenger;
}

void messengerUnlock(TessalyMessengerRef messenger)
{
    messenger->mutex.unlock();
}

// The answer can be outdated on return unless the caller holds messengerLock.
bool messengerIsAvailable(TessalyMessengerRef messenger)
{
    std::lock_guard lock(messenger->mutex);
    return messenger->host != nullptr;
}

TessalyMessengerRef messengerAddRef(TessalyMessengerRef messenger)
{
    // Relaxed is enough, since the caller already owns a reference that keeps the object alive.
    messenger->references.fetch_add(1, std::memory_order_relaxed);
    return messenger;
}

void messengerRelease(TessalyMessengerRef messenger)
{
    // Acquire-release makes what other threads did before dropping their references visible to the
    // one that deletes.
    if (messenger->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete messenger;
}

TessalyMessengerRef registrarGetMessenger(TessalyPluginRegistrarRef registrar)
{
    return registrarData(registrar)->messenger;
}

// Null while no window is set. The view is part of the messenger and lives exactly as long.
TessalyViewRef registrarGetView(TessalyPluginRegistrarRef registrar)
{
    TessalyView& view = registrarData(registrar)->messenger->view;
    return view.nativeWindow.load() != 0 ? &view : nullptr;
}

void registrarSetDestructionHandler(TessalyPluginRegistrarRef registrar, TessalyRegistrarDestructionHandler handler)
{
    registrarData(registrar)->destructionHandler = handler;
}

std::uintptr_t viewGetNativeWindow(TessalyViewRef view)
{
    return view ? view->nativeWindow.load() : 0;
}

// Each call allocates a new handle, to be released separately; null on a thread without a queue.
TessalyDispatcherQueueRef dispatcherQueueGetForCurrentThread()
{
    std::shared_ptr<DispatcherQueue> queue = DispatcherQueue::forCurrentThread();
    return queue ? new TessalyDispatcherQueue{std::move(queue)} : nullptr;
}

bool dispatcherQueueTryEnqueue(TessalyDispatcherQueueRef queue, TessalyDispatcherCallback callback, void* userData)
{
    if (!queue || !callback) return false;
    return queue->queue->tryEnqueue([callback, userData] { callback(userData); });
}

void dispatcherQueueRelease(TessalyDispatcherQueueRef queue)
{
    delete queue;
}

// Lets a callback free a large message before it returns. The message's data pointer is invalid
// afterwards.
void messengerReleaseMessage(TessalyMessengerRef messenger, const TessalyPlatformMessage* message)
{
    if (!message || message != messenger->delivering) {
        qCWarning(tessaly::lcHost) << "Ignored the release of a message that is not being delivered";
        return;
    }
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    Bytes().swap(*messenger->deliveringBytes);
}

// Filled by position, so the order must match the members of TessalyEngineHostApi; the first is
// the size of the table in bytes.
const TessalyEngineHostApi kApi = {
    sizeof(TessalyEngineHostApi),
    messengerSend,
    messengerSendWithReply,
    messengerSendResponse,
    messengerSetCallback,
    messengerLock,
    messengerUnlock,
    messengerIsAvailable,
    messengerAddRef,
    messengerRelease,
    registrarGetMessenger,
    registrarGetView,
    registrarSetDestructionHandler,
    viewGetNativeWindow,
    dispatcherQueueGetForCurrentThread,
    dispatcherQueueTryEnqueue,
    dispatcherQueueRelease,
    messengerReleaseMessage,
    messengerSendResponseWritten,
};

// Runs on the platform thread: hands an app message to the native callback of its channel, which
// may free the message once it has read it.
void dispatchToNative(TessalyMessengerRef messenger, const std::string& channel, Bytes& message,
                      tessaly::AppMessenger::ReplyCallback reply)
{
    TessalyMessenger::Handler handler;
    std::uintptr_t id;
    {
        // The lock covers lookup and registration but not the callback, so a slow plug-in does not
        // hold up other threads.
        std::lock_guard lock(messenger->mutex);
        if (!messenger->host) return;
        const auto it = messenger->handlers.find(channel);
        if (it == messenger->handlers.end()) {
            // No handler on the channel: the app gets empty bytes, posted under the lock as send()
            // requires of its reply.
            reply({});
            return;
        }
        handler = it->second;
        id = messenger->nextResponseId++;
        // Registered before the callback runs, because the plug-in may respond from inside it.
        messenger->pendingResponses.emplace(id, std::move(reply));
    }
    // Lives on this stack frame, so the plug-in may use it only during the callback. The response
    // handle is a plain id and stays usable later.
    const TessalyPlatformMessage platformMessage{sizeof(TessalyPlatformMessage), channel.c_str(),
                                                 message.empty() ? nullptr : message.data(), message.size(),
                                                 handleFromId(id)};
    // The previous pair is restored afterwards, so a delivery nested inside a callback leaves the
    // outer message releasable.
    const TessalyPlatformMessage* outerMessage = std::exchange(messenger->delivering, &platformMessage);
    Bytes* outerBytes = std::exchange(messenger->deliveringBytes, &message);
    handler.callback(messenger, &platformMessage, handler.userData);
    messenger->delivering = outerMessage;
    messenger->deliveringBytes = outerBytes;
}

}  // namespace

namespace tessaly {

EngineHost::EngineHost() : m_platformThread(std::make_unique<PlatformThread>()), m_messenger(new TessalyMessenger)
{
    m_messenger->host = this;
    m_messenger->platformQueue = m_platformThread->dispatcherQueue();
}

// The order matters. Destruction handlers run first, on the platform thread, while the messenger
// still works. Then the host is cut off under the lock, which waits for any thread inside a call
// that holds it. The thread stops after the lock is released, so a running task that needs the
// lock can still get it. The messenger itself lives on while plug-ins hold references.
EngineHost::~EngineHost()
{
    m_platformThread->runAndWait([this] {
        for (const auto& registrar : m_registrars)
            if (registrar->destructionHandler) registrar->destructionHandler(&registrar->c);
    });
    {
        std::lock_guard lock(m_messenger->mutex);
        m_messenger->host = nullptr;
        m_messenger->handlers.clear();
        m_messenger->pendingResponses.clear();
    }
    m_platformThread->stop();
    messengerRelease(m_messenger);
}

void EngineHost::send(const std::string& channel, Bytes message, ReplyCallback onReply)
{
    Q_ASSERT(QThread::currentThread() == m_appContext.thread());
    // Brings the reply from whichever thread responds back to the app's thread, always through the
    // event loop, so onReply does not run inside send().
    auto replyOnApp = [this, onReply = std::move(onReply)](Bytes reply) {
        // Posted under the messenger's lock, so the host and its context are still alive here.
        QMetaObject::invokeMethod(
            &m_appContext,
            [onReply, reply = std::move(reply)]() mutable {
                if (onReply) onReply(std::move(reply));
            },
            Qt::QueuedConnection);
    };
    // The queued task needs its own reference, as it may run after the host has dropped its own.
    // It is released after the delivery, or below when the queue refuses the task.
    TessalyMessengerRef messenger = messengerAddRef(m_messenger);
    const bool queued = m_platformThread->dispatcherQueue()->tryEnqueue(
        [messenger, channel, message = std::move(message), replyOnApp = std::move(replyOnApp)]() mutable {
            dispatchToNative(messenger, channel, message, std::move(replyOnApp));
            messengerRelease(messenger);
        });
    if (!queued) messengerRelease(messenger);
}

// m_appHandlers has no lock: it is changed here and read in the task that deliverToApp posts, both
// on the app's thread.
void EngineHost::setMessageHandler(const std::string& channel, MessageHandler handler)
{
    Q_ASSERT(QThread::currentThread() == m_appContext.thread());
    if (handler)
        m_appHandlers[channel] = std::move(handler);
    else
        m_appHandlers.erase(channel);
}

// Only posts, so it may be called from any thread; the app's handler later runs without the
// messenger's lock.
void EngineHost::deliverToApp(std::string channel, Bytes message, ReplyCallback reply)
{
    QMetaObject::invokeMethod(
        &m_appContext,
        [this, channel = std::move(channel), message = std::move(message), reply = std::move(reply)]() mutable {
            // The app's handler may answer late or, by mistake, twice: only the first answer goes.
            auto once = std::make_shared<std::atomic<bool>>(false);
            // A std::function can be copied, so the flag is shared: whichever copy answers first
            // wins.
            ReplyCallback replyOnce = [once, reply = std::move(reply)](Bytes answer) {
                if (!once->exchange(true)) reply(std::move(answer));
            };
            const auto it = m_appHandlers.find(channel);
            if (it == m_appHandlers.end()) {
                replyOnce({});
                return;
            }
            // Copied so that the handler may replace or remove itself while it runs.
            MessageHandler handler = it->second;
            handler(std::move(message), std::move(replyOnce));
        },
        Qt::QueuedConnection);
}

void EngineHost::registerPlugin(TessalyPluginRegisterFunction registerFunction)
{
    auto registrar = std::make_unique<Registrar>();
    registrar->c.api = &kApi;
    registrar->c.host_data = registrar.get();
    registrar->messenger = m_messenger;
    // Taken before the move; moving the unique_ptr leaves the object where it is, so the reference
    // stays valid.
    TessalyPluginRegistrarRef ref = &registrar->c;
    m_registrars.push_back(std::move(registrar));
    // Waits for the plug-in, so the channel handlers it sets while registering are in place when
    // this returns.
    m_platformThread->runAndWait([registerFunction, ref] { registerFunction(ref); });
}

// Storing 0 makes registrarGetView return null again.
void EngineHost::setNativeWindow(std::uintptr_t windowId)
{
    m_messenger->view.nativeWindow.store(windowId);
}

const TessalyEngineHostApi* EngineHost::api() const
{
    return &kApi;
}

}  // namespace tessaly
