#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/views/folder_state.h"

namespace tessaly {

// One folder of the flat folder lists (folder pickers, moves), with its counts. Two of them are
// equal when everything but the deletion date is.
class FolderForDisplay final : public FolderState {
public:
    struct Fields {
        std::string id = {};
        std::string name = {};
        std::string parentID = {};
        bool isSharedVault = false;
        std::optional<DateTime> deletedAt = {};
        // Credentials in the folder and every folder below it.
        std::int64_t elementCount = 0;
        // Rows below the folder when everything is unfolded.
        std::int64_t listItemCount = 0;
        // Every folder below it, each followed by its own descendants.
        std::vector<std::string> childrenFolderIds = {};
        // Its parent chain loops back to itself, so the tree attached it to the root.
        bool hasCycle = false;
    };

    explicit FolderForDisplay(Fields fields);

    std::int64_t elementCount() const noexcept { return m_elementCount; }
    std::int64_t listItemCount() const noexcept { return m_listItemCount; }
    const std::vector<std::string>& childrenFolderIds() const noexcept
    {
        return m_childrenFolderIds;
    }
    bool hasCycle() const noexcept { return m_hasCycle; }

    bool equals(const CredentialElementState& other) const noexcept override;
    std::size_t hashCode() const noexcept override;
    std::string toString() const override;

private:
    std::int64_t m_elementCount;
    std::int64_t m_listItemCount;
    std::vector<std::string> m_childrenFolderIds;
    bool m_hasCycle;
};

}  // namespace tessaly
