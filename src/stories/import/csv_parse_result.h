#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaly {

// One row of an import file that becomes an internet account.
struct CSVParseResultInternetAccount {
    // Segments joined by "/"; "" is the vault's root.
    std::string folder = {};
    std::string note = {};
    std::string name = {};
    std::vector<std::string> urls = {};
    std::string username = {};
    std::string password = {};
    // An "otpauth://totp/" link, a bare secret, or "".
    std::string totp = {};

    friend bool operator==(const CSVParseResultInternetAccount&,
                           const CSVParseResultInternetAccount&) = default;
};

// One row of an import file that becomes a secure code.
struct CSVParseResultSecureCode {
    std::string folder = {};
    std::string note = {};
    std::string name = {};
    std::string code = {};

    friend bool operator==(const CSVParseResultSecureCode&, const CSVParseResultSecureCode&) = default;
};

// One row read from an import file, whatever its format.
using CSVParseResult = std::variant<CSVParseResultInternetAccount, CSVParseResultSecureCode>;

const std::string& folderOf(const CSVParseResult& row);

// Whether the fields of a row make an internet account, in every kind of file: web addresses, a
// one-time-password key, or a name and a username.
bool makesInternetAccount(bool hasUrls, std::string_view name, std::string_view username, std::string_view totp);
// Whether a row of a CSV file or a workbook that makes no internet account makes a secure code:
// a name, and a password or a note (the code is the password, else the note).
bool makesSecureCode(std::string_view name, std::string_view password, std::string_view note);

// Over every field, for finding the first row equal to another.
struct CSVParseResultHash {
    std::size_t operator()(const CSVParseResult& row) const noexcept;
};

}  // namespace tessaly
