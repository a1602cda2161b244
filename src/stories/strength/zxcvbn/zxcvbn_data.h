#pragma once

#include <array>
#include <cstddef>

// The estimator's generated data (zxcvbn_data.cpp); only the matcher reads it.
namespace tessaly::zxcvbn {

struct FrequencyList {
    const char* name;
    // Comma-separated, most frequent first.
    const char* words;
};

// One key of a keyboard layout and its neighbours, each a text of the key's characters
// (unshifted then shifted) or nullptr where the layout has no neighbour.
struct GraphKey {
    char key;
    int degreeSlots;
    const char* neighbours[8];
};

struct AdjacencyGraph {
    const char* name;
    const GraphKey* keys;
    std::size_t size;
};

// passwords, english_wikipedia, female_names, surnames, us_tv_and_film, male_names, then the
// ranked French passwords (french_passwords, UTF-8).
extern const std::array<FrequencyList, 7> frequencyLists;
// qwerty, dvorak, keypad, mac_keypad.
extern const std::array<AdjacencyGraph, 4> adjacencyGraphs;

}  // namespace tessaly::zxcvbn
