#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "host/app_messenger.h"
#include "host/engine_host_api.h"

namespace tessaly {

class PlatformThread;

// Our stand-in for the toolkit's engine host: it runs the platform thread, carries binary
// messages between the app (GUI thread) and native handlers (platform thread), and gives
// plug-ins a registrar with the C function table of engine_host_api.h.
//
// Create and destroy it on the GUI thread. Destruction destroys the plug-in objects on the
// platform thread, refuses further messages and stops the thread; app calls still waiting for a
// reply then never complete.
class EngineHost final : public AppMessenger {
public:
    EngineHost();
    ~EngineHost() override;
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    void send(const std::string& channel, Bytes message, ReplyCallback onReply) override;
    void setMessageHandler(const std::string& channel, MessageHandler handler) override;

    // Calls a plug-in's registration export with a registrar of its own, on the platform thread,
    // and returns when it has finished.
    void registerPlugin(TessalyPluginRegisterFunction registerFunction);

    // The native window the plug-ins may attach dialogs to (0: none).
    void setNativeWindow(std::uintptr_t windowId);

    const TessalyEngineHostApi* api() const;
    // The native side's messenger, for channels the host answers itself (borrowed reference).
    TessalyMessengerRef messenger() const { return m_messenger; }
    PlatformThread& platformThread() { return *m_platformThread; }

    // Used by the C function table: hands a message from the native side to the app's handler.
    void deliverToApp(std::string channel, Bytes message, ReplyCallback reply);

    struct Registrar;

private:

    QObject m_appContext;
    std::unique_ptr<PlatformThread> m_platformThread;
    TessalyMessengerRef m_messenger;
    std::vector<std::unique_ptr<Registrar>> m_registrars;
    std::map<std::string, MessageHandler> m_appHandlers;
};

}  // namespace tessaly
