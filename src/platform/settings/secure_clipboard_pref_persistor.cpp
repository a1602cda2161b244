/*
 * Stores one flag per vault for the secure clipboard, which counts as on until false is stored.
 */
#include "platform/settings/secure_clipboard_pref_persistor.h"

#include "platform/settings/settings_values.h"
#include "platform/settings/simple_storage.h"

namespace tessaly {
namespace {

std::string secureClipboardPrefKey(std::int64_t index)
{
    return SimpleStorage::buildKeyForVault(index, "SHOULD_USE_SECURE_CLIPBOARD");
}

}  // namespace

QCoro::Task<> SecureClipboardPrefPersistor::toggleSecureClipboard(std::int64_t index,
                                                                  bool activated)
{
    // Stores the given state rather than inverting the current one, so repeating a call changes
    // nothing.
    return settings_values::setFlag(secureClipboardPrefKey(index), activated);
}

QCoro::Task<bool> SecureClipboardPrefPersistor::isSecureClipboardActivated(std::int64_t index)
{
    // The fallback is true, so removing the key turns the setting back on.
    return settings_values::getFlag(secureClipboardPrefKey(index), true);
}

}  // namespace tessaly
