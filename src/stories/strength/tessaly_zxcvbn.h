#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stories/strength/zxcvbn/zxcvbn.h"

namespace tessaly {

// The live strength meter's estimator of one screen: the zxcvbn estimator with the app's
// feedback texts, extra known words and the advice adapted to rules that demand special
// characters. Build one per screen and interface language, and reuse it for every keystroke.
class TessalyZxcvbn {
public:
    // The fifteen feedback texts, in the order of zxcvbn::FeedbackText.
    using Translations = std::array<std::string, 15>;
    static const Translations& englishTranslations();
    static const Translations& frenchTranslations();
    // French for "fr" (and "fr_..."), English otherwise.
    static const Translations& translationsFor(std::string_view languageCode);

    struct Estimate {
        double guessesLog10 = 0;
        std::string warning;  // empty when there is none
        std::vector<std::string> suggestions;
    };

    explicit TessalyZxcvbn(bool requireSpecialCharacters);

    void setTessalyZxcvbnTranslations(Translations translations);
    // Appends to the words the estimator knows as likely (compared in lower case).
    void addKnownWordList(std::span<const std::string> words);
    void addKnownWordList(std::span<const std::string_view> words);

    // Not for the empty text: the screens rate " " for an empty field.
    Estimate estimate(std::string_view password) const;

    // The master password screen's estimator: the screen's rule as the flag, the language's
    // texts, and as known words the app's names then the language's passphrase words.
    static TessalyZxcvbn forMasterPassword(std::string_view languageKey, bool requireSpecialCharacters);
    // The internet account form's estimator: no flag, the language's texts, no known words.
    static TessalyZxcvbn forAccountForm(std::string_view languageKey);

private:
    bool m_requireSpecialCharacters;
    std::vector<std::string> m_knownWords;
    zxcvbn::UserInputs m_userInputs;
    Translations m_translations;
};

}  // namespace tessaly
