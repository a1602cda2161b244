/*
 * Checks how the app picks and switches its language, then checks the French translations
 * themselves. The language tests set a language and wait for a widget to follow through the event
 * loop. The translation tests compare three things that have to agree: the .ts file read as XML,
 * the compiled .qm loaded from the app's resources, and the texts marked in the code under src/ui
 * and src/app. readTs() supplies the .ts side. The .ts file and the code are read from disk, so
 * the source tree must be at TESSALY_SOURCE_DIR when the tests run.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

#include "ui/widgets/buttons/icon_buttons.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class LanguageChoiceTest : public test::LanguageTest {};

TEST_F(LanguageChoiceTest, FrenchOfAnyCountryGivesFrenchAndOtherLanguagesEnglish)
{
    // One list of preferred languages, best first, and the language expected from it.
    struct Row {
        QStringList preferred;
        const char* language;
    };
    // The first supported entry wins, not the first entry: {"de_DE", "fr_FR"} skips German and
    // gives French, while {"en_GB", "fr_FR"} stops at English. A list with no supported language,
    // or an empty one, falls back to English. The country may follow "_" or "-", or be absent.
    const Row rows[] = {
        {{"fr_CA"}, "fr"},          {{"fr"}, "fr"},           {{"fr-BE", "en_US"}, "fr"},
        {{"de"}, "en"},             {{"de_DE", "fr_FR"}, "fr"}, {{"en_GB", "fr_FR"}, "en"},
        {{"es", "it", "ja"}, "en"}, {{}, "en"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Language::choose(row.preferred), QLatin1String(row.language)) << row.preferred.join(',').toStdString();
    }
    // The fallback to English belongs to choose(). Asked about German alone, supportedLanguage()
    // answers with an empty string, so a caller can tell "not supported" from "English".
    EXPECT_EQ(Language::supportedLanguage(QLocale(QStringLiteral("de"))), QString());
}

TEST_F(LanguageChoiceTest, InstallingSwitchesTheTextsAndTheWidgetsFollow)
{
    // Built before the switch on purpose: its tooltip can turn French only if the living widget
    // retranslates itself, not because it was constructed under the new language.
    ClipboardButton button(QStringLiteral("x"), QStringLiteral("login"), false);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Copy login"));
    useFrench();
    EXPECT_EQ(Language::localeName(), QStringLiteral("fr"));
    EXPECT_TRUE(Language::isFrench());
    // Widgets get the language change from the event loop.
    EXPECT_TRUE(test::eventually([&] { return button.toolTip() == QStringLiteral("Copier le login"); }))
        << button.toolTip().toStdString();
    // The toolkit's own texts come in French too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    // The way back is checked on the same button: French texts left in force would show here as an
    // unchanged tooltip.
    useEnglish();
    EXPECT_TRUE(test::eventually([&] { return button.toolTip() == QStringLiteral("Copy login"); }));
    EXPECT_EQ(Language::localeName(), QStringLiteral("en"));
}

TEST_F(LanguageChoiceTest, AnotherLanguageIsRefusedByName)
{
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    // FAIL() ends the test if install() returns normally, and an exception of another type is
    // reported by the test framework as a failure.
    try {
        Language::install(QStringLiteral("de"));
        FAIL() << "German was installed";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unsupported locale: de");
    }
    // A refused language must leave the current one in place, so the check comes after the
    // exception, outside the try block.
    EXPECT_EQ(Language::localeName(), QStringLiteral("en"));
}

// The French translation file: every entry finished, with the same placeholders as its source,
// and every text the interface code marks for translation present in it.
struct TsEntry {
    // Context and source together are the key of a lookup: the same English text may have a
    // different French one in another context.
    QString context;
    QString source;
    QString translation;
    // The type attribute of the translation element. It is empty for a finished entry; Qt's tools
    // write "unfinished" there for a text still to translate.
    QString type;
};

std::vector<TsEntry> readTs()
{
    QFile file(QStringLiteral(TESSALY_SOURCE_DIR "/translations/tessaly_fr.ts"));
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. After a
    // failed open the reading goes on, finds no entries and reports an XML error too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::vector<TsEntry> entries;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // readElementText() leaves the reader on the matching end tag, which has the same name, so
        // the comparisons below still concern the element just read.
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        // A message opens an entry under the latest context name; the next two elements fill that
        // entry through back(), which therefore needs a message to have been seen first.
        if (xml.name() == QLatin1String("message")) entries.push_back({context, {}, {}, {}});
        if (xml.name() == QLatin1String("source")) entries.back().source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be taken before readElementText(), which moves the reader off
            // the start tag and its attributes.
            entries.back().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.back().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return entries;
}

// Returns a set, so order and repetition do not count: "%1 at %2" and a translation that puts %2
// first have equal placeholders, while a dropped or added one makes the sets differ.
QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    // Takes exactly one digit after the percent sign: "%12" counts as "%1", and forms such as "%n"
    // or "%L1" are not seen.
    static const QRegularExpression pattern(QStringLiteral("%\\d"));
    for (const auto& match : pattern.globalMatch(text)) found.insert(match.captured());
    return found;
}

TEST(FrenchTranslation, NoEntryIsUnfinishedAndPlaceholdersMatch)
{
    const auto entries = readTs();
    // Without this, an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(entries.empty());
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/tessaly_fr.qm")));
    for (const TsEntry& e : entries) {
        // Puts the English text in the message of any failure below, as the expectations alone
        // would not say which entry is concerned.
        SCOPED_TRACE(e.source.toStdString());
        EXPECT_TRUE(e.type.isEmpty()) << e.type.toStdString();
        EXPECT_FALSE(e.translation.isEmpty());
        EXPECT_EQ(placeholders(e.source), placeholders(e.translation));
        // What the app loads is the same as the file.
        EXPECT_EQ(translator.translate(e.context.toUtf8(), e.source.toUtf8()), e.translation);
    }
}

TEST(FrenchTranslation, EveryMarkedTextOfTheInterfaceIsInTheFile)
{
    // Sources of all contexts are pooled, so a text counts as present when any context holds it,
    // not necessarily that of the class that shows it.
    QSet<QString> inFile;
    for (const TsEntry& e : readTs()) inFile.insert(e.source);
    // tr("..."), translate("Context", "...") and QT_TRANSLATE_NOOP("Context", "...") with a
    // literal text, possibly on the next line.
    static const QRegularExpression marked(QString::fromLatin1(
        R"re((?:\btr\(|translate\(\s*"[\w:]+",\s*|QT_TRANSLATE_NOOP\(\s*"[\w:]+",\s*)"((?:[^"\\]|\\.)*)")re"));
    // Filled by the scan alone. The checks at the end use it to prove that the pattern still
    // matches: with no match, the loop would pass without comparing anything.
    QSet<QString> found;
    for (const char* folder : {"/src/ui", "/src/app"}) {
        QDirIterator it(QStringLiteral(TESSALY_SOURCE_DIR) + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString code = QString::fromUtf8(file.readAll());
            for (const auto& match : marked.globalMatch(code)) {
                // The capture stops at the closing quote of the literal, so a marked text split
                // over several adjacent literals yields only its first piece.
                QString text = match.captured(1);
                // The code holds escapes where the file holds the characters themselves, so \" and
                // \n are decoded before the lookup. Other escapes stay as they are written in the
                // code.
                text.replace(QLatin1String("\\\""), QLatin1String("\""));
                text.replace(QLatin1String("\\n"), QLatin1String("\n"));
                EXPECT_TRUE(inFile.contains(text)) << it.filePath().toStdString() << ": " << text.toStdString();
                found.insert(text);
            }
        }
    }
    // The scan itself works: it sees texts of each marking form.
    EXPECT_TRUE(found.contains(QStringLiteral("Add a field")));
    EXPECT_TRUE(found.contains(QStringLiteral("expired")));
    EXPECT_TRUE(found.contains(QStringLiteral("Wrong master password.")));
}

// French typography is not uniform across the screens: some put a no-break space before "?", "!"
// and ":", some an ordinary one. Each text keeps the space of its own screen.
TEST(FrenchTranslation, EachTextKeepsTheSpaceItsScreenPutsBeforeItsMark)
{
    struct Row {
        // Has to be spelled exactly as in the translation file, with the namespace where the file
        // has it. A context or source that is not found gives an empty translation, and the row
        // fails.
        const char* context;
        const char* source;
        QString french;
    };
    const Row rows[] = {
        {"PasswordDialog", "Forgotten password?", QStringLiteral("Mot de passe oublié\u00a0?")},
        {"PasswordDialog", "Type your master password in order to connect to:",
         QStringLiteral("Saisissez votre mot de passe maître afin de vous connecter à\u00a0:")},
        {"VaultListScreen", "Remove this vault?", QStringLiteral("Supprimer ce coffre-fort\u00a0?")},
        {"VaultListScreen",
         "Your data will be erased from this device. If you have not synced your vault on another device, your data "
         "will be lost forever.",
         QStringLiteral("Vos données seront effacées sur cet appareil. Si vous n'avez pas synchronisé votre coffre-fort "
                        "sur un autre appareil, toutes vos données seront définitivement perdues\u00a0!")},
        {"CreateMasterPasswordScreen", "Suggestions:", QStringLiteral("Suggestions\u00a0:")},
        {"ImportCredentialsScreen", "Delete imported file?", QStringLiteral("Supprimer le fichier importé ?")},
        {"tessaly::PersoDeviceListView", "Added on: %1", QStringLiteral("Ajouté le : %1")},
        {"tessaly::PersoDeviceListView", "Tessaly version: %1", QStringLiteral("Version Tessaly : %1")},
        {"tessaly::ProDeviceListView", "Added on: %1", QStringLiteral("Ajouté le : %1")},
        {"tessaly::ProDeviceListView", "Tessaly version: %1", QStringLiteral("Version Tessaly : %1")},
        {"tessaly::ProDeviceListView", "Type: %1", QStringLiteral("Type : %1")},
        {"tessaly::ProDeviceListView", "OS: %1", QStringLiteral("OS : %1")},
        {"tessaly::ConfigDescription", "Every trusted person will be able to unlock any vault on their own!",
         QStringLiteral("Chaque personne de confiance peut déverrouiller n'importe quel coffre-fort à elle seule\u00a0!")},
        {"tessaly::ConfigChangeToApprove", "Request date: %1 at %2", QStringLiteral("Date de la demande\u00a0: %1 à %2")},
        {"tessaly::ConfigChangeToApprove", "Are you sure to approve this configuration change?",
         QStringLiteral("Êtes-vous sûr d'approuver ce changement de configuration\u00a0?")},
        {"tessaly::ConfigChangeToApprove", "Are you sure you want to vote against this configuration change?",
         QStringLiteral("Êtes-vous sûr de vouloir voter contre ce changement de configuration\u00a0?")},
        {"tessaly::RecoveryProcedureToApprove", "Reminder:", QStringLiteral("Rappel\u00a0:")},
        {"tessaly::RecoveryProcedureToApprove", "User email:", QStringLiteral("Email utilisateur\u00a0:")},
        {"tessaly::RecoveryProcedureToApprove", "Request date:", QStringLiteral("Date de la demande\u00a0:")},
        {"tessaly::RecoveryProcedureToApprove", "Request date: %1 at %2", QStringLiteral("Date de la demande\u00a0: %1 à %2")},
        {"tessaly::RecoveryProcedureToApprove", "Request expiration: %1 (until %2 at %3)",
         QStringLiteral("Expiration de la demande\u00a0: %1 (jusqu'au %2 à %3)")},
        {"tessaly::RecoveryProcedureToApprove", "From: device %1 (type %2 - %3)",
         QStringLiteral("Depuis\u00a0: appareil %1 (type %2 - %3)")},
        {"tessaly::RecoveryProcedureToApprove", "Are you sure to approve this request?",
         QStringLiteral("Êtes-vous sûr d'approuver cette demande\u00a0?")},
        {"tessaly::RecoveryProcedureToApprove", "Are you sure you want to vote against approval of this request?",
         QStringLiteral("Êtes-vous sûr de voter contre l'approbation de cette demande\u00a0?")},
        {"tessaly::RecoveryProcedureToApprove", "These measures can include, for instance:",
         QStringLiteral("Ces mesures peuvent inclure, par exemple\u00a0:")},
        {"tessaly::RecoveryProcedureToApprove",
         "In person: verification of official ID, visual confirmation of the person, checking a badge or secure access.",
         QStringLiteral("En présentiel\u00a0: vérification d'une pièce d'identité officielle, confirmation visuelle de la "
                        "personne, contrôle d'un badge ou d'un accès sécurisé.")},
        {"tessaly::RecoveryProcedureToApprove",
         "Remotely: validation via a secure authentication channel, confirmation via video exchange, or verification "
         "of the business address used.",
         QStringLiteral("À distance\u00a0: validation via un canal d'authentification sécurisé, confirmation par un "
                        "échange vidéo, ou vérification de l'adresse professionnelle utilisée.")},
    };
    // Asked directly rather than installed, so the result does not depend on the language the app
    // is in.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/tessaly_fr.qm")));
    for (const Row& row : rows) {
        EXPECT_EQ(translator.translate(row.context, row.source), row.french) << row.context << ": " << row.source;
    }
}

}  // namespace
}  // namespace tessaly
