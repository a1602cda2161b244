/*
 * Turns an exception of the app's own family into the sentence the user reads. exceptionMessage
 * takes the exception's dynamic class, looks it up in table() and calls the function stored there
 * with the exception and the current time. The row builders plain, withData, deviceRefused and
 * details each make one kind of entry, from a fixed sentence to one filled with the exception's
 * data. Rows keep the English source and translate it at every call, so a change of language shows
 * in the next message without rebuilding the table.
 */
#include "ui/l10n/exception_messages.h"

#include <functional>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <QCoreApplication>
#include <QStringList>

#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/import_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "stories/import/import_errors.h"
#include "stories/import/import_table.h"
#include "stories/import/xlsx_reader.h"

namespace tessaly {

namespace {

// The translation context used by the lookups below. It must stay equal to the literal written in
// each QT_TRANSLATE_NOOP: the extraction tool files the texts under that literal, and a lookup
// under another context finds nothing and returns the English source.
constexpr const char* kContext = "ExceptionMessages";

using Message = std::function<QString(const TessalyException&, const DateTime& now)>;
using Row = std::pair<std::type_index, Message>;

// Looks the text up at the moment of the call. When no installed translator knows the text, Qt
// returns the source itself, which is why English needs no translation to be loaded. The argument
// must match a marked source text exactly, since the text is the key.
QString translated(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

// The bytes are decoded as UTF-8, so accented names in an exception's data come out whole.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// An exception that carries no details gives an empty text.
QString detailsOf(const TessalyException& e)
{
    return q(e.details().value_or(std::string()));
}

// A row whose sentence depends on the class alone. The function keeps the pointer, not a copy of
// the characters, so the source must live as long as the table; string literals do. typeid(E)
// names exactly E, so classes derived from it do not match this row.
template <class E>
Row plain(const char* source)
{
    return {typeid(E), [source](const TessalyException&, const DateTime&) { return translated(source); }};
}

// A message whose %1, %2... come from the exception; the data is never read as a pattern.
template <class E, class Data>
Row withData(const char* source, Data data)
{
    // The cast is unchecked. It holds because exceptionMessage reaches this function only through
    // the key typeid(E), so the object is an E. The pattern is translated first and handed to the
    // callback, which puts the data in afterwards; the translation lookup therefore sees only the
    // fixed source text.
    return {typeid(E), [source, data](const TessalyException& e, const DateTime& now) {
                return data(static_cast<const E&>(e), translated(source), now);
            }};
}

// "name, urls, username, password, note, folder, totp": the names as the file must spell them.
QString importColumnList()
{
    QStringList names;
    // A string_view need not end with a null character, so its length is passed along with its
    // data. Each byte becomes one character, which is right for names within Latin-1.
    for (const std::string_view name : importColumnNames()) names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return names.join(QStringLiteral(", "));
}

// The reader's error of a CSV file in the interface language, never the reader's own English.
QString csvProblemText(const CsvProblem& problem)
{
    // The texts start in lower case because they follow "Wrong CSV format: " in the row of
    // CSVWrongFormatException. There is no default label, which lets a compiler warn when a new
    // kind is added without a text.
    switch (problem.kind) {
    case CsvProblem::Kind::noSuitableDelimiter:
        // Under every separator the first line is one cell: most often a file without a header.
        // Commas alone are named: the toast has no room for the other separators.
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "the first line must name the columns the import reads (%1), separated by commas."))
            .arg(importColumnList());
    // Unlike the case above, a separator did split the first line here, so the text speaks of the
    // names and not of the commas.
    case CsvProblem::Kind::noKnownColumn:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "the first line must name the columns the import reads (%1), and it names none of them."))
            .arg(importColumnList());
    case CsvProblem::Kind::quoteNotClosed:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "a cell opens a quote that is never closed."));
    case CsvProblem::Kind::shortRow:
        // Each arg call fills the lowest-numbered marker still present, so the order must be row,
        // cells, expected. With row 3, cells 2 and expected 5 the text reads "row 3 holds only 2
        // of the header's 5 cells." A translation may move the markers, because their numbers and
        // not their places decide.
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "row %1 holds only %2 of the header's %3 cells."))
            .arg(problem.row)
            .arg(problem.cells)
            .arg(problem.expected);
    case CsvProblem::Kind::tooManyCells:
        // Here expected carries the limit on cells in the file, whereas for a short row it carries
        // the number of cells in the header.
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "the file holds more than %1 cells.")).arg(problem.expected);
    case CsvProblem::Kind::other:
        break;
    }
    // Reached by the kind "other", and by a value that matches none of the cases.
    return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "the file cannot be read."));
}

