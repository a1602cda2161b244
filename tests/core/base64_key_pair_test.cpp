/*
 * Checks the JSON form of a key pair: writing puts the public key first, reading finds both by
 * name whatever their order, and a missing or non-text key raises JsonReadError.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "core/base64_key_pair.h"
#include "core/json_read.h"
#include "core/json_write.h"

namespace tessaly {
namespace {

TEST(Base64KeyPair, WritesPublicThenPrivateAndReadsThemBack)
{
    const Base64KeyPair pair{"cHVi", "cHJpdg=="};
    EXPECT_EQ(json::serialize(pair.toJson()), R"({"public":"cHVi","private":"cHJpdg=="})");
    EXPECT_EQ(Base64KeyPair::fromJson(pair.toJson()), pair);
    // "a" and "b" are not complete Base64 texts, so reading keeps the strings without decoding
    // them.
    EXPECT_EQ(Base64KeyPair::fromJson(
                  boost::json::parse(R"({"private":"b","public":"a","extra":1})").as_object()),
              (Base64KeyPair{"a", "b"}));
}

TEST(Base64KeyPair, RefusesAMissingOrNonTextKey)
{
    for (const char* text : {R"({"public":"a"})", R"({"private":"a"})",
                             R"({"public":1,"private":"a"})", R"({"public":"a","private":null})"}) {
        EXPECT_THROW(Base64KeyPair::fromJson(boost::json::parse(text).as_object()), JsonReadError)
            << text;
    }
}

}  // namespace
}  // namespace tessaly
