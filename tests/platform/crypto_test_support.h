#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/source_dir.h"

namespace tessaly::testing {

// Texts made by PyNaCl (data/make_crypto_fixtures.py), read once.
inline const boost::json::object& cryptoFixtures()
{
    static const boost::json::object fixtures = [] {
        const auto path = sourceDir() / "tests/platform/data" /
                          "crypto_fixtures.json";
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + path.string());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return boost::json::parse(text).as_object();
    }();
    return fixtures;
}

inline std::string fixtureText(std::string_view key)
{
    return std::string(cryptoFixtures().at(key).as_string());
}

inline std::string fixtureField(std::string_view key, std::string_view field)
{
    return std::string(cryptoFixtures().at(key).as_object().at(field).as_string());
}

// Where field `index` of a "-"-separated encrypted text starts.
inline std::size_t fieldStart(std::string_view text, std::size_t index)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) start = text.find('-', start) + 1;
    return start;
}

// The field `index` of an encrypted text.
inline std::string textField(std::string_view text, std::size_t index)
{
    const std::size_t start = fieldStart(text, index);
    return std::string(text.substr(start, text.find('-', start) - start));
}

// The text with field `index` replaced by `value`.
inline std::string withField(std::string text, std::size_t index, std::string_view value)
{
    const std::size_t start = fieldStart(text, index);
    const std::size_t end = text.find('-', start);
    return text.replace(start, (end == std::string::npos ? text.size() : end) - start, value);
}

// The text with one Base64 character in the middle of field `index` changed, so the field still
// decodes but to other bytes.
inline std::string withAlteredField(std::string text, std::size_t index)
{
    const std::size_t start = fieldStart(text, index);
    const std::size_t end = text.find('-', start);
    const std::size_t middle = start + ((end == std::string::npos ? text.size() : end) - start) / 2;
    text[middle] = text[middle] == 'A' ? 'B' : 'A';
    return text;
}

class CryptoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TessalyCryptographyV2::init(); }
};

}  // namespace tessaly::testing