// Each text completes "This file cannot be imported: ", which is why it starts in lower case and
// speaks of the file as "it". A reason with no case of its own ends at the last return.
QString importFileReasonText(ImportFileException::Reason reason)
{
    switch (reason) {
    case ImportFileException::Reason::notRows:
        // Tessaly's JSON keys are the CSV's column names.
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "the import reads only the JSON that Tessaly exports (a list of %1); from another manager, import a CSV."))
            .arg(importColumnList());
    // The limit is spelled out in the source text, which is also the key of its translation. If
    // the limit changes, this sentence and its translation have to change together; the same goes
    // for the million elements below.
    case ImportFileException::Reason::tooLarge:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it is larger than an import reads (64 MB)."));
    case ImportFileException::Reason::tooDeep:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it nests folders or elements too deeply."));
    case ImportFileException::Reason::tooMuchText:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it holds more text once read than an import takes."));
    case ImportFileException::Reason::oneTimePassword:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "a one-time-password setting in it cannot be read."));
    case ImportFileException::Reason::tooManyElements:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it holds more elements than an import takes (one million)."));
    case ImportFileException::Reason::tooManySheets:
        // The number in the sentence is plain text, so the compiler compares the constant with it
        // instead. Changing kMaxXlsxSheets stops the build here until the sentence, its
        // translation and this check are brought into line.
        static_assert(kMaxXlsxSheets == 65536, "the text names the limit");
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it lists more sheets than an import reads (65536)."));
    case ImportFileException::Reason::outOfMemory:
        return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it needs more memory than this machine has."));
    // Shares the closing text with values that match no case.
    case ImportFileException::Reason::damaged:
        break;
    }
    return translated(QT_TRANSLATE_NOOP("ExceptionMessages", "it is damaged or not a file of its kind."));
}

// A device refused while changes waited says how many of them will never be sent, and what they
// were about when that is known.
template <class E>
Row deviceRefused(const char* refusal)
{
    // E must offer unsentChanges() and changedElements(). The cast relies, as in withData, on the
    // row being found under the exact class. With two named elements and three changes the result
    // is: Your device was revoked. 3 changes made on this device were not sent and never will be.
    // Elements changed: "A", "B".
    return {typeid(E), [refusal](const TessalyException& e, const DateTime&) {
                const E& refused = static_cast<const E&>(e);
                const QString said = translated(refusal);
                const std::size_t unsent = refused.unsentChanges();
                // With nothing lost the refusal stands alone, and the element names are not looked
                // at.
                if (unsent == 0) return said;
                // Singular and plural are two separate source texts, because the lookup passes no
                // count to Qt. Zero has already returned above, so a test for exactly one is
                // enough in French too, where zero would otherwise take the singular.
                const QString lost =
                    unsent == 1
                        ? translated(QT_TRANSLATE_NOOP("ExceptionMessages",
                                                       "1 change made on this device was not sent and never will be."))
                        : translated(QT_TRANSLATE_NOOP("ExceptionMessages",
                                                       "%1 changes made on this device were not sent and never will be."))
                              .arg(QString::number(unsent));
                QString text = said + QLatin1Char(' ') + lost;
                // The count may be known while the names are not; the message then ends after the
                // count.
                if (refused.changedElements().empty()) return text;
                QStringList names;
                // The + operators bind tighter than <<, so each list entry is one complete quoted
                // name. The quotes keep a name that contains a comma apart from its neighbours
                // once the list is joined.
                for (const std::string& name : refused.changedElements()) names << QLatin1Char('"') + q(name) + QLatin1Char('"');
                // The names are joined first and inserted by a single arg call, the last one made
                // on the text. A name containing "%1" therefore stays as written; filling the
                // markers name by name would replace it.
                return text + QLatin1Char(' ') +
                       translated(QT_TRANSLATE_NOOP("ExceptionMessages", "Elements changed: %1."))
                           .arg(names.join(QStringLiteral(", ")));
            }};
}

