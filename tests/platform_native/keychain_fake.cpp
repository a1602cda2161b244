/*
 * Plays the native key store with plain text markers in place of cryptography, so that a test can
 * read a stored file and see which path wrote it. The handlers build their replies from the call's
 * arguments and keep no state between calls. The vault reply and the check in decryptStringWithKey
 * share one key constant, so a legacy text opens only if the caller passes on the key it got from
 * the vault.
 */
#include "keychain_fake.h"

#include "core/base64.h"

namespace tessaly::testing {
namespace {

// 64 bytes are the 512 bits that the argument name key512Base64 speaks of.
const Bytes kLegacyKey(64, 0x5A);

// Precondition: arguments is a map that holds key as a text.
std::string textArgument(const ChannelValue& arguments, const char* key)
{
    return arguments.get<ChannelMap>().find(key)->get<std::string>();
}

}  // namespace

void scriptKeyStore(FakeNativeChannel& plugin)
{
    plugin.on("tpmBiometricEncryptValue", [](const ChannelValue& arguments, PluginMethodChannel&) {
        return MethodReply(MethodSuccess{ChannelMap{{"error", ChannelValue()},
                                                    {"success", true},
                                                    {"encryptedValue", "SEALED:" + textArgument(arguments, "plaintext")}}});
    });
    plugin.on("tpmBiometricDecryptValue", [](const ChannelValue& arguments, PluginMethodChannel&) {
        const std::string sealed = textArgument(arguments, "encryptedBlob");
        if (!sealed.starts_with("SEALED:"))
            return MethodReply(MethodSuccess{ChannelMap{
                {"error", "NTE_BAD_DATA"}, {"success", false}, {"status", "unknown"}, {"value", ChannelValue()}}});
        // substr(7) cuts off the seven characters of "SEALED:", so "SEALED:pw" gives "pw".
        return MethodReply(MethodSuccess{ChannelMap{
            {"error", ChannelValue()}, {"success", true}, {"status", "ok"}, {"value", sealed.substr(7)}}});
    });
    plugin.answer("getDeprecatedValueFromPasswordVault",
                  ChannelMap{{"error", ChannelValue()}, {"success", true}, {"itemValue", base64Encode(kLegacyKey)}});
    plugin.answer("deleteDeprecatedPasswordVaultItem", ChannelMap{{"error", ChannelValue()}, {"success", true}});
    plugin.on("decryptStringWithKey", [](const ChannelValue& arguments, PluginMethodChannel&) {
        const std::string text = textArgument(arguments, "encryptedMessage");
        // A wrong key and a wrong text get the same answer: a successful call without a value, not
        // a channel error.
        if (textArgument(arguments, "key512Base64") != base64Encode(kLegacyKey) || !text.starts_with("LEGACY:"))
            return MethodReply(MethodSuccess{ChannelMap{{"authenticationSuccess", false}}});
        return MethodReply(MethodSuccess{ChannelMap{{"authenticationSuccess", true}, {"value", text.substr(7)}}});
    });
}

std::filesystem::path protectedFileOf(const std::filesystem::path& folder, int index)
{
    return folder / ("TPM_PROTECTED_vault" + std::to_string(index) + ".PASSWORD.txt");
}

std::filesystem::path legacyFileOf(const std::filesystem::path& folder, int index)
{
    return folder / ("KEYCHAIN_PROTECTED_vault" + std::to_string(index) + ".PASSWORD.txt");
}

}  // namespace tessaly::testing
