/*
 * Checks that each listed exception becomes the exact sentence a user reads, in English and in
 * French, and that other exceptions yield no sentence. Rows pair an exception pointer with its two
 * expected texts; a fixture helper loads one language after the other and compares what
 * exceptionMessage returns. The loaded language is state that stays in force until the next
 * switch, so a test that reads French must switch first, and one that reads English without a
 * switch relies on the fixture starting in English. Waiting times are counted from a fixed moment,
 * so they come out the same at each run.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/import_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "stories/import/import_errors.h"
#include "ui/l10n/exception_messages.h"
#include "ui_test_support.h"

namespace tessaly {
namespace {

// Wraps a default-constructed E, for rows whose sentence needs no data. E cannot be deduced from
// an empty parameter list, so the caller names it, and it must have a default constructor. A class
// that can also take data, such as ProDeviceRevokedException, is tested here with its defaults.
template <class E>
std::exception_ptr plain()
{
    // make_exception_ptr captures the object without a try block in the test and keeps E as the
    // thrown type, which is what decides the sentence.
    return std::make_exception_ptr(E());
}

// Wraps an exception the caller has built, for rows that carry data. E is deduced from the static
// type of the argument, and that type is what gets stored: an object passed through a reference to
// its base would be cut down to the base and lose its own sentence. Pass the concrete class
// directly, as the rows do.
template <class E>
std::exception_ptr raise(E error)
{
    // The parameter is this function's own object, so moving from it changes nothing for the
    // caller and can spare a copy of the strings it holds.
    return std::make_exception_ptr(std::move(error));
}

// One expected result. Rows fill the fields by position, and the two texts have the same type, so
// swapping them still compiles and shows only as a failing comparison.
struct Case {
    // A shared handle: copying a Case, as filling the vector from a braced list does, copies the
    // handle and not the exception, which lives until its last handle is gone.
    std::exception_ptr error;
    // Points at a string literal, which lives as long as the program, so a row owns no text.
    // QString::fromUtf16 is given no length and reads up to the terminating zero, so a buffer
    // without one must not be put here.
    const char16_t* english;
    const char16_t* french;
};

// The moment from which waiting times are counted. An end time is built as kNow plus an offset and
// read back against the same kNow, so only the offset matters: 90'700 ms later gives 90s whatever
// the date.
const DateTime kNow = DateTime::utc(2025, 3, 1, 12, 0);

// Builds the main table anew at each call, so the tests that use it share no rows. Two of them
// depend on the table as a whole, one on its number of rows and the other on how many French texts
// contain a no-break space; a new row changes the first figure and may change the second.
std::vector<Case> cases()
{
    // Comparisons are exact down to the final full stop, so each text must match the translation
    // character for character. Some data must stay out of the sentence: the 502 row holds "<html>"
    // and an address, and neither may appear. Other data must go in unchanged: "Team %1" and "Bob
    // %2" look like the markers of QString::arg, so these rows catch an insertion that scans text
    // already put in and replaces a marker found there.
    return {
        {raise(ServerInternalErrorException(502, "<html>", "https://server/x")), u"The server encountered an internal error.", u"Le serveur a produit une erreur interne."},
        {plain<TimeOutAPIException>(), u"The server request timed out.", u"Le serveur a mis trop de temps à répondre."},
        {plain<DeprecatedAppException>(), u"Your app is not up to date.", u"Votre application n'est pas à jour."},
        {plain<NoDataBackupForThisContact>(), u"No data backup for this contact.", u"Aucune sauvegarde de données pour ce contact."},
        {plain<CannotDecryptBackupData>(), u"Cannot decrypt backup data. Please contact our support.", u"Impossible de déchiffrer la sauvegarde de données. Veuillez contacter notre support."},
        {plain<NoMasterPasswordBackupForThisContact>(), u"No master password backup for this contact.", u"Aucune sauvegarde de mot de passe maître pour ce contact."},
        {plain<BiometryNotUsedException>(), u"Biometry not configured.", u"Biométrie non configurée."},
        {plain<BiometricFailedDecryptionException>(), u"Failed to decrypt data using biometry.", u"Erreur de déchiffrement des données avec la biométrie."},
        {plain<BiometricOkButCorruptException>(), u"Successfully decrypted data but it is corrupted.", u"Les données ont été déchiffrées mais sont corrompues."},
        {plain<BiometricCancelledByUserException>(), u"Biometric authentication cancelled.", u"Authentification biométrique annulée."},
        {plain<BiometricFailedAuthException>(), u"Biometric authentication failed.", u"L'authentification biométrique a échoué."},
        {plain<BiometricLockoutException>(), u"Biometric authentication failed and has been temporarily disabled by the system.", u"L'authentification biométrique a échoué et a été temporairement désactivée par le système."},
        {plain<BiometricSecurityUpdateRequiredException>(), u"Biometric authentication is disabled because a security update is required on your system.", u"L'authentification biométrique est désactivée parce qu'une mise à jour de sécurité est requise sur votre système."},
        {plain<BiometricDeviseBusyException>(), u"Biometric authentication failed because it is being used on another app.", u"L'authentification biométrique a échoué car elle est utilisée par une autre application."},
        {plain<BiometricMissingDeviceException>(), u"Biometric authentication failed because the device is missing.", u"L'authentification biométrique a échoué car l'appareil est manquant."},
        {plain<BiometricNotEnrolledException>(), u"Biometric authentication failed because the user is no longer enrolled.", u"L'authentification biométrique a échoué car l'utilisateur n'est plus enrôlé."},
        {plain<BiometricDisabledByPolicyException>(), u"Biometric authentication is disabled by system policy.", u"L'authentification biométrique est désactivée par la politique du système."},
        {raise(BiometrySetupException("masterPassword is empty")), u"Cannot setup biometry if master password is not set.", u"Impossible de configurer la biométrie si le mot de passe principal n'est pas défini."},
        {plain<BadCryptoFormatException>(), u"The format of the encrypted data was not the expected one. Please update your application.", u"Le format des données cryptées n'était pas celui attendu. Veuillez mettre à jour votre application."},
        {plain<CSVEmptyException>(), u"CSV file is empty.", u"Le fichier CSV est vide."},
        {plain<NotKeepassFileException>(), u"This is not a standard KeePass XML export file.", u"Ceci n'est pas un fichier d'export XML KeePass standard."},
        {plain<ReadFilesDirectoryException>(), u"Cannot read the data storage folder (type 3). Please contact our support.", u"Impossible d'accéder au dossier de stockage des données (type 3). Veuillez contacter notre support."},
        {plain<ProServerNotFoundException>(), u"Tessaly PRO route not found.", u"Une route Tessaly PRO n'a pas été trouvée."},
        {plain<UnauthorizedEmailAddressException>(), u"Unauthorized email address.", u"Adresse email non autorisée."},
        {plain<UserDeactivatedException>(), u"User has been deactivated.", u"L'utilisateur a été désactivé."},
        {plain<UnauthorizedOSException>(), u"You are not authorized to use your PRO vault on this platform.", u"Vous n'êtes pas autorisés à utiliser votre coffre-fort PRO sur cette plateforme."},
        {plain<ProDeviceRevokedException>(), u"Your device was revoked.", u"Votre appareil a été révoqué."},
        {plain<RevokedByAdminException>(), u"Your device was deactivated by an administrator.", u"Votre appareil a été désactivé par un administrateur."},
        {raise(NewEmailAddressException("new@example.org")), u"Your email address has changed.", u"Votre adresse électronique a changé."},
        {plain<PendingAuthorizationException>(), u"Pending authorization.", u"Autorisation en attente"},
        {plain<PendingAdminAuthorizationException>(), u"Waiting for an administrator authorization.", u"En attente d'autorisation d'un administrateur."},
        {plain<WrongValidationCodeException>(), u"Wrong validation code.", u"Code de validation erroné"},
        {plain<ExpiredCodeException>(), u"Your code has expired.", u"Votre code a expiré."},
        {plain<BadDeviceChallengeResponse>(), u"The device authentication has failed (this error does not come from the password you typed).", u"L'authentification d'appareil a échouée (cette erreur ne vient pas du mot de passe que vous avez saisi)."},
        {plain<OutdatedDataException>(), u"The data is obsolete.", u"Les données sont obsolètes."},
        {plain<PasswordResetRequestNotYetAuthorizedException>(), u"Your admin needs to authorize your password reset request.", u"Votre administrateur doit autoriser votre demande de réinitialisation de mot de passe."},
        {plain<PasswordResetRequestNotFoundException>(), u"The password reset request was not found on the server.", u"La demande de réinitialisation de mot de passe n'a pas été trouvée sur le serveur."},
        {plain<PasswordResetRequestBadTokenException>(), u"Wrong code.", u"Code erroné."},
        {plain<PasswordResetRequestExpiredTokenException>(), u"Code expired.", u"Code expiré."},
        {plain<PasswordBackupDecryptionException>(), u"The password backup cannot be decrypted on this device. Try again from another of your devices, or contact your administrator.", u"La sauvegarde du mot de passe ne peut pas être déchiffrée sur cet appareil. Essayez depuis un autre de vos appareils, ou contactez votre administrateur."},
        {plain<LastOwnerException>(), u"You are the last owner of this shared vault.", u"Vous êtes le dernier propriétaire de ce coffre-fort partagé."},
        {plain<ForbiddenOperationWhenOffline>(), u"This operation is forbidden when offline to avoid inconsistencies.", u"Cette opération est interdite hors ligne pour éviter des incohérences."},
        {plain<RevokedContactException>(), u"The contact has been revoked.", u"Le contact a été révoqué."},
        {plain<PendingInvitationException>(), u"Contact invitation is still pending.", u"L'invitation du contact est encore en attente."},
        {plain<SharedVaultAccessRevokedException>(), u"Your access to this shared vault has been revoked.", u"Votre accès à ce coffre-fort partagé a été révoqué."},
        {plain<SharedVaultInsufficientRightsException>(), u"Your access to this shared vault no longer allows this change.", u"Votre accès à ce coffre-fort partagé ne permet plus cette modification."},
        {plain<SharedVaultMissingException>(), u"The shared vault was not found on server.", u"Le coffre-fort partagé n'a pas été trouvé sur le serveur."},
        {plain<SelfInvitationException>(), u"You cannot be a trusted contact for yourself.", u"Vous ne pouvez pas être un contact de confiance pour vous-même."},
        {plain<ContactInvitationRevokedException>(), u"This invitation has been cancelled.", u"Cette invitation a été annulée."},
        {plain<IncompleteServerUpdateException>(), u"Incomplete synchronisation.", u"Synchronisation incomplète."},
        {plain<WrongMasterPasswordException>(), u"Wrong master password.", u"Mot de passe maître erroné"},
        {plain<CorruptedVaultDataException>(), u"Your data cannot be decrypted, it might be corrupted. Please contact our support.", u"Impossible de déchiffrer vos données. Elles ont peut-être été corrompues. Veuillez contacter notre support."},
        {plain<EmptyVaultDataException>(), u"No data for this vault.", u"Aucune donnée pour ce coffre-fort."},
        {plain<VaultLockedException>(), u"This vault is locked.", u"Ce coffre-fort est verrouillé."},
        {plain<DecryptionException>(), u"Cannot decrypt data.", u"Impossible de déchiffrer les données."},
        {plain<PersoDeviceRevokedException>(), u"Your device was revoked.", u"Votre appareil a été révoqué."},
        {plain<MissingVaultSyncIdException>(), u"Your vault misses a technical id, please unlock it again.", u"Il manque un identifiant technique dans votre coffre-fort, veuillez le déverrouiller à nouveau."},
        {plain<MoveSharedVaultInsideSharedVaultException>(), u"Cannot move a shared folder to another shared folder", u"Impossible de déplacer un dossier partagé dans un autre dossier partagé"},
        {plain<CannotShareAFolderAlreadyContainingASharedFolder>(), u"A folder containing a shared folder cannot be shared.", u"Un dossier contenant un dossier partagé ne peut pas être partagé."},
        {plain<PasswordChangeAbortedForBackupError>(), u"The password was not set because your data backup could not be updated (maybe an internet connection error).", u"Le mot de passe n'a pas été configuré car votre sauvegarde de données n'a pas pu être mise-à-jour (peut-être un problème de connexion internet)."},
        {plain<PhysicalTransferBadId>(), u"Incorrect code (first part)", u"Code incorrect (première partie)"},
        {plain<PhysicalTransferBadCode>(), u"Invalid code", u"Code erroné"},
        {plain<PhysicalTransferExpired>(), u"Expired code", u"Code expiré"},
        {plain<PhysicalTransferAlreadyConsumed>(), u"This code has already been consumed", u"Ce code a déjà été consommé"},
        {plain<DeviceIndexTakenException>(), u"Another device joined this vault at the same time. Please try again with a new code.", u"Un autre appareil a rejoint ce coffre-fort au même moment. Veuillez réessayer avec un nouveau code."},
        {raise(UnknownError(std::make_exception_ptr(std::runtime_error("boom")))), u"An error occured.", u"Une erreur est survenue"},
        {plain<SSOEmailMismatchException>(), u"Your vault's email address does not match the SSO identifier you used.", u"L'adresse email de votre coffre-fort ne correspond pas à l'identifiant SSO que vous avez utilisé."},
        {plain<WebBrowserUnavailableException>(), u"No web browser could be opened for the single sign-on. Install a web browser or choose a default one, then try again.", u"Aucun navigateur web n'a pu être ouvert pour l'authentification unique. Installez un navigateur web ou choisissez-en un par défaut, puis réessayez."},
        {plain<ShamirRecoveryAlreadyPendingException>(), u"The fallback recovery procedure has already been activated on another device.", u"La procédure de récupération de secours a déjà été activée sur un autre appareil."},
        {plain<ShamirConfigNotFoundException>(), u"The fallback recovery procedure has not been configured for your vault.", u"La procédure de récupération de secours n'a pas été configurée pour votre coffre-fort."},
        {plain<SharingPublicKeyMismatchException>(), u"POTENTIAL HACK ATTEMPT! Sharing public key was changed on the server.", u"PROBABLE TENTATIVE DE HACK\u00a0! La clé publique de partage a été changée sur le serveur."},
        {plain<SigningPublicKeyMismatchException>(), u"POTENTIAL HACK ATTEMPT! Signing public key was changed on the server.", u"PROBABLE TENTATIVE DE HACK\u00a0! La clé publique de signature a été changée sur le serveur."},
        {plain<AlreadySignedException>(), u"You have already approved or refused this change.", u"Vous avez déjà accepté ou refusé ce changement."},
        {raise(IncorrectShamirConfigChainException("bad link")), u"Security alert: The fallback protocole configuration seems to have been corrupted!", u"Alerte de sécurité\u00a0: La configuration du protocole de secours semble avoir été corrompue\u00a0!"},
        // Messages with data: the data is put in as it is, even when it looks like a placeholder.
        {raise(UnexpectedApiResult("https://server/x", 418, "I'm a teapot", "body")), u"Network error: I'm a teapot",
         u"Erreur réseau\u00a0: I'm a teapot"},
        {raise(BiometricOtherException("sensor busy")), u"Biometric authentication failed: sensor busy",
         u"L'authentification biométrique a échoué : sensor busy"},
        {raise(ConnectorForbiddenException("Partner says no")), u"Partner says no", u"Partner says no"},
        {raise(ConnectorAccountConnectionRefusedException(403)), u"Connection refused by partner: error 403.",
         u"Connexion refusée par le partenaire\u00a0: erreur 403."},
        // The reader's own English stays in the log: the user reads its meaning in the language.
        {raise(CSVWrongFormatException("The file \"a.csv\": No suitable delimiter could be found",
                                       {.kind = CsvProblem::Kind::noSuitableDelimiter})),
         u"Wrong CSV format: the first line must name the columns the import reads (name, urls, username, password, "
         u"note, folder, totp), separated by commas.",
         u"Format CSV incorrect : la première ligne doit nommer les colonnes que l'import lit (name, urls, username, "
         u"password, note, folder, totp), séparées par des virgules."},
        {raise(ImportFileException("The file \"a.xml\"", "is not well-formed XML (Opening and ending tag mismatch.)")),
         u"This file cannot be imported: it is damaged or not a file of its kind.",
         u"Ce fichier ne peut pas être importé : il est endommagé ou n'est pas un fichier de ce type."},
        {raise(AuthBlockedException(kNow + std::chrono::milliseconds(90'700))),
         u"Too many failed attempts. Please try again in 90s.",
         u"Trop de tentatives échouées. Veuillez réessayer dans 90s."},
        {raise(UnableToDecryptProSharedVaultException(7, "Team %1")), u"Unable to decrypt shared vault Team %1.",
         u"Impossible de déchiffrer le coffre-fort partagé Team %1."},
        {raise(SharedVaultSecretKeyDecryptionError("42")),
         u"Error on the shared vault 42. An unauthorized person may be trying to access it.",
         u"Erreur sur le coffre-fort partagé 42. Une personne non-autorisée tente peut-être d'y accéder."},
        {raise(ContactMessageDecryptionException("Bob %2")), u"Some objects sent by Bob %2 could not be decrypted",
         u"Certains objets envoyés par Bob %2 n'ont pas pu être déchiffrés."},
        // Neither the request, the address nor the transport's error reach the user.
        {raise(HttpTransportException("POST", "https://server/a?b=%1", "TESSALY_WINHTTP_5 ERROR_WINHTTP_CANNOT_CONNECT")),
         u"You have no internet connection.", u"Vous n'êtes pas connecté à internet."},
        {raise(CannotOpenBrowser("Firefox", 1, "not found")), u"Error opening Firefox", u"Erreur d'ouverture de Firefox"},
        {raise(SSOProgrammingError("invalid_grant")), u"invalid_grant", u"invalid_grant"},
        {raise(MicrosoftStoreError("0x80", "Store unavailable")), u"Store unavailable", u"Store unavailable"},
        {raise(WindowsKeychainMigrationException("migration failed")), u"migration failed", u"migration failed"},
    };
}

// Adds the comparison in two languages to the language switching inherited from LanguageTest.
// Tests can also call useEnglish and useFrench themselves when they need one language only.
class ExceptionMessagesTest : public test::LanguageTest {
protected:
    // Checks one row in both languages and leaves French loaded on return. A loop over rows needs
    // no reset, since the next call loads English first, but an English check placed after this
    // call has to switch back itself. The checks are non-fatal, so a wrong row does not hide the
    // rows after it.
    void expectMessages(const Case& c)
    {
        // Needed from the second row on, because the row before has left French loaded.
        useEnglish();
        // Wrapping the expected text in an optional makes an exception without a message an
        // ordinary mismatch: an empty result is unequal to any text, and nothing has to be
        // dereferenced. The failure does not name the row, so the expected sentence is what tells
        // which one it was.
        EXPECT_EQ(exceptionMessage(c.error, kNow), std::optional<QString>(QString::fromUtf16(c.english)));
        useFrench();
        // The same exception object is asked again after the switch, so its sentence has to be
        // made on request and cannot be fixed in one language when the exception is built.
        EXPECT_EQ(exceptionMessage(c.error, kNow), std::optional<QString>(QString::fromUtf16(c.french)));
    }
};

// Every reason an import file is refused for, told in the language without the reader's text.
TEST_F(ExceptionMessagesTest, ImportRefusalsSayTheirReasonInTheLanguage)
{
    using Kind = CsvProblem::Kind;
    using Reason = ImportFileException::Reason;
    // Inside this test the array hides the function cases(). The values in CsvProblem fill the
    // sentence: row 3, cells 1 and expected 3 become "row 3 holds only 1 of the header's 3 cells".
    // For tooManyCells, expected carries the limit instead, shown as 4000000 without digit
    // grouping. An exception built from a text alone, as in the "bad_alloc" row, gets the general
    // "cannot be read". ImportFileException is given a Reason but no number as a value, so 64 MB,
    // 65536 and one million belong to the fixed wording of their sentences.
    const Case cases[] = {
        {raise(CSVWrongFormatException("a quoted cell has no closing quote", {.kind = Kind::quoteNotClosed})),
         u"Wrong CSV format: a cell opens a quote that is never closed.",
         u"Format CSV incorrect : une cellule ouvre des guillemets qui ne sont jamais fermés."},
        {raise(CSVWrongFormatException("row 3 has 1 cell where the header has 3",
                                       {.kind = Kind::shortRow, .row = 3, .cells = 1, .expected = 3})),
         u"Wrong CSV format: row 3 holds only 1 of the header's 3 cells.",
         u"Format CSV incorrect : la ligne 3 ne contient que 1 des 3 cellules de l'en-tête."},
        {raise(CSVWrongFormatException("the file holds more than 4000000 cells", {.kind = Kind::tooManyCells, .expected = 4000000})),
         u"Wrong CSV format: the file holds more than 4000000 cells.",
         u"Format CSV incorrect : le fichier contient plus de 4000000 cellules."},
        {raise(CSVWrongFormatException("bad_alloc")), u"Wrong CSV format: the file cannot be read.",
         u"Format CSV incorrect : le fichier ne peut pas être lu."},
        {raise(CSVWrongFormatException("the first line names no column the import reads", {.kind = Kind::noKnownColumn})),
         u"Wrong CSV format: the first line must name the columns the import reads (name, urls, username, password, "
         u"note, folder, totp), and it names none of them.",
         u"Format CSV incorrect : la première ligne doit nommer les colonnes que l'import lit (name, urls, username, "
         u"password, note, folder, totp), et elle n'en nomme aucune."},
        {raise(ImportFileException("The JSON file", "does not hold export rows: Type mismatch", Reason::notRows)),
         u"This file cannot be imported: the import reads only the JSON that Tessaly exports (a list of name, urls, "
         u"username, password, note, folder, totp); from another manager, import a CSV.",
         u"Ce fichier ne peut pas être importé : seul le JSON exporté par Tessaly est lu (liste de name, urls, "
         u"username, password, note, folder, totp)\u00a0; d'un autre gestionnaire, importez un CSV."},
        {raise(ImportFileException("The file", "is larger than the 64 MB an import reads", Reason::tooLarge)),
         u"This file cannot be imported: it is larger than an import reads (64 MB).",
         u"Ce fichier ne peut pas être importé : il dépasse la taille qu'un import lit (64 Mo)."},
        {raise(ImportFileException("The file", "has a folder path of more than 100 folders", Reason::tooDeep)),
         u"This file cannot be imported: it nests folders or elements too deeply.",
         u"Ce fichier ne peut pas être importé : il imbrique des dossiers ou des éléments trop profondément."},
        {raise(ImportFileException("The XLSX file", "holds more text once read than an import takes", Reason::tooMuchText)),
         u"This file cannot be imported: it holds more text once read than an import takes.",
         u"Ce fichier ne peut pas être importé : une fois lu, il contient plus de texte qu'un import n'en prend."},
        {raise(ImportFileException("The file", "has a one-time-password link with a number that cannot be read",
                                   Reason::oneTimePassword)),
         u"This file cannot be imported: a one-time-password setting in it cannot be read.",
         u"Ce fichier ne peut pas être importé : un réglage de mot de passe à usage unique qu'il contient ne peut pas être lu."},
        {raise(ImportFileException("The JSON file", "holds more than 1000000 objects", Reason::tooManyElements)),
         u"This file cannot be imported: it holds more elements than an import takes (one million).",
         u"Ce fichier ne peut pas être importé : il contient plus d'éléments qu'un import n'en prend (un million)."},
        {raise(ImportFileException("The XLSX file", "lists more than 65536 sheets", Reason::tooManySheets)),
         u"This file cannot be imported: it lists more sheets than an import reads (65536).",
         u"Ce fichier ne peut pas être importé : il liste plus de feuilles qu'un import n'en lit (65536)."},
        {raise(ImportFileException("The file", "needs more memory than this machine has", Reason::outOfMemory)),
         u"This file cannot be imported: it needs more memory than this machine has.",
         u"Ce fichier ne peut pas être importé : il demande plus de mémoire que cette machine n'en a."},
    };
    // The rows are not compared with the members of the two enums, so a Kind or Reason added later
    // needs its row added here by hand.
    for (const Case& c : cases) expectMessages(c);
}

// A revocation or a deactivation found while changes waited to be sent says how many will never
// be, and of which elements when they are known.
TEST_F(ExceptionMessagesTest, ARefusedDeviceSaysHowManyChangesWereNotSentAndOfWhat)
{
    // The first argument is the number of unsent changes, the second the names of the elements
    // concerned. With 0 the sentence about changes is left out, and the text equals that of the
    // plain exception in cases(). With names, each one is put in quotes and they are joined by
    // commas; their number need not match the count, as 3 changes stand beside two names. Without
    // names the "Elements changed" part is missing altogether, not shown empty.
    const Case cases[] = {
        {raise(ProDeviceRevokedException(0)), u"Your device was revoked.", u"Votre appareil a été révoqué."},
        {raise(ProDeviceRevokedException(1)),
         u"Your device was revoked. 1 change made on this device was not sent and never will be.",
         u"Votre appareil a été révoqué. 1 modification faite sur cet appareil n'a pas été envoyée et ne le sera jamais."},
        {raise(ProDeviceRevokedException(3)),
         u"Your device was revoked. 3 changes made on this device were not sent and never will be.",
         u"Votre appareil a été révoqué. 3 modifications faites sur cet appareil n'ont pas été envoyées et ne le seront jamais."},
        {raise(PersoDeviceRevokedException(2)),
         u"Your device was revoked. 2 changes made on this device were not sent and never will be.",
         u"Votre appareil a été révoqué. 2 modifications faites sur cet appareil n'ont pas été envoyées et ne le seront jamais."},
        {raise(RevokedByAdminException(1, {"Team wiki"})),
         u"Your device was deactivated by an administrator. 1 change made on this device was not sent and never will be. Elements changed: \"Team wiki\".",
         u"Votre appareil a été désactivé par un administrateur. 1 modification faite sur cet appareil n'a pas été envoyée et ne le sera jamais. Éléments modifiés : \"Team wiki\"."},
        {raise(RevokedByAdminException(3, {"Team wiki", "Payroll"})),
         u"Your device was deactivated by an administrator. 3 changes made on this device were not sent and never will be. Elements changed: \"Team wiki\", \"Payroll\".",
         u"Votre appareil a été désactivé par un administrateur. 3 modifications faites sur cet appareil n'ont pas été envoyées et ne le seront jamais. Éléments modifiés : \"Team wiki\", \"Payroll\"."},
        // Changes about elements no longer named (deleted ones) are counted all the same.
        {raise(RevokedByAdminException(2)),
         u"Your device was deactivated by an administrator. 2 changes made on this device were not sent and never will be.",
         u"Votre appareil a été désactivé par un administrateur. 2 modifications faites sur cet appareil n'ont pas été envoyées et ne le seront jamais."},
    };
    // Both languages need checking for each count, as each has its own singular and plural
    // wording: 1 gives "was not sent" and "n'a pas été envoyée", 2 gives "were not sent" and
    // "n'ont pas été envoyées".
    for (const Case& c : cases) expectMessages(c);
}

// Runs the whole main table. The number of rows is checked first, because the loop alone would
// still pass if a row were lost in an edit.
TEST_F(ExceptionMessagesTest, EveryMessageInEnglishAndFrench)
{
    // Kept in a variable so that the rows counted are the very rows compared.
    const auto table = cases();
    // A wrong count ends the test here, before any text is compared. Adding or removing a row in
    // cases() means changing this figure as well. The u suffix makes the literal unsigned like
    // size(), which avoids a comparison between signed and unsigned values.
    ASSERT_EQ(table.size(), 89u);
    // 89 rows in two languages make 178 comparisons, with a switch of language before each one.
    for (const Case& c : table) expectMessages(c);
}

// The two kinds of space look alike, so an edit of the translation can exchange them unseen. The
// count changes when a message gains its first no-break space or loses its last. It does not tell
// which message changed, and one gain beside one loss leaves it at 5; the exact comparison of each
// row covers both cases.
TEST_F(ExceptionMessagesTest, NoBreakSpacesOnlyWhereTheFrenchTextHasThem)
{
    // One switch is enough, since nothing in the loop changes the language. It has to come first:
    // the expected English texts hold no no-break space, so the count would be 0 without it.
    useFrench();
    int withNoBreakSpace = 0;
    // The loop itself keeps the returned vector alive until it ends, so the references to its rows
    // stay valid.
    for (const Case& c : cases()) {
        // The dereference requires a message for each row, which is the condition
        // EveryMessageInEnglishAndFrench checks. kNow is passed for the AuthBlockedException row,
        // whose seconds are counted from it.
        const QString french = *exceptionMessage(c.error, kNow);
        // contains adds one for a message however many such spaces it holds: the configuration
        // chain alert has two, before its colon and before its exclamation mark, and counts once.
        // A message with an ordinary space before its colon, such as the "sensor busy" one, adds
        // nothing.
        if (french.contains(QChar(0x00a0))) ++withNoBreakSpace;
    }
    // Network error, connection refused, both key mismatches and the configuration chain alert.
    EXPECT_EQ(withNoBreakSpace, 5);
}

// A local member of the family that no row names.
class UnlistedException final : public UserException {
public:
    // The base class receives the class name as its text, and the test below expects that this
    // text is not handed out as a message.
    UnlistedException() : UserException("UnlistedException") {}
};

// Belonging to the family or carrying familiar words is not enough to get a sentence. An exception
// without one gives an empty optional and not a default text, which leaves the choice of a
// fallback to the caller; exceptionMessageOrGeneric is the variant that supplies one.
TEST_F(ExceptionMessagesTest, OnlyTheExactClassHasAMessage)
{
    // UnlistedException derives from UserException, so the empty result shows that the base class
    // lends no sentence to the classes below it.
    EXPECT_EQ(exceptionMessage(raise(UnlistedException())), std::nullopt);
    EXPECT_EQ(exceptionMessage(raise(FolderCycleException("f1"))), std::nullopt);
    // Not to be confused with VaultLockedException, which does have a sentence in cases().
    EXPECT_EQ(exceptionMessage(raise(LockedVaultException(3))), std::nullopt);
    // The text is the name of a listed class but the type is std::runtime_error, so a lookup that
    // went by what() would wrongly answer with the master password sentence.
    EXPECT_EQ(exceptionMessage(raise(std::runtime_error("WrongMasterPasswordException"))), std::nullopt);
    // A null pointer holds nothing to classify, and std::rethrow_exception requires a non-null
    // one, so this case has to be settled before any rethrow.
    EXPECT_EQ(exceptionMessage(std::exception_ptr()), std::nullopt);
    // Any copyable type can be thrown, and an int does not derive from std::exception; a handler
    // for that base alone would let it escape instead of giving an empty result.
    EXPECT_EQ(exceptionMessage(std::make_exception_ptr(42)), std::nullopt);
}

// Ties the fallback text to the sentence of UnknownError. The order of the checks matters: the
// English ones come first, while the fixture's starting language is still loaded, and the French
// ones after the switch.
TEST_F(ExceptionMessagesTest, GenericMessageMatchesUnknownError)
{
    // Built before the language changes and read only after it. The "x" of the wrapped exception
    // must not show in the sentence.
    const auto unknown = raise(UnknownError(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_EQ(genericErrorMessage(), QStringLiteral("An error occured."));
    // std::runtime_error has no sentence of its own, as OnlyTheExactClassHasAMessage checks, so
    // this call has to take the fallback.
    EXPECT_EQ(exceptionMessageOrGeneric(raise(std::runtime_error("x"))), genericErrorMessage());
    useFrench();
    // The same function gave English a moment ago, so its text must be looked up at each call; one
    // kept from the first call would fail here.
    EXPECT_EQ(genericErrorMessage(), QStringLiteral("Une erreur est survenue"));
    // An optional equals a plain QString only when it holds a value, so an empty result fails here
    // too.
    EXPECT_EQ(exceptionMessage(unknown), genericErrorMessage());
}

// The remaining time is cut down to whole seconds and not rounded: 999 ms gives 0s where rounding
// would give 1s, just as 90'700 ms in cases() gives 90s and not 91s. A user can therefore read 0s
// while a fraction of a second is still left to wait.
TEST_F(ExceptionMessagesTest, BlockedSecondsAreWholeSecondsFromNow)
{
    const auto blocked = raise(AuthBlockedException(kNow + std::chrono::milliseconds(999)));
    EXPECT_EQ(exceptionMessage(blocked, kNow), QStringLiteral("Too many failed attempts. Please try again in 0s."));
}

}  // namespace
}  // namespace tessaly
