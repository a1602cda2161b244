/*
 * Starts an asynchronous consent check and answers with one of four texts. The completion callback
 * turns the outcome into text, then goes back to the calling thread to answer; a check that cannot
 * start is answered at once.
 */
#include "plugin/handlers/device_information.h"
#include "plugin/winapi/async_operation.h"
#include "plugin/winapi/key_credential_manager.h"

namespace tessaly::plugin {
namespace {

using winapi::UserConsentVerifierAvailability;

std::string availabilityText(const winapi::AsyncResult<UserConsentVerifierAvailability>& outcome)
{
    // GetResults is called inside the try because a failed check throws there; it then ends at the
    // same return as DeviceNotPresent.
    try {
        switch (outcome.GetResults()) {
        case UserConsentVerifierAvailability::Available:
        case UserConsentVerifierAvailability::DeviceBusy: return "available_and_enrolled";
        case UserConsentVerifierAvailability::NotConfiguredForUser: return "available_but_not_enrolled";
        case UserConsentVerifierAvailability::DisabledByPolicy: return "disabled_by_policy";
        case UserConsentVerifierAvailability::DeviceNotPresent: break;
        }
    } catch (...) {
        // A failed or cancelled check says nothing is available.
    }
    return "not_available";
}

}  // namespace

void GetBiometryAvailability(const ChannelValue&, const std::shared_ptr<MethodResult>& result)
{
    // Taken before the check starts, while still on the calling thread, since this is the thread
    // the callback returns to.
    const winapi::ApartmentContext context;
    const bool started = winapi::StartAsync<UserConsentVerifierAvailability>(
        &winapi::UserConsentVerifier::CheckAvailability,
        [result, context](winapi::AsyncResult<UserConsentVerifierAvailability> outcome) {
            context.Resume([result, text = availabilityText(outcome)] { result->success(text); });
        });
    if (!started) result->success("not_available");
}

}  // namespace tessaly::plugin
