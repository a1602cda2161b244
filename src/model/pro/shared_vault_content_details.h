#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

namespace tessaly {

// What the organisation server may know of one shared account: never a password or a note.
struct SharedAccountPublicDetails {
    std::string id;
    std::vector<std::string> urls;
    std::string name;
    std::optional<std::string> login;

    // {"id", "urls", "name", "login"}, "login" null when absent.
    boost::json::object toMap() const;

    friend bool operator==(const SharedAccountPublicDetails&,
                           const SharedAccountPublicDetails&) = default;
};

struct SharedCodePublicDetails {
    std::string id;
    std::string name;

    // {"id", "name"}.
    boost::json::object toMap() const;

    friend bool operator==(const SharedCodePublicDetails&,
                           const SharedCodePublicDetails&) = default;
};

// The public summary of a shared vault's content, sent with every upload as "contentDetails".
struct SharedVaultContentDetails {
    std::vector<SharedAccountPublicDetails> accounts;
    std::vector<SharedCodePublicDetails> codes;

    // {"accounts": [...], "codes": [...]}.
    boost::json::object toMap() const;

    friend bool operator==(const SharedVaultContentDetails&,
                           const SharedVaultContentDetails&) = default;
};

}  // namespace tessaly
