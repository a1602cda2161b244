#pragma once

// Class-wide state of BrowserExtensionConfigStories, shared by its two source files.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "browser/browser_app.h"
#include "browser/pairing/browser_extension_config_stories.h"
#include "browser/server/bridge_clock.h"
#include "state/engine/listenable.h"

#include <qcorotask.h>

namespace tessaly::config_stories {

// The secure set-up in progress.
struct SecureSetup {
    std::optional<BrowserApp> browser;
    std::optional<std::string> sessionId;
    std::optional<std::string> code;
    std::optional<std::string> channelKey;  // base64
    std::optional<std::string> extensionPublicKey;
    // Set by the first pairing step 1: a second one ends the set-up.
    bool secretRequested = false;
    std::unique_ptr<BridgeTimer> timer;
    std::optional<BridgeClock::TimePoint> deadline;
    // Bumped by each init and reset, so that work started under an earlier set-up drops its result.
    std::uint64_t generation = 0;
    BrowserExtensionConfigStories::Callback onError;
    BrowserExtensionConfigStories::Callback onDone;

    // Forgets the secrets and the timer (the callbacks stay for the page).
    void forget();
};

struct State {
    SecureSetup setup;
    // Sessions authorised by the quick set-up or restored from the cache: safe mode drops them.
    std::set<std::string> quickSessionIds;
    BrowserExtensionConfigStories::ProApiOfVault proApiOfVault;
    Subscription safeModeWatch;
    bool safeModeApplied = false;
    // The one pending retry of the port publication.
    std::optional<ListenerId> connectivityRetry;
};

State& state();

// The shared server; none raises StateError.
std::shared_ptr<SocketServer> server();

// Removes the session from the browser map, the unknown list, the open sessions and the quick set.
void forgetSessionEverywhere(const std::string& sessionId);

// Runs work that nobody waits for; its failure is reported with the context.
QCoro::Task<> runReported(QCoro::Task<> work, std::string context);

// Follows the preferences: each time safe mode applies, quick sessions are dropped.
void watchSafeMode();

}  // namespace tessaly::config_stories