// Shows the exception's own details as the whole message. The text does not pass through
// translated(), so it appears in the language and wording given to the exception when it was
// thrown; whoever throws one of these classes writes for the user.
template <class E>
Row details()
{
    return {typeid(E), [](const TessalyException& e, const DateTime&) { return detailsOf(e); }};
}

// Built at the first call and not changed afterwards. The language guarantees that a function's
// static is initialised once even when several threads arrive together, and the returned reference
// stays valid until the program ends.
const std::unordered_map<std::type_index, Message>& table()
{
    static const std::unordered_map<std::type_index, Message> rows = [] {
        // One row for each class that has a message; a new class needs its header above and a row
        // here. Its place in the list has no effect, as the lookup is by key. A class must not be
        // listed twice: the map keeps one entry per key and drops the other without an error.
        const Row list[] = {
    plain<ServerInternalErrorException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The server encountered an internal error.")),
    plain<TimeOutAPIException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The server request timed out.")),
    plain<DeprecatedAppException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your app is not up to date.")),
    plain<NoDataBackupForThisContact>(QT_TRANSLATE_NOOP("ExceptionMessages", "No data backup for this contact.")),
    plain<CannotDecryptBackupData>(QT_TRANSLATE_NOOP("ExceptionMessages", "Cannot decrypt backup data. Please contact our support.")),
    plain<NoMasterPasswordBackupForThisContact>(QT_TRANSLATE_NOOP("ExceptionMessages", "No master password backup for this contact.")),
    plain<BiometryNotUsedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometry not configured.")),
    plain<BiometricFailedDecryptionException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Failed to decrypt data using biometry.")),
    plain<BiometricOkButCorruptException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Successfully decrypted data but it is corrupted.")),
    plain<BiometricCancelledByUserException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication cancelled.")),
    plain<BiometricFailedAuthException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication failed.")),
    plain<BiometricLockoutException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication failed and has been temporarily disabled by the system.")),
    plain<BiometricSecurityUpdateRequiredException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication is disabled because a security update is required on your system.")),
    plain<BiometricDeviseBusyException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication failed because it is being used on another app.")),
    plain<BiometricMissingDeviceException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication failed because the device is missing.")),
    plain<BiometricNotEnrolledException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication failed because the user is no longer enrolled.")),
    plain<BiometricDisabledByPolicyException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication is disabled by system policy.")),
    plain<BiometrySetupException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Cannot setup biometry if master password is not set.")),
    plain<BadCryptoFormatException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The format of the encrypted data was not the expected one. Please update your application.")),
    plain<CSVEmptyException>(QT_TRANSLATE_NOOP("ExceptionMessages", "CSV file is empty.")),
    plain<NotKeepassFileException>(QT_TRANSLATE_NOOP("ExceptionMessages", "This is not a standard KeePass XML export file.")),
    plain<ReadFilesDirectoryException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Cannot read the data storage folder (type 3). Please contact our support.")),
    plain<ProServerNotFoundException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Tessaly PRO route not found.")),
    plain<UnauthorizedEmailAddressException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Unauthorized email address.")),
    plain<UserDeactivatedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "User has been deactivated.")),
    plain<UnauthorizedOSException>(QT_TRANSLATE_NOOP("ExceptionMessages", "You are not authorized to use your PRO vault on this platform.")),
    deviceRefused<ProDeviceRevokedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your device was revoked.")),
    deviceRefused<RevokedByAdminException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your device was deactivated by an administrator.")),
    plain<NewEmailAddressException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your email address has changed.")),
    plain<PendingAuthorizationException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Pending authorization.")),
    plain<PendingAdminAuthorizationException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Waiting for an administrator authorization.")),
    plain<WrongValidationCodeException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Wrong validation code.")),
    plain<ExpiredCodeException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your code has expired.")),
    plain<BadDeviceChallengeResponse>(QT_TRANSLATE_NOOP("ExceptionMessages", "The device authentication has failed (this error does not come from the password you typed).")),
    plain<OutdatedDataException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The data is obsolete.")),
    plain<PasswordResetRequestNotYetAuthorizedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your admin needs to authorize your password reset request.")),
    plain<PasswordResetRequestNotFoundException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The password reset request was not found on the server.")),
    plain<PasswordResetRequestBadTokenException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Wrong code.")),
    plain<PasswordResetRequestExpiredTokenException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Code expired.")),
    plain<PasswordBackupDecryptionException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The password backup cannot be decrypted on this device. Try again from another of your devices, or contact your administrator.")),
    plain<LastOwnerException>(QT_TRANSLATE_NOOP("ExceptionMessages", "You are the last owner of this shared vault.")),
    plain<ForbiddenOperationWhenOffline>(QT_TRANSLATE_NOOP("ExceptionMessages", "This operation is forbidden when offline to avoid inconsistencies.")),
    plain<RevokedContactException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The contact has been revoked.")),
    plain<PendingInvitationException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Contact invitation is still pending.")),
    plain<SharedVaultAccessRevokedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your access to this shared vault has been revoked.")),
    plain<SharedVaultInsufficientRightsException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your access to this shared vault no longer allows this change.")),
    plain<SharedVaultMissingException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The shared vault was not found on server.")),
    plain<SelfInvitationException>(QT_TRANSLATE_NOOP("ExceptionMessages", "You cannot be a trusted contact for yourself.")),
    plain<ContactInvitationRevokedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "This invitation has been cancelled.")),
    plain<IncompleteServerUpdateException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Incomplete synchronisation.")),
    plain<WrongMasterPasswordException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Wrong master password.")),
    plain<CorruptedVaultDataException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your data cannot be decrypted, it might be corrupted. Please contact our support.")),
    plain<EmptyVaultDataException>(QT_TRANSLATE_NOOP("ExceptionMessages", "No data for this vault.")),
    plain<VaultLockedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "This vault is locked.")),
    plain<DecryptionException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Cannot decrypt data.")),
    deviceRefused<PersoDeviceRevokedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your device was revoked.")),
    plain<MissingVaultSyncIdException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your vault misses a technical id, please unlock it again.")),
    plain<MoveSharedVaultInsideSharedVaultException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Cannot move a shared folder to another shared folder")),
    plain<CannotShareAFolderAlreadyContainingASharedFolder>(QT_TRANSLATE_NOOP("ExceptionMessages", "A folder containing a shared folder cannot be shared.")),
    plain<PasswordChangeAbortedForBackupError>(QT_TRANSLATE_NOOP("ExceptionMessages", "The password was not set because your data backup could not be updated (maybe an internet connection error).")),
    plain<PhysicalTransferBadId>(QT_TRANSLATE_NOOP("ExceptionMessages", "Incorrect code (first part)")),
    plain<PhysicalTransferBadCode>(QT_TRANSLATE_NOOP("ExceptionMessages", "Invalid code")),
    plain<PhysicalTransferExpired>(QT_TRANSLATE_NOOP("ExceptionMessages", "Expired code")),
    plain<PhysicalTransferAlreadyConsumed>(QT_TRANSLATE_NOOP("ExceptionMessages", "This code has already been consumed")),
    plain<DeviceIndexTakenException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Another device joined this vault at the same time. Please try again with a new code.")),
    plain<UnknownError>(QT_TRANSLATE_NOOP("ExceptionMessages", "An error occured.")),
    plain<SSOEmailMismatchException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your vault's email address does not match the SSO identifier you used.")),
    plain<WebBrowserUnavailableException>(QT_TRANSLATE_NOOP("ExceptionMessages", "No web browser could be opened for the single sign-on. Install a web browser or choose a default one, then try again.")),
    plain<IdentityProviderUnavailableException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Your organisation's identity provider cannot be reached for the single sign-on. Try again later or contact your administrator.")),
    plain<ShamirRecoveryAlreadyPendingException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The fallback recovery procedure has already been activated on another device.")),
    plain<ShamirConfigNotFoundException>(QT_TRANSLATE_NOOP("ExceptionMessages", "The fallback recovery procedure has not been configured for your vault.")),
    plain<SharingPublicKeyMismatchException>(QT_TRANSLATE_NOOP("ExceptionMessages", "POTENTIAL HACK ATTEMPT! Sharing public key was changed on the server.")),
    plain<SigningPublicKeyMismatchException>(QT_TRANSLATE_NOOP("ExceptionMessages", "POTENTIAL HACK ATTEMPT! Signing public key was changed on the server.")),
    plain<AlreadySignedException>(QT_TRANSLATE_NOOP("ExceptionMessages", "You have already approved or refused this change.")),
    plain<IncorrectShamirConfigChainException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Security alert: The fallback protocole configuration seems to have been corrupted!")),
    withData<UnexpectedApiResult>(QT_TRANSLATE_NOOP("ExceptionMessages", "Network error: %1"),
        [](const UnexpectedApiResult& e, const QString& t, const DateTime&) { return t.arg(q(e.reasonPhrase())); }),
    withData<BiometricOtherException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Biometric authentication failed: %1"),
        [](const BiometricOtherException& e, const QString& t, const DateTime&) { return t.arg(detailsOf(e)); }),
    details<ConnectorForbiddenException>(),
    withData<ConnectorAccountConnectionRefusedException>(
        QT_TRANSLATE_NOOP("ExceptionMessages", "Connection refused by partner: error %1."),
        [](const ConnectorAccountConnectionRefusedException& e, const QString& t, const DateTime&) {
            // Written as plain digits without the locale's grouping, so a status of 403 reads
            // "error 403."
            return t.arg(QString::number(e.statusCode()));
        }),
    withData<CSVWrongFormatException>(QT_TRANSLATE_NOOP("ExceptionMessages", "Wrong CSV format: %1"),
        [](const CSVWrongFormatException& e, const QString& t, const DateTime&) { return t.arg(csvProblemText(e.problem())); }),
    withData<ImportFileException>(QT_TRANSLATE_NOOP("ExceptionMessages", "This file cannot be imported: %1"),
        [](const ImportFileException& e, const QString& t, const DateTime&) { return t.arg(importFileReasonText(e.reason())); }),
    withData<AuthBlockedException>(
        QT_TRANSLATE_NOOP("ExceptionMessages", "Too many failed attempts. Please try again in %1s."),
        [](const AuthBlockedException& e, const QString& t, const DateTime& now) {
            // The one row that uses the time passed to exceptionMessage. The seconds are computed
            // once, when the text is built: a result of 30 gives "Please try again in 30s." and
            // the text does not count down by itself. A screen that wants a current figure has to
            // ask for the message again with a later time.
            return t.arg(QString::number(e.seconds(now)));
        }),
    withData<UnableToDecryptProSharedVaultException>(
        QT_TRANSLATE_NOOP("ExceptionMessages", "Unable to decrypt shared vault %1."),
        [](const UnableToDecryptProSharedVaultException& e, const QString& t, const DateTime&) {
            // This row names the vault, while the next one can be filled only with an identifier
            // taken from sharedVaultId().
            return t.arg(q(e.sharedVaultName()));
        }),
    withData<SharedVaultSecretKeyDecryptionError>(
        QT_TRANSLATE_NOOP("ExceptionMessages",
                          "Error on the shared vault %1. An unauthorized person may be trying to access it."),
        [](const SharedVaultSecretKeyDecryptionError& e, const QString& t, const DateTime&) {
            return t.arg(q(e.sharedVaultId()));
        }),
    withData<ContactMessageDecryptionException>(
        QT_TRANSLATE_NOOP("ExceptionMessages", "Some objects sent by %1 could not be decrypted"),
        [](const ContactMessageDecryptionException& e, const QString& t, const DateTime&) {
            // One message covers several objects, so it names the sender and not the objects.
            return t.arg(q(e.contactName()));
        }),
    // No server answered: the user reads the connection message, never the request, the
    // server's address or the transport's error code (those go to the log).
    plain<HttpTransportException>(QT_TRANSLATE_NOOP("ExceptionMessages", "You have no internet connection.")),
    withData<CannotOpenBrowser>(QT_TRANSLATE_NOOP("ExceptionMessages", "Error opening %1"),
        [](const CannotOpenBrowser& e, const QString& t, const DateTime&) { return t.arg(q(e.browser())); }),
    details<SSOProgrammingError>(),
    details<MicrosoftStoreError>(),
    details<WindowsKeychainMigrationException>(),
        };
        // Copies the rows out of the local array, which disappears when this function returns. The
        // copied functions stay valid because they hold pointers to string literals, not to the
        // array.
        return std::unordered_map<std::type_index, Message>(std::begin(list), std::end(list));
    }();
    return rows;
}

}  // namespace

