#pragma once

#include <string>

namespace tessaly {

// What a finished single sign-on gives: the organisation server's OpenID session and the e-mail
// address the identity provider vouched for.
struct SSOAuthenticatedResult {
    std::string openidSession;
    std::string email;

    friend bool operator==(const SSOAuthenticatedResult&, const SSOAuthenticatedResult&) = default;
};

}  // namespace tessaly
