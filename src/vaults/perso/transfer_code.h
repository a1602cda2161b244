#pragma once

#include <string>

namespace tessaly {

// The three pieces of a one-time code "<identifier>-<P1>-<P2>": the server's identifier and the
// two random parts whose concatenation is the password of the data. The server is given P1,
// never P2.
struct TransferCode {
    std::string id;
    std::string firstPart;
    std::string secondPart;

    // Cut at every "-"; the first three pieces count. Fewer than three raise StateError, which
    // does not show the code.
    static TransferCode split(const std::string& code);

    // The password of the data: P1 followed by P2.
    std::string password() const { return firstPart + secondPart; }
};

}  // namespace tessaly
