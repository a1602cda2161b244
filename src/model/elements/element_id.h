#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// Element identifiers are plain texts, unique within their vault and never containing "/" when
// the vault made them. Seen from the vault that holds a shared vault, an element of the shared
// vault is "<prefix>/<inner identifier>": "sv<server id>" for a professional shared vault, the
// shared vault's own element identifier for a personal one.
struct ElementIDX {
    // The root folder of every vault.
    static constexpr std::string_view rootFolderID = "0_0";

    static bool isShared(std::string_view id);
    // The prefix without its first "sv": a professional shared vault's server identifier, a
    // personal shared vault's element identifier. The whole text when it is not shared.
    static std::string parentSharedVaultID(std::string_view id);
    // The part after the last "/", or the whole text.
    static std::string elementIDInSharedVault(std::string_view id);
    // "<prefix>/0_0" for an element of a shared vault, "0_0" otherwise.
    static std::string vaultRoot(std::string_view id);
    // "sv<sharedVaultId>/<elementId>": an element of a professional shared vault as its
    // holding vault addresses it.
    static std::string stateID(std::int64_t sharedVaultId, std::string_view elementId);
};

}  // namespace tessaly
