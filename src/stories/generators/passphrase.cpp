/*
 * Builds passphrases by turning a language key into a list of 2048 words and a password length
 * into a word count, then drawing that many words at random. A key passes through two tables,
 * locale to language and then language to list, and falls back to English when the second has no
 * match. The lists are split once, on first use, into views that later calls share.
 */
#include "stories/generators/passphrase.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "stories/generators/secure_random.h"
#include "stories/generators/word_lists/bip39_word_lists.h"

namespace tessaly {
namespace {

using Words = std::vector<std::string_view>;

// The words are views into the text, which must outlive them. A line end after the last word adds
// no empty word, but a blank line in between would count as one.
Words splitLines(std::string_view text)
{
    Words words;
    words.reserve(2048);
    while (!text.empty()) {
        const auto end = text.find('\n');
        words.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    if (words.size() != 2048) {
        throw std::logic_error("A passphrase word list does not hold 2048 words");
    }
    return words;
}

struct LanguageList {
    std::string_view key;
    // The address of the list's pointer: a constant the table can hold at compile time, and what
    // wordsOf compares to find the list.
    const char* const* text;
};

// "zh" and "zh_CN" share the simplified Chinese list.
constexpr std::array<LanguageList, 11> kLangToWordList = {{
    {"en", &bip39::english},
    {"fr", &bip39::french},
    {"cs", &bip39::czech},
    {"it", &bip39::italian},
    {"ja", &bip39::japanese},
    {"ko", &bip39::korean},
    {"pt", &bip39::portuguese},
    {"es", &bip39::spanish},
    {"zh", &bip39::simplifiedChinese},
    {"zh_CN", &bip39::simplifiedChinese},
    {"zh_TW", &bip39::traditionalChinese},
}};

// The locales that reduce to a language with a list. Every other locale reduces to a language
// without one, which gives the English list just as an unknown key does, so only these are kept.
constexpr std::array<std::pair<std::string_view, std::string_view>, 50> kLocaleReduction = {{
    {"en_AU", "en"}, {"en_BZ", "en"}, {"en_CA", "en"}, {"en_IE", "en"}, {"en_JM", "en"},
    {"en_NZ", "en"}, {"en_PH", "en"}, {"en_ZA", "en"}, {"en_TT", "en"}, {"en_VI", "en"},
    {"en_GB", "en"}, {"en_US", "en"}, {"en_ZW", "en"},
    {"fr_BE", "fr"}, {"fr_CA", "fr"}, {"fr_FR", "fr"}, {"fr_LU", "fr"}, {"fr_MC", "fr"},
    {"fr_CH", "fr"},
    {"cs_CZ", "cs"},
    {"it_IT", "it"}, {"it_CH", "it"},
    {"ja_JP", "ja"},
    {"ko_KR", "ko"},
    {"pt_BR", "pt"}, {"pt_PT", "pt"},
    {"es_AR", "es"}, {"es_BO", "es"}, {"es_CL", "es"}, {"es_CO", "es"}, {"es_CR", "es"},
    {"es_DO", "es"}, {"es_EC", "es"}, {"es_SV", "es"}, {"es_GT", "es"}, {"es_HN", "es"},
    {"es_MX", "es"}, {"es_NI", "es"}, {"es_PA", "es"}, {"es_PY", "es"}, {"es_PE", "es"},
    {"es_PR", "es"}, {"es_ES", "es"}, {"es_UY", "es"}, {"es_VE", "es"},
    {"zh_CN", "zh_CN"}, {"zh_SG", "zh_CN"},
    {"zh_HK", "zh_TW"}, {"zh_MO", "zh_TW"}, {"zh_TW", "zh_TW"},
}};

// Indexed by length minus one: length 12 reads index 11 and gives 7 words, length 30 gives 18.
constexpr std::array<int, 30> kNbWordsFromPasswordLengthEquivalent = {
    1, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 9, 9, 10, 10, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 17, 17, 18};

const Words& wordsOf(const char* const* text)
{
    // One parsed copy per list, built on first use.
    static const auto parsed = [] {
        std::array<std::pair<const char* const*, Words>, kLangToWordList.size()> all;
        for (std::size_t i = 0; i < kLangToWordList.size(); ++i) {
            // All lists are split together, so one of the wrong size throws whichever language was
            // asked for, and the next call tries again.
            all[i] = {kLangToWordList[i].text, splitLines(*kLangToWordList[i].text)};
        }
        return all;
    }();
    for (const auto& [source, words] : parsed) {
        if (source == text) {
            return words;
        }
    }
    throw std::logic_error("Unknown passphrase word list");
}

}  // namespace

std::span<const std::string_view> Passphrase::wordList(std::string_view languageKey)
{
    // Keys match exactly: "zh_HK" becomes "zh_TW", while "fr" is no locale here and goes on
    // unchanged to the second table.
    for (const auto& [locale, language] : kLocaleReduction) {
        if (locale == languageKey) {
            languageKey = language;
            break;
        }
    }
    for (const LanguageList& entry : kLangToWordList) {
        if (entry.key == languageKey) {
            return wordsOf(entry.text);
        }
    }
    return wordsOf(&bip39::english);
}

int Passphrase::wordCountForPasswordLength(int equivalentPasswordLength)
{
    // Checked before the subtraction below, since a length of 0 would wrap to a huge index.
    if (equivalentPasswordLength < 1 ||
        equivalentPasswordLength > static_cast<int>(kNbWordsFromPasswordLengthEquivalent.size())) {
        return 12;
    }
    return kNbWordsFromPasswordLengthEquivalent[static_cast<std::size_t>(equivalentPasswordLength - 1)];
}

std::string Passphrase::generate(std::string_view languageKey, int equivalentPasswordLength)
{
    const auto words = wordList(languageKey);
    const int count = wordCountForPasswordLength(equivalentPasswordLength);
    std::string passphrase;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            passphrase.push_back('-');
        }
        // Each draw is independent and one of 2048, so a word adds 11 bits: 12 words make 132.
        passphrase += words[secureUniform(static_cast<std::uint32_t>(words.size()))];
    }
    return passphrase;
}

}  // namespace tessaly
