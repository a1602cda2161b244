/*
 * Decodes the vault's read reply and prints read and delete outcomes through one shared helper, so
 * both texts keep the same form.
 */
#include "platform/native/keychain_results.h"

#include "platform/native/reply_map.h"

namespace tessaly {
namespace {

std::string successText(bool success, const std::optional<std::string>& error)
{
    return std::string("{success: ") + (success ? "true" : "false") + ", error: " + error.value_or("null") + " }";
}

}  // namespace

KeychainGetResult KeychainGetResult::fromMap(const ChannelMap* map)
{
    if (!map) return {};
    const ReplyMap reply(*map, "KeychainGetResult");
    // Filled by position, in the order error, success, itemValue; KeychainDeleteResult declares
    // success first, so the two initialisers are not interchangeable.
    return {reply.optionalText("error"), reply.optionalBool("success").value_or(false), reply.optionalText("itemValue")};
}

std::string KeychainGetResult::toString() const
{
    return successText(success, error);
}

std::string KeychainDeleteResult::toString() const
{
    return successText(success, error);
}

}  // namespace tessaly
