/*
 * Cuts a one-time code at its dashes, keeping empty pieces: "7-ab-cd" gives "7", "ab" and "cd",
 * while "7--cd" has three pieces too, with an empty first part.
 */
#include "vaults/perso/transfer_code.h"

#include <vector>

#include "core/state_error.h"

namespace tessaly {

TransferCode TransferCode::split(const std::string& code)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = code.find('-', start);
        pieces.push_back(code.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    if (pieces.size() < 3) throw StateError("A one-time code has three parts");
    return {pieces[0], pieces[1], pieces[2]};
}

}  // namespace tessaly
