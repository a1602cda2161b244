/*
 * Chooses the interface language and keeps its translators installed. The system's preferences go
 * through choose to install, which swaps the translators held in one shared state; localeName and
 * locale then read that state. It has no lock, and installing notifies widgets, so it belongs on
 * the GUI thread.
 */
#include "ui/l10n/language.h"

#include <memory>
#include <stdexcept>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tessaly {

namespace {

// Owns the translators: Qt keeps only plain pointers to them, so they must live here while
// installed.
struct Loaded {
    QString language = QStringLiteral("en");
    std::unique_ptr<QTranslator> app;
    std::unique_ptr<QTranslator> qt;
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

}  // namespace

QString Language::supportedLanguage(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::English:
        return QStringLiteral("en");
    case QLocale::French:
        return QStringLiteral("fr");
    default:
        return {};
    }
}

QString Language::choose(const QStringList& preferredLanguages)
{
    for (const QString& name : preferredLanguages) {
        const QString language = supportedLanguage(QLocale(name));
        if (!language.isEmpty()) return language;
    }
    return QStringLiteral("en");
}

void Language::install(const QString& language)
{
    if (language != QLatin1String("en") && language != QLatin1String("fr")) {
        throw std::invalid_argument("Unsupported locale: " + language.toStdString());
    }
    Loaded& state = loaded();
    // Set first: widgets read it while they handle LanguageChange.
    state.language = language;
    // Taken out of the application before they are destroyed, so that no lookup meets a deleted
    // translator.
    if (state.app) QCoreApplication::removeTranslator(state.app.get());
    if (state.qt) QCoreApplication::removeTranslator(state.qt.get());
    state.app.reset();
    state.qt.reset();
    if (language == QLatin1String("fr")) {
        auto app = std::make_unique<QTranslator>();
        if (!app->load(QStringLiteral(":/i18n/tessaly_fr.qm"))) {
            throw std::runtime_error("The French texts are missing from the resources");
        }
        auto qt = std::make_unique<QTranslator>();
        // Optional, unlike the app's own texts: without this file Qt's dialogs stay in English.
        if (qt->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            state.qt = std::move(qt);
        }
        // Installed last because Qt searches the newest translator first, so the app's texts win
        // over Qt's.
        QCoreApplication::installTranslator(app.get());
        state.app = std::move(app);
    } else if (QCoreApplication::instance()) {
        // Removing translators already sent LanguageChange when there were any; send one anyway
        // so that a first install always reaches the widgets.
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
}

void Language::installSystemLanguage()
{
    install(choose(QLocale::system().uiLanguages()));
}

QString Language::localeName()
{
    return loaded().language;
}

QLocale Language::locale()
{
    const QLocale system = QLocale::system();
    // With French loaded, a fr_CA system keeps fr_CA, while a German one gets fr_FR.
    if (supportedLanguage(system) == localeName()) return system;
    return QLocale(localeName() == QLatin1String("fr") ? QLocale::French : QLocale::English,
                   localeName() == QLatin1String("fr") ? QLocale::France : QLocale::UnitedStates);
}

}  // namespace tessaly
