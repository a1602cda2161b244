#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/views/credential_element_state.h"

namespace tessaly {

struct SecureCodeDTO;

// A secure code as the credential list and its detail page show it.
class SecureCodeState final : public CredentialElementState {
public:
    struct Fields {
        std::string id = {};
        std::string name = {};
        std::string parentID = {};
        std::string code = {};
        std::optional<std::string> note = {};
        std::optional<DateTime> deletedAt = {};
        bool isOneElementSharedVault = false;
    };

    explicit SecureCodeState(Fields fields);
    // No deletion date.
    static SecureCodeState fromDTO(const SecureCodeDTO& code, bool isOneElementSharedVault = false);

    const std::string& code() const noexcept { return m_code; }
    const std::optional<std::string>& note() const noexcept { return m_note; }
    std::optional<std::string_view> searchableNote() const
    {
        return m_searchableNote.getOptional(m_note);
    }

    // A field not given keeps its value; `note` is a function so that a copy can remove it.
    struct Changes {
        std::optional<std::string> code = {};
        std::optional<std::string> id = {};
        std::optional<bool> isOneElementSharedVault = {};
        std::optional<std::string> name = {};
        std::function<std::optional<std::string>()> note = {};
        std::optional<std::string> parentID = {};
    };
    // Keeps the deletion date; the copy's caches start empty.
    SecureCodeState copyWith(Changes changes) const;

    // Leaves the code out.
    std::string toString() const override;

private:
    std::string m_code;
    std::optional<std::string> m_note;
    LazySearchText m_searchableNote;
};

}  // namespace tessaly
