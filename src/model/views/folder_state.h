#pragma once

#include <optional>
#include <string>

#include "model/views/credential_element_state.h"

namespace tessaly {

struct FolderDTO;

// A folder of the credential tree. A folder is never a one-element shared vault.
class FolderState : public CredentialElementState {
public:
    struct Fields {
        std::string id = {};
        std::string name = {};
        std::string parentID = {};
        // The folder stands for a whole shared vault.
        bool isSharedVault = false;
        std::optional<DateTime> deletedAt = {};
    };

    explicit FolderState(Fields fields);
    // No deletion date.
    static FolderState fromDTO(const FolderDTO& folder);

    bool isSharedVault() const noexcept { return m_isSharedVault; }

    struct Changes {
        std::optional<std::string> id = {};
        std::optional<std::string> name = {};
        std::optional<std::string> parentID = {};
    };
    // Keeps `isSharedVault` and the deletion date.
    FolderState copyWith(Changes changes) const;

private:
    bool m_isSharedVault;
};

}  // namespace tessaly
