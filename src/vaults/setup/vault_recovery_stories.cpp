/*
 * Restores a personal vault from a data backup, and gives a vault a new password when the old one
 * is forgotten. Each story lends its request to an inner coroutine, wipes the code once that has
 * ended, and passes a failure to reportStoryFailure. Recovery exchanges the code for an encrypted
 * backup, opens it with the default or a typed password, and adds the restored vault to the list.
 * The forgotten-password path exchanges the code for backup keys, uses one to recover the old
 * password and through it the data, then encrypts both parts of the file again under the new
 * password.
 */
#include "vaults/setup/vault_recovery_stories.h"

#include <memory>
#include <span>
#include <stdexcept>

#include <boost/json/value.hpp>

#include "core/base64.h"
#include "core/error_reporter_interface.h"
#include "core/json_read.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "model/perso/data_backup.h"
#include "model/perso/perso_data_file_content.h"
#include "platform/async/attempt.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "platform/settings/has_password_persistor.h"
#include "state/app/loading_state.h"
#include "state/vaults/current_vault.h"
#include "state/vaults/vault_list_orchestrator.h"
#include "state/vaults/vault_lookups.h"
#include "vaults/perso/default_master_password.h"
#include "vaults/perso/perso_vault_orchestrator.h"
#include "vaults/perso/secret_wipe.h"
#include "vaults/setup/perso_vault_create_method.h"
#include "vaults/setup/physical_transfer_stories.h"
#include "vaults/setup/protocol_link.h"
#include "vaults/setup/story_failure.h"

