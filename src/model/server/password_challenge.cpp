/*
 * Reads an organisation server's answer to the authentication challenges request and picks which
 * challenges it holds. authenticationChallengesFromReply settles the "error" key first, then looks
 * for the keys of the combined challenge, and hands the whole reply to PasswordChallenge::fromMap
 * because the password parameters lie flat beside the device challenge. An answer of neither shape
 * gives nullopt, while a recognised one that lacks another required value fails in the reads.
 */
#include "model/server/password_challenge.h"

#include "core/json_read.h"
#include "core/unimplemented_error.h"

namespace tessaly {

namespace {

PasswordEncryptedDataFormat readDataFormat(const boost::json::object& object)
{
    const auto text = json::readOptional<json::Text>(object, "dataFormat");
    // Only the prefix counts, so a longer name starting with "formatP002" is taken too.
    if (!text || text->starts_with("formatP002")) {
        return PasswordEncryptedDataFormat::deprecatedP002;
    }
    if (text->starts_with("formatP003")) {
        return PasswordEncryptedDataFormat::p003;
    }
    // The same failure as the cryptography service's reader of the format names.
    throw UnimplementedError("Unknown format in XPasswordEncryptionDataFormat.fromString");
}

}  // namespace

PasswordChallenge PasswordChallenge::fromMap(const boost::json::object& object)
{
    return {
        json::read<json::Text>(object, "passwordChallenge"),
        json::read<json::Text>(object, "passwordDerivationSalt"),
        readDataFormat(object),
        json::read<json::Text>(object, "derivationAlgorithm"),
        json::read<json::Integer>(object, "cpuCost"),
        json::read<json::Integer>(object, "memoryCost"),
    };
}

std::optional<AuthenticationChallenges> authenticationChallengesFromReply(
    const boost::json::object& reply)
{
    const boost::json::value* error = reply.if_contains("error");
    // An "error" of null counts as no error; a value other than "empty_data" ends in nullopt even
    // when the challenge keys are present.
    if (error != nullptr && !error->is_null()) {
        if (error->is_string() && error->get_string() == "empty_data") {
            return DeviceChallenge{json::read<json::Text>(reply, "deviceChallenge")};
        }
        return std::nullopt;
    }
    if (reply.contains("deviceChallenge") && reply.contains("passwordChallenge") &&
        reply.contains("passwordDerivationSalt")) {
        return DeviceAndPasswordChallenge{
            json::read<json::Text>(reply, "deviceChallenge"),
            PasswordChallenge::fromMap(reply),
            json::read<json::Boolean>(reply, "hasPasswordBackup"),
        };
    }
    return std::nullopt;
}

}  // namespace tessaly
