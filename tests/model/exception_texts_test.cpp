/*
 * Checks the text, the branch (user or programming) and the extra data of the app's exception
 * classes. Two tables drive most of it: a row holds a factory that builds one exception on demand,
 * and a loop compares the result, seen through the base class, with the row's expected text and
 * branch. One table is for classes built with arguments, the other for classes built without. The
 * remaining tests cover what a row can't express, such as catching as std::exception, wrapping a
 * foreign error or counting blocked seconds. The tests share no state and can run in any order.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "model/exceptions/app_exceptions.h"
#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/import_exceptions.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/shamir_exceptions.h"
#include "model/exceptions/sharing_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/server/tessaly_api_response.h"

namespace tessaly {
namespace {

using Make = std::function<std::unique_ptr<TessalyException>()>;

// Packs the constructor arguments of E into a factory, so that one table can hold exceptions of
// different classes. Args are deduced by value, so a bare string literal would be stored as a
// pointer; the rows spell out std::string and std::optional to fix the stored type.
template <class E, class... Args>
Make make(Args... args)
{
    // The copies live in the closure and are passed on as const lvalues, so the factory can be
    // called again and each call builds a fresh exception. The unique_ptr to E becomes a
    // unique_ptr to TessalyException when std::function returns it, which needs E to derive
    // publicly from that base.
    return [=] { return std::make_unique<E>(args...); };
}

// The PLAIN macro pastes its second argument after Branch::, so the rows use these enumerator
// names as they stand.
enum class Branch { user, programming };

// Finds the branch from the dynamic type, so it needs the object as it was built, not a copy
// sliced to TessalyException. UserException is tried first: a class deriving from both would count
// as user.
Branch branchOf(const TessalyException& e)
{
    if (dynamic_cast<const UserException*>(&e) != nullptr) {
        return Branch::user;
    }
    // An exception on neither branch fails here without stopping the test. The function still
    // returns programming, so for a row that expects programming this check alone reports the
    // problem.
    EXPECT_NE(dynamic_cast<const ProgrammingError*>(&e), nullptr);
    return Branch::programming;
}

// A row for a class with constructor arguments: how to build it, where it belongs and the whole
// text it must give.
struct TextCase {
    Make make;
    Branch branch;
    std::string text;
};

TEST(ExceptionTexts, ExceptionsWithFieldsGiveTheirExactText)
{
    // An argument need not appear in the text: SharedVaultSecretKeyDecryptionError is built with
    // 42 and ContactMessageDecryptionException with Alice, and both give the bare class name. The
    // two UnexpectedApiResult rows differ in the optional last argument: when given it ends the
    // text, when absent a dash takes its place. An empty body keeps its comma, hence "400, 400, ,
    // -".
    const TextCase cases[] = {
        {make<NewEmailAddressException>(std::string("new@example.com")), Branch::user,
         "NewEmailAddressException new@example.com"},
        {make<IncorrectShamirConfigChainException>(std::string("Missing a seed config")),
         Branch::user, "IncorrectShamirConfigChainException: Missing a seed config"},
        {make<SharedVaultSecretKeyDecryptionError>(std::string("42")), Branch::user,
         "SharedVaultSecretKeyDecryptionError"},
        {make<HttpTransportException>(std::string("POST"), std::string("https://a.example/x"),
                                      std::string("timeout")),
         Branch::user, "HttpTransportException: POST request to https://a.example/x threw timeout"},
        {make<ConnectorAccountConnectionRefusedException>(403), Branch::user,
         "ConnectorAccountConnectionRefusedException 403"},
        {make<ConnectorForbiddenException>(std::string("Quota reached")), Branch::user,
         "ConnectorForbiddenException Quota reached"},
        {make<LockedVaultException>(std::int64_t{7}), Branch::user,
         "LockedVaultException: Vault with id 7 is locked"},
        {make<ProbableMultipleInstallationsException>(std::string("No vault with id 3")),
         Branch::user, "ProbableMultipleInstallationsException: No vault with id 3"},
        {make<FolderCycleException>(std::string("f-12")), Branch::user,
         "FolderCycleException with folder f-12"},
        {make<UnexpectedApiResult>(std::string("https://s.example/api"), 418, std::string("418"),
                                   std::string("{\"error\":\"teapot\"}"),
                                   std::optional<std::string>("while brewing")),
         Branch::programming,
         "UnexpectedApiResult: https://s.example/api returned 418, 418, {\"error\":\"teapot\"}, "
         "while brewing"},
        {make<UnexpectedApiResult>(std::string("https://s.example/api"), 400, std::string("400"),
                                   std::string(""), std::optional<std::string>()),
         Branch::programming, "UnexpectedApiResult: https://s.example/api returned 400, 400, , -"},
        {make<ServerInternalErrorException>(502, std::string("Bad gateway"),
                                            std::string("https://s.example/api")),
         Branch::programming,
         "ServerInternalErrorException: https://s.example/api returned 502, Bad gateway"},
        {make<ContactMessageDecryptionException>(std::string("Alice")), Branch::programming,
         "ContactMessageDecryptionException"},
        {make<UnableToDecryptProSharedVaultException>(std::int64_t{12}, std::string("Team")),
         Branch::programming, "UnableToDecryptProSharedVaultException 12, Team"},
        // A file the user chose is unreadable: their doing, not ours.
        {make<CSVWrongFormatException>(std::string("unterminated quote")), Branch::user,
         "CSVWrongFormatException unterminated quote"},
        {make<MicrosoftStoreError>(std::string("0x80070005"), std::string("Access denied")),
         Branch::programming, "MicrosoftStoreError 0x80070005: Access denied"},
        {make<WindowsKeychainMigrationException>(std::string("not found")), Branch::programming,
         "WindowsKeychainMigrationException not found"},
        {make<BiometrySetupException>(std::string("masterPassword is empty")), Branch::programming,
         "BiometrySetupException masterPassword is empty"},
        {make<BiometricOtherException>(std::string("hardware error")), Branch::programming,
         "BiometricOtherException hardware error"},
        {make<SSOProgrammingError>(std::string("invalid_grant"), std::optional<std::string>()),
         Branch::programming, "SSOProgrammingError: invalid_grant"},
        {make<CannotOpenBrowser>(std::string("firefox"), 2, std::string("no display")),
         Branch::programming, "CannotOpenBrowser firefox, exitCode: 2, stderr: no display"},
    };
    for (const TextCase& c : cases) {
        const auto e = c.make();
        EXPECT_EQ(e->toString(), c.text);
        // what() returns a C string, so EXPECT_STREQ is needed to compare characters; EXPECT_EQ on
        // two such pointers would compare addresses.
        EXPECT_STREQ(e->what(), c.text.c_str());
        // The text goes into the message because the loop has no trace to say which row failed.
        EXPECT_EQ(branchOf(*e), c.branch) << c.text;
    }
}

// A row for a class built without arguments, where the name is also the whole expected text.
struct PlainCase {
    const char* name;
    Make make;
    Branch branch;
};

// Uses the class name twice, as a string through # and as the template argument of make, so
// renaming a class changes the expected text with it. PLAIN(LastOwnerException, user) gives the
// string "LastOwnerException", a factory for that class and Branch::user.
#define PLAIN(Name, B)                   \
    PlainCase                            \
    {                                    \
#Name, make < Name>(), Branch::B \
    }

TEST(ExceptionTexts, PlainExceptionsAreNamedAndOnTheirBranch)
{
    // A class listed here must be constructible without arguments; one that gains a required
    // argument belongs in the table of the test above.
    const PlainCase cases[] = {
        PLAIN(WrongMasterPasswordException, user),
        PLAIN(ProDeviceRevokedException, user),
        PLAIN(RevokedByAdminException, user),
        PLAIN(PendingAuthorizationException, user),
        PLAIN(PendingAdminAuthorizationException, user),
        PLAIN(UnauthorizedEmailAddressException, user),
        PLAIN(UserDeactivatedException, user),
        PLAIN(UnauthorizedOSException, user),
        PLAIN(WrongValidationCodeException, user),
        PLAIN(ExpiredCodeException, user),
        PLAIN(SSOEmailMismatchException, user),
        PLAIN(WebBrowserUnavailableException, user),
        PLAIN(ForbiddenOperationWhenOffline, user),
        PLAIN(OutdatedDataException, user),
        PLAIN(PasswordBackupDecryptionException, user),
        PLAIN(PasswordResetRequestNotYetAuthorizedException, user),
        PLAIN(PasswordResetRequestNotFoundException, user),
        PLAIN(PasswordResetRequestBadTokenException, user),
        PLAIN(PasswordResetRequestExpiredTokenException, user),
        PLAIN(ShamirRecoveryAlreadyPendingException, user),
        PLAIN(ShamirConfigNotFoundException, user),
        PLAIN(AlreadySignedException, user),
        PLAIN(SharingPublicKeyMismatchException, user),
        PLAIN(SigningPublicKeyMismatchException, user),
        PLAIN(PendingInvitationException, user),
        PLAIN(RevokedContactException, user),
        PLAIN(SharedVaultAccessRevokedException, user),
        PLAIN(SharedVaultInsufficientRightsException, user),
        PLAIN(SharedVaultMissingException, user),
        PLAIN(SelfInvitationException, user),
        PLAIN(ContactInvitationRevokedException, user),
        PLAIN(MoveSharedVaultInsideSharedVaultException, user),
        PLAIN(CannotShareAFolderAlreadyContainingASharedFolder, user),
        PLAIN(LastOwnerException, user),
        PLAIN(PersoDeviceRevokedException, user),
        PLAIN(DeprecatedAppException, user),
        PLAIN(MissingVaultSyncIdException, user),
        PLAIN(TimeOutAPIException, user),
        PLAIN(PhysicalTransferBadId, user),
        PLAIN(PhysicalTransferExpired, user),
        PLAIN(PhysicalTransferAlreadyConsumed, user),
        PLAIN(PhysicalTransferBadCode, user),
        PLAIN(DeviceIndexTakenException, user),
        PLAIN(CSVEmptyException, user),
        PLAIN(NotKeepassFileException, user),
        PLAIN(BadCryptoFormatException, user),
        PLAIN(BiometryNotUsedException, user),
        PLAIN(BiometricCancelledByUserException, user),
        PLAIN(BiometricFailedAuthException, user),
        PLAIN(BiometricLockoutException, user),
        PLAIN(BiometricSecurityUpdateRequiredException, user),
        PLAIN(BiometricDeviseBusyException, user),
        PLAIN(BiometricMissingDeviceException, user),
        PLAIN(BiometricNotEnrolledException, user),
        PLAIN(BiometricDisabledByPolicyException, user),
        PLAIN(ProServerNotFoundException, programming),
        PLAIN(BadDeviceChallengeResponse, programming),
        PLAIN(IncompleteServerUpdateException, programming),
        PLAIN(EmptyVaultDataException, programming),
        PLAIN(CorruptedVaultDataException, programming),
        PLAIN(VaultLockedException, programming),
        PLAIN(DecryptionException, programming),
        PLAIN(ReadFilesDirectoryException, programming),
        PLAIN(BiometricOkButCorruptException, programming),
        PLAIN(BiometricFailedDecryptionException, programming),
        PLAIN(PasswordChangeAbortedForBackupError, programming),
        PLAIN(NoMasterPasswordBackupForThisContact, programming),
        PLAIN(NoDataBackupForThisContact, programming),
        PLAIN(CannotDecryptBackupData, programming),
    };
    for (const PlainCase& c : cases) {
        const auto e = c.make();
        EXPECT_EQ(e->toString(), c.name);
        EXPECT_EQ(branchOf(*e), c.branch) << c.name;
        // The value must be absent, not an empty string: a class with no arguments has nothing to
        // add to its name.
        EXPECT_FALSE(e->details().has_value()) << c.name;
    }
}

#undef PLAIN

TEST(ExceptionTexts, FamilyMembersAreCaughtAsStandardExceptions)
{
    try {
        // Thrown by value and caught by reference, so the object keeps its class. The catch works
        // only if the family derives publicly from std::exception, and the cast shows that the
        // branch can still be found from there.
        throw WrongMasterPasswordException();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "WrongMasterPasswordException");
        EXPECT_NE(dynamic_cast<const UserException*>(&e), nullptr);
    }
}

TEST(ExceptionTexts, DetailsAreSetOnlyWhereTheClassCarriesThem)
{
    EXPECT_EQ(ConnectorForbiddenException("Quota reached").details(), "Quota reached");
    EXPECT_EQ(MicrosoftStoreError("0x1", "Store down").details(), "Store down");
    // The id 1 belongs to the text of this class, but details() stays unset.
    EXPECT_EQ(LockedVaultException(1).details(), std::nullopt);

    // The second argument is kept as the stack trace, apart from details(), which gives the first
    // alone.
    const SSOProgrammingError sso("invalid_grant", "#0 main");
    EXPECT_EQ(sso.details(), "invalid_grant");
    EXPECT_EQ(sso.stackTrace(), "#0 main");
}

TEST(ExceptionTexts, UnknownErrorWrapsAnErrorFromOutsideTheFamily)
{
    // The what() of the wrapped error supplies both the text and details(). The pointer itself is
    // kept too, so rethrowing it gives back an out_of_range.
    const UnknownError wrapped(std::make_exception_ptr(std::out_of_range("index 4")), "#0 step");
    EXPECT_EQ(wrapped.toString(), "UnknownError: index 4");
    EXPECT_EQ(wrapped.details(), "index 4");
    EXPECT_EQ(wrapped.stackTrace(), "#0 step");
    EXPECT_THROW(std::rethrow_exception(wrapped.error()), std::out_of_range);

    // An int can be thrown but has no what(), so the text falls back to a fixed phrase.
    EXPECT_EQ(UnknownError(std::make_exception_ptr(17)).toString(), "UnknownError: unknown error");
}

TEST(ExceptionTexts, UnexpectedApiResultCopiesTheResponse)
{
    // The fields are filled in the order url, body, status code, reason phrase, while the text
    // puts code and phrase ahead of the body. No detail is set from the response, so the text ends
    // in a dash.
    const TessalyApiResponse response{"https://s.example/v", "{\"error\":\"nope\"}", 409, "409"};
    const UnexpectedApiResult e = UnexpectedApiResult::fromResponse(response);
    EXPECT_EQ(e.url(), response.url);
    EXPECT_EQ(e.body(), response.body);
    EXPECT_EQ(e.statusCode(), 409);
    EXPECT_EQ(e.reasonPhrase(), "409");
    EXPECT_EQ(e.detail(), std::nullopt);
    EXPECT_EQ(e.toString(),
              "UnexpectedApiResult: https://s.example/v returned 409, 409, "
              "{\"error\":\"nope\"}, -");
}

TEST(ExceptionTexts, AuthBlockedSecondsAreTruncatedTowardZero)
{
    // The current time is passed in, not read from a clock, so the expected seconds are exact.
    const DateTime now = DateTime::utc(2024, 5, 1, 12);
    using std::chrono::milliseconds;
    // 90.5 and 90.7 seconds both give 90, so nothing is rounded up. Once the block is over the
    // result is negative: 10 seconds past gives -10, but 0.9 seconds past gives 0, where rounding
    // down would give -1.
    EXPECT_EQ(AuthBlockedException(now + milliseconds(90500)).seconds(now), 90);
    EXPECT_EQ(AuthBlockedException(now + milliseconds(90700)).seconds(now), 90);
    EXPECT_EQ(AuthBlockedException(now - milliseconds(10000)).seconds(now), -10);
    EXPECT_EQ(AuthBlockedException(now - milliseconds(900)).seconds(now), 0);
    EXPECT_EQ(AuthBlockedException(now).toString(), "AuthBlockedException");
}

}  // namespace
}  // namespace tessaly
