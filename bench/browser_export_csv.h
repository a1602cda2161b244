#pragma once

// The rows of a browser-like password export, as the import benchmarks read it.
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::bench {

inline constexpr std::string_view kBrowserExportHeader = "name,url,username,password,note,folder\n";

// Row `i`: about 148 bytes (a generated password of 20 characters, an address with a path and a
// query, a note on every fifth row, 40 folders of 7 subfolders each). With `shortRow`, about 100
// bytes: a short password and an address without a query.
inline void appendBrowserExportRow(std::string& out, int i, bool shortRow = false)
{
    static constexpr std::string_view kPasswordChars = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#%";
    const std::string n = std::to_string(i);
    std::string password = "Pw-" + n + "-x!y";
    if (!shortRow) {
        password.clear();
        for (int k = 0; k < 20; ++k) password += kPasswordChars[static_cast<std::size_t>(i * 7 + k * 13) % kPasswordChars.size()];
    }
    out += "Site " + n + ",https://www.site" + n +
           (shortRow ? ".example/login,user" : ".example/account/login?next=%2Fhome%2Fsettings,first.last") +
           std::to_string(i % 977) + "@mail.example," + password + "," + (i % 5 == 0 ? "a note for " + n : std::string()) +
           ",Folder " + std::to_string(i % 40) + "/Sub " + std::to_string(i % 7) + "\n";
}

}  // namespace tessaly::bench
