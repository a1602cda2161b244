/*
 * Finds a mailed code by reading the server's whole outbox through the inherited control request
 * on each call.
 */
#include "support/local_organisation_server.h"

#include <stdexcept>

namespace tessaly::testing {

std::string LocalOrganisationServer::lastMail(const std::string& email, const std::string& kind) const
{
    std::string code;
    const boost::json::value outbox = control("GET", "outbox");
    for (const boost::json::value& mail : outbox.at("mails").as_array()) {
        if (mail.at("email").as_string() == email && mail.at("kind").as_string() == kind) {
            // A later match overwrites an earlier one, so the mail listed last wins.
            code = mail.at("code").as_string().c_str();
        }
    }
    if (code.empty()) throw std::runtime_error("no " + kind + " mail to " + email);
    return code;
}

}  // namespace tessaly::testing
