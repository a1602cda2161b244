#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace tessaly {

// The two languages of the app: "en" and "fr". French texts come from the compiled translation
// (and Qt's own French texts for its dialogs); English is the source language.
class Language {
public:
    Language() = delete;

    // "fr" for any French locale (fr, fr_CA, ...), "en" for English, nothing for the others.
    static QString supportedLanguage(const QLocale& locale);
    // The first preferred language that is English or French, else English.
    static QString choose(const QStringList& preferredLanguages);

    // Installs the texts of `language` ("en" or "fr") for the whole application; widgets get a
    // LanguageChange event. Throws std::invalid_argument naming any other language.
    static void install(const QString& language);
    // Installs the language the system prefers.
    static void installSystemLanguage();

    // "en" or "fr": the language whose texts are loaded ("en" before any install).
    static QString localeName();
    static bool isFrench() { return localeName() == QLatin1String("fr"); }
    // Whether a count takes the singular in the loaded language: one in English, zero or one in
    // French ("1 élément importé", "0 élément importé").
    static bool takesSingular(long long count) { return count == 1 || (count == 0 && isFrench()); }
    // The locale that numbers and dates of the loaded language use: the system's own when its
    // language is the loaded one (so fr_CA keeps its country), else the language's default.
    static QLocale locale();
};

}  // namespace tessaly
