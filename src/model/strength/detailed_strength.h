#pragma once

#include <cstdint>

namespace tessaly {

enum class AggStrength { green, orange, red, unknown };
enum class EntropicStrength { weak, medium, strong, unknown };

// The strength of one account password: its entropy rating, how many other accounts share it,
// and the overall verdict drawn from both.
struct DetailedStrength {
    AggStrength agg = AggStrength::unknown;
    std::int64_t duplicateCount = 0;
    EntropicStrength entropic = EntropicStrength::unknown;

    friend bool operator==(const DetailedStrength&, const DetailedStrength&) = default;
};

}  // namespace tessaly
