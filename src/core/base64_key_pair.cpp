/*
 * Turns a pair of key texts into a two-member JSON object and back, without decoding their Base64
 * here.
 */
#include "core/base64_key_pair.h"

#include "core/json_read.h"

namespace tessaly {

boost::json::object Base64KeyPair::toJson() const
{
    return {{"public", publicKey}, {"private", privateKey}};
}

Base64KeyPair Base64KeyPair::fromJson(const boost::json::object& object)
{
    return {json::read<json::Text>(object, "public"), json::read<json::Text>(object, "private")};
}

}  // namespace tessaly
