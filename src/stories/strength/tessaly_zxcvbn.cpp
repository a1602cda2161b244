/*
 * Rates a password by handing it to the zxcvbn estimator together with the app's own words, and
 * turns the feedback identifiers that come back into sentences of the interface language. The two
 * factories build a configured object: the texts are chosen first, then any known words are added,
 * and each addition prepares the dictionary again. After that estimate() only reads the members,
 * so one object can serve keystroke after keystroke without preparing the words anew.
 */
#include "stories/strength/tessaly_zxcvbn.h"

#include <utility>

#include "stories/generators/passphrase.h"
#include "stories/interface_language.h"

namespace tessaly {

// A text's position in this array is the numeric value of its FeedbackText, so a text added,
// dropped or moved here needs the same change in the enum and in the French table. For example,
// FeedbackText::repeats has the value 5 and picks the sixth text.
const TessalyZxcvbn::Translations& TessalyZxcvbn::englishTranslations()
{
    static const Translations texts = {
        "Use a few words, avoid common phrases.",
        "No need for symbols, digits, or uppercase letters.",
        "Add another word or two. Uncommon words are better.",
        "Short keyboard patterns are easy to guess.",
        "Use a longer keyboard pattern with more turns.",
        "Repeats like \"aaa\" or \"abcabcabc\" are easy to guess.",
        "Sequences like abc or 6543 are easy to guess.",
        "Avoid dates and years, especially when they are associated with you.",
        "This is a very common password.",
        "This is similar to a commonly used password.",
        "A word by itself is easy to guess.",
        "Common names and surnames are easy to guess.",
        "Capitalization doesn't help very much.",
        "Reversed words aren't much harder to guess.",
        "Predictable substitutions like '@' instead of 'a' don't help very much.",
    };
    return texts;
}

const TessalyZxcvbn::Translations& TessalyZxcvbn::frenchTranslations()
{
    static const Translations texts = {
        "Utilisez quelques mots, évitez les phrases classiques.",
        "Pas besoin de symboles, nombres ou majuscules.",
        "Ajoutez un mot ou deux. De préférence peu communs.",
        "Les motifs de clavier sont faciles à deviner.",
        "Utilisez un motif de clavier plus long avec plus de tours.",
        "Les répétitions comme \"aaa\" ou \"abcabcabc\" sont faciles à deviner.",
        "Les séquences comme abc ou 6543 sont faciles à deviner.",
        "Évitez les dates et années, surtout lorsqu'elles vous sont associées.",
        "Ceci est un mot de passe très classique.",
        "Ceci est proche d'un mot de passe très classique.",
        "Un mot seul est facile à deviner.",
        "Les noms et prénoms classiques sont faciles à deviner.",
        "Tout mettre en majuscule n'aide pas beaucoup.",
        "Les mots écrits à l'envers ne sont pas beaucoup plus difficiles à deviner.",
        "Les substitutions prévisibles telles que '@' au lieu de 'a' n'aident pas beaucoup.",
    };
    return texts;
}

const TessalyZxcvbn::Translations& TessalyZxcvbn::translationsFor(std::string_view languageCode)
{
    return isFrenchInterface(languageCode) ? frenchTranslations() : englishTranslations();
}

// The English texts are in place from the start, so an object whose translations are never set
// still has a text for each identifier.
TessalyZxcvbn::TessalyZxcvbn(bool requireSpecialCharacters)
    : m_requireSpecialCharacters(requireSpecialCharacters), m_translations(englishTranslations())
{
}

void TessalyZxcvbn::setTessalyZxcvbnTranslations(Translations translations)
{
    m_translations = std::move(translations);
}

// Words add up over calls, and a word's rank is its place in the whole list, so the dictionary is
// rebuilt from m_knownWords and not from the new words alone. Each call therefore costs time for
// all the words so far, and belongs in the setup, not between ratings.
void TessalyZxcvbn::addKnownWordList(std::span<const std::string> words)
{
    m_knownWords.insert(m_knownWords.end(), words.begin(), words.end());
    m_userInputs = zxcvbn::UserInputs(m_knownWords);
}

void TessalyZxcvbn::addKnownWordList(std::span<const std::string_view> words)
{
    // Each view is copied into a string of its own, so the caller's text need not outlive the
    // call.
    m_knownWords.insert(m_knownWords.end(), words.begin(), words.end());
    m_userInputs = zxcvbn::UserInputs(m_knownWords);
}

TessalyZxcvbn::Estimate TessalyZxcvbn::estimate(std::string_view password) const
{
    zxcvbn::Options options;
    options.userInputs = m_userInputs;
    options.requireSpecialCharacters = m_requireSpecialCharacters;
    const zxcvbn::Result result = zxcvbn::estimate(password, options);
    const auto text = [this](zxcvbn::FeedbackText id) { return m_translations[static_cast<std::size_t>(id)]; };
    Estimate estimate;
    estimate.guessesLog10 = result.guessesLog10;
    if (result.feedback.warning) estimate.warning = text(*result.feedback.warning);
    for (const zxcvbn::FeedbackText id : result.feedback.suggestions) estimate.suggestions.push_back(text(id));
    return estimate;
}

TessalyZxcvbn TessalyZxcvbn::forMasterPassword(std::string_view languageKey, bool requireSpecialCharacters)
{
    TessalyZxcvbn estimator(requireSpecialCharacters);
    estimator.setTessalyZxcvbnTranslations(translationsFor(languageKey));
    // Order means likelihood here: the two names take ranks 1 and 2, and the passphrase words
    // start at 3.
    const std::vector<std::string> appNames = {"Tessaly", "Quorvel"};
    estimator.addKnownWordList(appNames);
    estimator.addKnownWordList(Passphrase::wordList(languageKey));
    return estimator;
}

TessalyZxcvbn TessalyZxcvbn::forAccountForm(std::string_view languageKey)
{
    TessalyZxcvbn estimator(false);
    estimator.setTessalyZxcvbnTranslations(translationsFor(languageKey));
    return estimator;
}

}  // namespace tessaly
