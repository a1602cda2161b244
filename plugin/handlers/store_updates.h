#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/channel_value.h"
#include "host/method_result.h"
#include "plugin/winapi/store_context.h"

// The application store's channel methods. Both take the reply, continue on the platform thread
// through its dispatcher queue (at once when there is none), wait for the store without blocking
// and answer on the platform thread.
namespace tessaly::plugin {

// -> {"status": "SUCCESS", "hasUpdatesAvailable": bool} or
//    {"status": "ERROR", "errorCode": "0x...", "errorMessage": text}.
void HasUpdatesAvailableOnStore(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// -> {"status": "COMPLETED" | "CANCELED" | "OTHER_ERROR" | "ERROR_LOW_BATTERY" |
//    "ERROR_WIFI_RECOMMENDED" | "ERROR_WIFI_REQUIRED" | "UNKNOWN_STATUS" | "NO_UPDATE_AVAILABLE"} or
//    {"status": "FAILED", "errorCode": "0x...", "errorMessage": text}. Calls "storeUpdateProgress"
// on the app while it installs, and asks for a restart after answering "COMPLETED".
void InstallStoreUpdate(const ChannelValue& arguments, const std::shared_ptr<MethodResult>& result);

// A progress report of the store (any thread): its TotalDownloadProgress goes to the app through
// the platform thread's queue, or nowhere when there is no queue.
void PostStoreUpdateProgress(const winapi::StorePackageUpdateStatus& status);
// On the platform thread: "storeUpdateProgress" with the bare double, no reply expected.
void SendStoreUpdateProgress(double progress);

// "0x" and the code in uppercase hexadecimal without leading zeros.
std::string FormatHresultCode(std::int32_t code);

}  // namespace tessaly::plugin
