#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <qcorotask.h>

#include "model/exceptions/tessaly_exception.h"
#include "model/pro/access_level.h"

namespace tessaly {

// The recipient screen of a professional shared vault: each story works on the current vault,
// drives the loader and the synchronisation indicator, and tells the outcome through callbacks.

struct ProSharedVaultLeaveRequest {
    std::int64_t sharedVaultId = 0;
    std::int64_t myRecipientId = 0;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyProSharedVaultLeave(ProSharedVaultLeaveRequest request);

struct ProSharedVaultAddRecipientsRequest {
    std::int64_t sharedVaultId = 0;
    std::set<std::string> emailAddresses;
    std::function<void()> onError;
    std::function<void(const std::string& emailAddress, const TessalyException& error)> onRecipientError;
    std::function<void(const std::string& emailAddress)> onRecipientAdded;
    // Only when every address was added.
    std::function<void()> onDone;
};
QCoro::Task<> storyProSharedVaultAddRecipients(ProSharedVaultAddRecipientsRequest request);

struct ProSharedVaultExcludeRecipientsRequest {
    std::int64_t sharedVaultId = 0;
    std::vector<std::int64_t> recipientIds;
    std::function<void()> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyProSharedVaultExcludeRecipients(ProSharedVaultExcludeRecipientsRequest request);

struct ProSharedVaultUpdateRecipientsAccessLevelRequest {
    std::int64_t sharedVaultId = 0;
    std::vector<std::int64_t> recipientIds;
    AccessLevel accessLevel = AccessLevel::BlindAccess;
    // The app's own exception (LastOwnerException among them), else null.
    std::function<void(const TessalyException* error)> onError;
    std::function<void()> onSuccess;
};
QCoro::Task<> storyProSharedVaultUpdateRecipientsAccessLevel(ProSharedVaultUpdateRecipientsAccessLevelRequest request);

}  // namespace tessaly
