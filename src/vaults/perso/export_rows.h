#pragma once

#include <string>
#include <vector>

namespace tessaly {

// One row of a vault export.
struct ExportStructure {
    std::string name = {};
    std::vector<std::string> urls = {};
    std::string username = {};
    std::string password = {};
    std::string note = {};
    // The path of the element's folder ("" at the root).
    std::string folder = {};
    // An "otpauth://totp/" link, or "".
    std::string totp = {};
    // Not written to the file: whether the row is a secure code's, which its columns cannot tell
    // from an account's without login, address or key.
    bool isSecureCode = false;

    friend bool operator==(const ExportStructure&, const ExportStructure&) = default;
};

}  // namespace tessaly