namespace tessaly {

namespace {

constexpr const char* kRecoveryContext = "storySubmitPersoVaultRecoveryCode";
constexpr const char* kPasswordForgottenContext = "storySubmitPersoPasswordForgottenCode";

// The backup's keys once a password opened one of its copies; wiped when the story ends.
struct OpenedDataBackup {
    // Empty until some copy has been opened; recoverVault takes an empty value as nothing to
    // restore.
    std::optional<DataBackupToEncrypt> keys;
    // Runs when the last owner lets go. The password check shares the object with recoverVault, so
    // a dialog that still holds the check delays the wipe.
    ~OpenedDataBackup()
    {
        if (!keys) return;
        sodiumWipe(keys->syncKey);
        sodiumWipe(keys->authCode);
    }
};

// Every copy that the password opens gives the keys, a later one replacing an earlier one.
QCoro::Task<bool> openDataBackupCopies(std::shared_ptr<OpenedDataBackup> opened, std::string encryptedDataBackup,
                                       std::string password)
{
    // Malformed data raises instead of returning false, so checkRecoveryPassword can answer
    // CheckPasswordError rather than call the password wrong.
    const boost::json::value copies = json::parse(encryptedDataBackup);
    if (!copies.is_array()) throw JsonReadError::typeMismatch("encryptedDataBackup", "array", json::typeName(copies));
    bool any = false;
    for (const boost::json::value& copy : copies.as_array()) {
        if (!copy.is_string()) throw JsonReadError::typeMismatch("encryptedDataBackup", "string", json::typeName(copy));
        DecryptionResult plain =
            co_await TessalyCryptographyV2::decryptWithPassword(std::string(copy.as_string()), password);
        // A copy that this password does not open is no error, since another one in the array may
        // still open.
        if (!plain.authenticationSuccess || !plain.value) continue;
        DataBackupToEncrypt keys = DataBackupToEncrypt::fromJson(json::parseObject(*plain.value));
        sodiumWipe(*plain.value);
        opened->keys.reset();
        opened->keys.emplace(std::move(keys));
        any = true;
    }
    sodiumWipe(password);
    co_return any;
}

// The password dialog's check. Unlike the dialog's usual checks, no password is a failure: the
// dialog must not close as if it had worked with nothing to restore.
QCoro::Task<CheckPasswordResult> checkRecoveryPassword(std::shared_ptr<OpenedDataBackup> opened,
                                                       std::string encryptedDataBackup, std::string password)
{
    if (password.empty()) co_return CheckPasswordFailed{};
    showLoader();
    const Attempt<bool> found =
        co_await attempt(openDataBackupCopies(opened, std::move(encryptedDataBackup), std::move(password)));
    if (found.failed()) {
        hideLoader();
        errorReporter().reportException(found.failure(), kRecoveryContext);
        co_return CheckPasswordError(found.failure());
    }
    // Success leaves the loader showing: recoverVault hides it after trying the default password,
    // and after the dialog it goes straight on to the restore.
    if (found.value()) co_return CheckPasswordSuccess{};
    hideLoader();
    co_return CheckPasswordFailed{};
}

// Reads the request through a pointer, so storySubmitPersoVaultRecoveryCode must keep it alive,
// and its code unwiped, until this coroutine has ended.
QCoro::Task<> recoverVault(const PersoVaultRecoveryRequest* request)
{
    showLoader();
    std::string text =
        co_await PhysicalTransferStories::checkPhysicalDataTransferCode(request->code, PhysicalDataTransferType::dataRecovery);
    hideLoader();
    DataBackupToRestore backup = DataBackupToRestore::fromJson(json::parseObject(text));
    auto opened = std::make_shared<OpenedDataBackup>();
    const std::string copies = backup.encryptedDataBackup;
    // The check owns its text and shares `opened`, so the dialog can run it again after a wrong
    // password while a success still delivers the keys here.
    const CheckTypedPassword check = [opened, copies](std::string password) {
        return checkRecoveryPassword(opened, copies, std::move(password));
    };
    // The default password is tried first without asking; the dialog appears only when that try
    // does not succeed, whether the password was wrong or the check failed.
    std::optional<std::string> password = defaultMasterPassword();
    const CheckPasswordResult byDefault = co_await check(*password);
    hideLoader();
    if (!std::holds_alternative<CheckPasswordSuccess>(byDefault)) password = co_await request->askPassword(check);
    // Either the dialog gave no password or no copy was opened. This is no failure: onDone runs
    // without onSuccess, and the code below may rely on both values being there.
    if (!password || !opened->keys) {
        if (password) sodiumWipe(*password);
        request->onDone();
        co_return;
    }
    showLoader();
    // One index serves both the new vault's description and setCurrentVault, which runs only after
    // addPersoVault has completed.
    const std::int64_t index = vaultListOrchestrator().getNextVaultIndex();
    PersoVaultPublicDescription description{index, request->vaultName};
    auto orchestrator = co_await PersoVaultCreateMethod::restorePersoVault(
        std::move(description), opened->keys->syncKey, opened->keys->authCode, std::move(backup), std::move(*password));
    co_await vaultListOrchestrator().addPersoVault(std::move(orchestrator));
    hideLoader();
    request->onDone();
    setCurrentVault(index, false);
    request->onSuccess(request->vaultName);
}

QCoro::Task<> giveNewPassword(const PersoPasswordForgottenRequest* request)
{
    showLoader();
    std::string payload = co_await PhysicalTransferStories::checkPhysicalDataTransferCode(
        request->code, PhysicalDataTransferType::passwordRecovery);
    // The data is recovered before a new password is asked for, so an unusable key ends the story
    // before the user has to choose one.
    auto [content, key] =
        co_await PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(request->vaultIndex, std::move(payload));
    hideLoader();
    std::optional<std::string> newPassword = co_await request->askNewPassword();
    // Cancelling leaves the data file as it was, because nothing has been written yet. The story
    // then ends with none of the outcome callbacks called.
    if (!newPassword) {
        sodiumWipe(content);
        sodiumWipe(key);
        co_return;
    }
    showLoader();
    const NewPasswordInForce inForce = co_await PasswordRecoveryStories::encryptDataWithNewPassword(
        request->vaultIndex, std::move(content), std::move(key), std::move(*newPassword));
    hideLoader();
    if (inForce.failureAfterWrite) {
        // The user must learn the password that opens the file now, not that it was not changed.
        errorReporter().reportException(inForce.failureAfterWrite, kPasswordForgottenContext);
        // The pointer is null when the failure is not one of the app's exceptions, so the callback
        // must test it.
        request->onPasswordInForce(failureAs<TessalyException>(inForce.failureAfterWrite));
        const auto vault = personalVault<PersoVaultOrchestrator>(request->vaultIndex);
        // A vault that is still locked cannot be shown, so the story stops after telling the user.
        // If it did open and only a later step failed, the user is still taken to it.
        if (!vault || !vault->isUnlocked()) co_return;
    } else {
        request->onSuccess();
    }
    setCurrentVault(request->vaultIndex, false);
    request->goToVault();
}

// After the data file took the new password: the vault opens with it and records it as this
// device's password.
QCoro::Task<> openAndRecordNewPassword(std::shared_ptr<PersoVaultOrchestrator> vault, std::string password)
{
    co_await vault->authWithPassword(password);
    co_await vault->registerPasswordAlreadyInForce(std::move(password));
}

// The password backup keys of the payload: a JSON array of texts, else the payload itself.
std::vector<std::string> passwordBackupKeys(const std::string& payload)
{
    std::vector<std::string> keys;
    boost::json::value list;
    try {
        list = json::parse(payload);
    } catch (const std::exception&) {
        return {payload};
    }
    // A plain key made only of digits, such as "1234", parses as a JSON number and is caught here
    // as a single key. An empty array is accepted and gives no keys, which ends in
    // DecryptionException later.
    if (!list.is_array()) return {payload};
    for (const boost::json::value& key : list.as_array()) {
        // One element that is not a text discards the whole list: ["QUJD",5] comes back as a
        // single key holding that entire payload.
        if (!key.is_string()) return {payload};
        keys.emplace_back(key.as_string());
    }
    return keys;
}

}  // namespace

QCoro::Task<> storySubmitPersoVaultRecoveryCode(PersoVaultRecoveryRequest request)
{
    errorReporter().addLog(kRecoveryContext);
    // Tested before the code is submitted, so a taken name ends the story without contacting the
    // transfer service.
    if (vaultListOrchestrator().isVaultNameTaken(request.vaultName)) {
        request.onNameTaken(request.vaultName);
        hideLoader();
        co_return;
    }
    const Attempt<> recovered = co_await attempt(recoverVault(&request));
    // Wiped only now because recoverVault reads the code through the pointer; this line is reached
    // after a failure too, since attempt holds the exception.
    sodiumWipe(request.code);
    hideLoader();
    if (recovered.failed()) {
        reportStoryFailure(recovered.failure(), kRecoveryContext, request.onUserException, request.onError);
    }
}

bool storyValidatePersoVaultRecoveryQrCode(std::optional<std::string> text)
{
    // Checks the form of the link only: the code's value is not looked at, and a link with the
    // password recovery host is refused.
    return isTessalyProtocolLink(text, "backup-protocol", "code");
}

QCoro::Task<> storySubmitPersoPasswordForgottenCode(PersoPasswordForgottenRequest request)
{
    errorReporter().addLog(kPasswordForgottenContext);
    const Attempt<> given = co_await attempt(giveNewPassword(&request));
    sodiumWipe(request.code);
    if (given.failed()) {
        reportStoryFailure(given.failure(), kPasswordForgottenContext, request.onUserException, request.onError);
    }
}

bool storyValidatePersoPasswordForgottenQrCode(std::optional<std::string> text)
{
    return isTessalyProtocolLink(text, "password-backup-protocol", "code");
}

// Works in two stages: a backup key opens the stored password, and that password opens the
// content. Returns the content with the base64 text of the key that worked, so that
// encryptDataWithNewPassword can protect the new password with the same key.
QCoro::Task<std::pair<std::string, std::string>> PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(
    std::int64_t vaultIndex, std::string payload)
{
    errorReporter().addLog("retrieveVaultDataFromPasswordBackupKey");
    const std::optional<std::string> file = co_await PersoVaultPersistor::read(vaultIndex);
    if (!file) throw EmptyVaultDataException();
    const PersoDataFileContent lines = PersoDataFileContent::fromString(*file);
    // Without a stored password backup no key can help, so this fails before the payload is looked
    // at.
    if (lines.encryptedMasterPasswordBackup.empty()) {
        errorReporter().addLog("The encryptedMasterPasswordBackup is empty.");
        throw DecryptionException();
    }
    std::vector<std::string> keys = passwordBackupKeys(payload);
    sodiumWipe(payload);
    errorReporter().addLog(std::to_string(keys.size()) + " password backup keys to test.");
    for (std::size_t position = 0; position < keys.size(); ++position) {
        const std::string i = std::to_string(position);
        Bytes key;
        try {
            key = base64Decode(keys[position]);
        } catch (const std::exception&) {
            errorReporter().addLog("The password backup key " + i + "  could not be base64 decoded.");
            continue;
        }
        DecryptionResult password;
        // A key of another length is not tried: `password` keeps its initial empty result and the
        // test below counts it as a failed key.
        if (key.size() == 32) password = TessalyCryptographyV2::decryptWithSecretKey(lines.encryptedMasterPasswordBackup, key);
        sodiumWipe(key);
        if (!password.authenticationSuccess || !password.value) {
            errorReporter().addLog("Password backup key " + i + " failed to decrypt backup.");
            continue;
        }
        DecryptionResult content =
            co_await TessalyCryptographyV2::decryptWithPassword(lines.encryptedContent, *password.value);
        sodiumWipe(*password.value);
        // The search stops here instead of trying the next key: the stored password has been
        // recovered, and it is the data that does not open with it.
        if (!content.authenticationSuccess || !content.value) {
            errorReporter().addLog("The password was recovered with key " + i +
                                   ", but the data could not be decrypted with this password.");
            for (std::string& other : keys) sodiumWipe(other);
            throw DecryptionException();
        }
        // Copied before the wipe, which clears every entry of `keys` including the one that
        // worked.
        std::string working = keys[position];
        for (std::string& other : keys) sodiumWipe(other);
        co_return std::pair<std::string, std::string>(std::move(*content.value), std::move(working));
    }
    for (std::string& other : keys) sodiumWipe(other);
    errorReporter().addLog("No password backup key could decrypt the password backup !");
    throw DecryptionException();
}

QCoro::Task<NewPasswordInForce> PasswordRecoveryStories::encryptDataWithNewPassword(std::int64_t vaultIndex,
                                                                                    std::string content,
                                                                                    std::string passwordBackupKey,
                                                                                    std::string newPassword)
{
    errorReporter().addLog("encryptDataWithNewPassword");
    const auto vault = personalVault<PersoVaultOrchestrator>(vaultIndex);
    // Tested first, so an unknown index leaves both the setting and the data file untouched.
    if (!vault) throw std::runtime_error("No personal vault under that index");
    co_await HasPasswordPersistor::setHasPassword(vaultIndex, true);
    Bytes key = base64Decode(passwordBackupKey);
    sodiumWipe(passwordBackupKey);
    PersoDataFileContent lines;
    // The password backup and the content are both built from the new password before the single
    // write. If only one were replaced, the next recovery would obtain a password that does not
    // open the data.
    lines.encryptedMasterPasswordBackup = TessalyCryptographyV2::encryptWithSecretKey(newPassword, key);
    sodiumWipe(key);
    lines.encryptedContent = co_await TessalyCryptographyV2::encryptWithPassword(std::move(content), newPassword, false);
    // Failures up to and including this write are raised and end in reportStoryFailure; later ones
    // travel in the returned value.
    co_await PersoVaultPersistor::write(vaultIndex, lines.toString());
    // The new password is in force once written: what cannot follow now (the contacts' backups,
    // the synchronisation; reported) is done again by the next synchronisation, and a failure of
    // the steps below is answered, not raised.
    const Attempt<> recorded = co_await attempt(openAndRecordNewPassword(vault, std::move(newPassword)));
    // Carries no exception when both steps worked, which giveNewPassword reads as full success.
    co_return NewPasswordInForce{recorded.failure()};
}

}  // namespace tessaly
