#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessaly {

// Easy-to-remember passphrases: words of a BIP-39 list drawn uniformly and joined by "-".
class Passphrase {
public:
    // The 2048 words for a language key ("fr", "fr_FR", "zh_HK", ...): the locale is first
    // reduced to the key of its list; a key without a list gives the English list.
    static std::span<const std::string_view> wordList(std::string_view languageKey);

    // How many words stand for a password of that length (the generator panel's setting);
    // 12 outside 1 to 30.
    static int wordCountForPasswordLength(int equivalentPasswordLength);

    // Words of the key's list, as many as the length stands for, joined by "-"; a word may come
    // twice and is kept as listed.
    static std::string generate(std::string_view languageKey, int equivalentPasswordLength);
};

}  // namespace tessaly
