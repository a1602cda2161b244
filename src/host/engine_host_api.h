/* The engine host's C interface, as a native plug-in library sees it.
 *
 * The host hands a plug-in its registrar when it calls the plug-in's registration export. The
 * registrar carries the host's function table, so a plug-in reaches the host without linking
 * against the executable that loaded it.
 *
 * Threads: incoming messages are delivered on the host's platform thread, one at a time. Every
 * function of the table may be called from any thread. A reply to an incoming message may be sent
 * later and from another thread; such a sender takes the messenger's lock and checks that the
 * messenger is still available before it answers.
 */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TessalyMessenger* TessalyMessengerRef;
typedef struct TessalyView* TessalyViewRef;
typedef struct TessalyDispatcherQueue* TessalyDispatcherQueueRef;
/* Identifies one incoming message until its response is sent; the host never dereferences it. */
typedef struct TessalyMessageResponseHandle TessalyMessageResponseHandle;
typedef struct TessalyPluginRegistrar TessalyPluginRegistrar;
typedef TessalyPluginRegistrar* TessalyPluginRegistrarRef;

typedef struct {
    size_t struct_size;
    const char* channel;
    const uint8_t* message;
    size_t message_size;
    const TessalyMessageResponseHandle* response_handle;
} TessalyPlatformMessage;

/* An incoming message for a channel. The message and its bytes are valid during the call only;
 * the handle stays valid until a response is sent with it (exactly once). */
typedef void (*TessalyMessageCallback)(TessalyMessengerRef messenger, const TessalyPlatformMessage* message,
                                       void* user_data);
/* The app's reply to an outgoing message, on the platform thread. Empty data: no handler. */
typedef void (*TessalyBinaryReply)(const uint8_t* data, size_t data_size, void* user_data);
typedef void (*TessalyRegistrarDestructionHandler)(TessalyPluginRegistrarRef registrar);
typedef void (*TessalyDispatcherCallback)(void* user_data);
/* Writes a response into the buffer the host made for it, filling all data_size bytes. */
typedef void (*TessalyResponseWriter)(uint8_t* data, size_t data_size, void* user_data);

typedef struct TessalyEngineHostApi {
    size_t struct_size;

    /* Messages to the app. False when the engine is gone. */
    bool (*messenger_send)(TessalyMessengerRef messenger, const char* channel, const uint8_t* message,
                           size_t message_size);
    bool (*messenger_send_with_reply)(TessalyMessengerRef messenger, const char* channel, const uint8_t* message,
                                      size_t message_size, TessalyBinaryReply reply, void* user_data);
    /* Answers an incoming message; a handle already answered, or an engine gone, is ignored. */
    void (*messenger_send_response)(TessalyMessengerRef messenger, const TessalyMessageResponseHandle* handle,
                                    const uint8_t* data, size_t data_size);
    /* Installs the callback of a channel; a null callback removes it. */
    void (*messenger_set_callback)(TessalyMessengerRef messenger, const char* channel,
                                   TessalyMessageCallback callback, void* user_data);
    /* The lock is recursive; the messenger's own functions take it too. */
    TessalyMessengerRef (*messenger_lock)(TessalyMessengerRef messenger);
    void (*messenger_unlock)(TessalyMessengerRef messenger);
    /* False once the engine has shut down; ask under the lock. */
    bool (*messenger_is_available)(TessalyMessengerRef messenger);
    /* A messenger stays allocated while a reference is held, also after the engine shut down. */
    TessalyMessengerRef (*messenger_add_ref)(TessalyMessengerRef messenger);
    void (*messenger_release)(TessalyMessengerRef messenger);

    TessalyMessengerRef (*registrar_get_messenger)(TessalyPluginRegistrarRef registrar);
    /* The view the engine renders into, or null when it has none. */
    TessalyViewRef (*registrar_get_view)(TessalyPluginRegistrarRef registrar);
    /* Called on the platform thread when the engine shuts down, before the registrar is freed. */
    void (*registrar_set_destruction_handler)(TessalyPluginRegistrarRef registrar,
                                              TessalyRegistrarDestructionHandler handler);

    /* The native window identifier of a view, or 0. */
    uintptr_t (*view_get_native_window)(TessalyViewRef view);

    /* The work queue of the calling thread with a reference added, or null when the thread has
     * none (only the platform thread has one). */
    TessalyDispatcherQueueRef (*dispatcher_queue_get_for_current_thread)(void);
    /* Runs the callback later on the queue's thread. False when the thread has stopped: the
     * callback will not run and user_data stays the caller's. */
    bool (*dispatcher_queue_try_enqueue)(TessalyDispatcherQueueRef queue, TessalyDispatcherCallback callback,
                                         void* user_data);
    void (*dispatcher_queue_release)(TessalyDispatcherQueueRef queue);

    /* Frees the bytes of the incoming message whose callback is running, once the callback has
     * read them: a message that carries tens of megabytes need not stay beside what was read
     * from it while the call is handled. From that callback only; the message's bytes are not
     * read again after. Hosts whose struct_size ends before this field do not have it. */
    void (*messenger_release_message)(TessalyMessengerRef messenger, const TessalyPlatformMessage* message);

    /* Answers an incoming message as messenger_send_response does, with data_size bytes that the
     * writer puts straight into the host's own buffer, before this returns: a response of tens of
     * megabytes is not copied on its way. The writer is not called for a handle already answered
     * or an engine gone. Hosts whose struct_size ends before this field do not have it. */
    void (*messenger_send_response_written)(TessalyMessengerRef messenger, const TessalyMessageResponseHandle* handle,
                                            size_t data_size, TessalyResponseWriter writer, void* user_data);
} TessalyEngineHostApi;

struct TessalyPluginRegistrar {
    const TessalyEngineHostApi* api;
    void* host_data;
};

/* The registration export of a plug-in library. */
typedef void (*TessalyPluginRegisterFunction)(TessalyPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