// Does the lookup for both overloads. The exception is only borrowed for the call, and the
// returned text holds its own copy of what it needs. An empty result means that there is no
// message, which leaves the choice of a fallback to the caller.
std::optional<QString> exceptionMessage(const std::exception& error, const DateTime& now)
{
    // Gives null for an exception outside the family, such as a std::bad_alloc. The row functions
    // take a TessalyException, so the cast is needed for the call below as well as for this test.
    const auto* own = dynamic_cast<const TessalyException*>(&error);
    if (!own) return std::nullopt;
    const auto& rows = table();
    // On a reference to a polymorphic class typeid gives the class of the actual object, not
    // std::exception. An ImportFileException received here through its base therefore finds its
    // own row.
    const auto row = rows.find(std::type_index(typeid(error)));
    if (row == rows.end()) return std::nullopt;
    return row->second(*own, now);
}

// Unwraps a stored exception, for example one carried over from another thread, and passes it to
// the overload above.
std::optional<QString> exceptionMessage(const std::exception_ptr& error, const DateTime& now)
{
    // Must come before the rethrow, since std::rethrow_exception has undefined behaviour on a null
    // pointer.
    if (!error) return std::nullopt;
    try {
        // Standard C++ offers no direct access to the object behind an exception_ptr, so it is
        // thrown again and caught at once. Catching by reference matters: a copy would be cut down
        // to std::exception and lose the class that the table is searched by.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return exceptionMessage(e, now);
    } catch (...) {
        // Reached when something other than a std::exception was thrown, such as an int or a
        // string.
        return std::nullopt;
    }
}

QString genericErrorMessage()
{
    // The context is passed as a constant here, and the text is marked for translation by the
    // UnknownError row. The two spellings must stay identical letter for letter, or this one would
    // no longer find its translation.
    return QCoreApplication::translate(kContext, "An error occured.");
}

// Gives a text in every case: a null pointer, a foreign exception and a class without a row all
// end in the generic sentence. The time is the default, the moment of the call.
QString exceptionMessageOrGeneric(const std::exception_ptr& error)
{
    // value_or evaluates its argument before it chooses, so the generic text is looked up even
    // when a message exists.
    return exceptionMessage(error).value_or(genericErrorMessage());
}

}  // namespace tessaly
