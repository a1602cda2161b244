#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <qcorotask.h>

namespace tessaly {

// What the support form sends.
struct ContactSupportStoryRequest {
    std::string emailAddress;
    std::string message;
    std::string subject;
    std::function<void()> onFailure;
    std::function<void()> onSuccess;
    // The vault the request is about, if any.
    std::optional<std::int64_t> vaultIndex;
};

// Sends the user's request to the product's support with this device's description and the
// most recent local logs (at most 6 MiB). A professional vault adds its organisation's name and
// server; an unlocked personal vault its synchronisation identifier. Any failure calls
// onFailure and is not reported; the loader is hidden in every case. Logs its name only.
QCoro::Task<> storySendContactSupport(ContactSupportStoryRequest request);

}  // namespace tessaly
