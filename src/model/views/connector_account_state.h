#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "model/views/credential_element_state.h"

namespace tessaly {

struct ConnectorAccountDTO;

// A connector account as the credential list and its detail page show it. It is never trashed,
// so it has no deletion date.
class ConnectorAccountState final : public CredentialElementState {
public:
    struct Fields {
        std::string id = {};
        std::string name = {};
        std::string parentID = {};
        std::string url = {};
        std::string login = {};
        std::string password = {};
        std::optional<std::string> note = {};
        std::vector<boost::json::object> accountData = {};
        bool isOneElementSharedVault = false;
    };

    explicit ConnectorAccountState(Fields fields);
    static ConnectorAccountState fromDTO(const ConnectorAccountDTO& account,
                                         bool isOneElementSharedVault = false);

    // The partner's address.
    const std::string& url() const noexcept { return m_url; }
    // The user identifier at the partner.
    const std::string& login() const noexcept { return m_login; }
    const std::string& password() const noexcept { return m_password; }
    const std::optional<std::string>& note() const noexcept { return m_note; }
    // The fields shared with the partner ({"type", "key", "value"}).
    const std::vector<boost::json::object>& accountData() const noexcept { return m_accountData; }

    std::optional<std::string_view> searchableNote() const
    {
        return m_searchableNote.getOptional(m_note);
    }
    // The whole address, scheme and path included, normalised for search.
    const std::string& searchableUrl() const { return m_searchableUrl.get(m_url); }

    // A field not given keeps its value; a note not given keeps the current one, so this copy
    // cannot remove a note. The address, login and password carry over.
    struct Changes {
        std::optional<std::vector<boost::json::object>> accountData = {};
        std::optional<std::string> id = {};
        std::optional<bool> isOneElementSharedVault = {};
        std::optional<std::string> name = {};
        std::optional<std::string> note = {};
        std::optional<std::string> parentID = {};
    };
    ConnectorAccountState copyWith(Changes changes) const;

private:
    std::string m_url;
    std::string m_login;
    std::string m_password;
    std::optional<std::string> m_note;
    std::vector<boost::json::object> m_accountData;
    LazySearchText m_searchableNote;
    LazySearchText m_searchableUrl;
};

}  // namespace tessaly
