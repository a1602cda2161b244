// What a personal vault keeps of a failed unlock: nothing, also once locked.
#include <cstdlib>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/exceptions/auth_exceptions.h"
#include "model/exceptions/biometric_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "platform/biometry/biometry_persistor.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "platform/files/perso_vault_persistor.h"
#include "support/outcome.h"
#include "support/run_task.h"
#include "vaults_fixture.h"

namespace tessaly::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Two distinct, unusual strings, so that finding one in a report message cannot be a coincidence.
constexpr const char* kPassword = "Tq4-the-typed-password";
constexpr const char* kStaleBiometricPassword = "Vb8-stale-biometric-password";

class PersoVaultSecrets : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        // The biometric calls in these tests depend on this variable. It belongs to the whole
        // process, so TearDown removes it again before other tests run.
        ASSERT_EQ(setenv("TESSALY_SOFTWARE_BIOMETRY", "1", 1), 0);
    }
    void TearDown() override
    {
        unsetenv("TESSALY_SOFTWARE_BIOMETRY");
        PersoVaultTest::TearDown();
    }

    // Holds for a vault whose unlock failed as well as for one that was locked, so the tests call
    // it before and after lock().
    void expectNoSecretIn(const PersoVaultOrchestrator& vault)
    {
        EXPECT_EQ(contentOf(vault), nullptr);
        EXPECT_EQ(masterPasswordOf(vault), "");
        EXPECT_FALSE(vault.isUnlocked());
    }
};

// One row of the table: prepare writes the files, unlock starts the attempt on a fresh
// orchestrator, and expected judges the exception that was caught.
struct FailedUnlock {
    const char* name;
    // Leaves vault 0's files as the attempt finds them.
    std::function<void(PersoVaultTest&)> prepare;
    std::function<QCoro::Task<>(PersoVaultOrchestrator&)> unlock;
    Outcome expected;
};

// A data file that opens with kPassword but holds no vault content.
void writeCorruptDataFile(PersoVaultTest&)
{
    const std::string notAVault = runTask(TessalyCryptographyV2::encryptWithPassword("[1, 2]", kPassword, false));
    runTask(PersoVaultPersistor::write(0, notAVault + "\nbackup"));
}

// A vault under kPassword whose biometric item holds another password.
void writeVaultWithStaleBiometricItem(PersoVaultTest&)
{
    // The content is a bare "{}" because both attempts made on this file use the stale password
    // and fail at the decryption, before the content counts.
    const std::string content = runTask(TessalyCryptographyV2::encryptWithPassword("{}", kPassword, false));
    runTask(PersoVaultPersistor::write(0, content + "\nbackup"));
    runTask(BiometryPersistor::setupBiometry(0, kStaleBiometricPassword));
}

TEST_F(PersoVaultSecrets, AFailedUnlockThenALockLeaveNoMasterPassword)
{
    // The last two rows use the same files and the same wrong password. Only the way in differs:
    // from the biometric item it raises the biometric exception, typed it raises the wrong
    // password one.
    const FailedUnlock cases[] = {
        {"corrupt data file", writeCorruptDataFile,
         [](PersoVaultOrchestrator& vault) { return vault.authWithPassword(kPassword); },
         raises<CorruptedVaultDataException>()},
        {"biometric password that does not decrypt", writeVaultWithStaleBiometricItem,
         [](PersoVaultOrchestrator& vault) { return vault.authenticateWithBiometry(); },
         raises<BiometricFailedDecryptionException>()},
        {"wrong typed password", writeVaultWithStaleBiometricItem,
         [](PersoVaultOrchestrator& vault) { return vault.authWithPassword(kStaleBiometricPassword); },
         raises<WrongMasterPasswordException>()},
    };
    for (const FailedUnlock& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one storage, so each writes vault 0's data file again over the one left
        // by the case before.
        c.prepare(*this);
        const auto vault = std::make_shared<PersoVaultOrchestrator>(PersoVaultPublicDescription{0, "Personal"});
        // Stays null if the unlock throws nothing, so an unexpected success goes through the same
        // check as a wrong exception.
        std::exception_ptr failure;
        try {
            runTask(c.unlock(*vault));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_TRUE(c.expected(failure)) << describe(failure);
        expectNoSecretIn(*vault);

        // Locking a vault that never opened must be harmless: nothing secret appears, and the host
        // is not restarted as it is after the lock of an open vault.
        runTask(vault->lock());
        expectNoSecretIn(*vault);
        EXPECT_EQ(hooks->count("restart"), 0);
    }
    for (const auto& report : recorder().reports) {
        EXPECT_THAT(report.message, Not(HasSubstr(kPassword)));
        EXPECT_THAT(report.message, Not(HasSubstr(kStaleBiometricPassword)));
    }
}

TEST_F(PersoVaultSecrets, AStaleBiometricItemStillLetsThePasswordInAndIsReplaced)
{
    const auto created = createVault(0, "Personal", false);
    setMasterPassword(*created, kPassword);
    // Writes the data file under kPassword, so that the biometric item stored next is the only
    // thing out of date.
    runTask(created->_persist());
    runTask(BiometryPersistor::setupBiometry(0, kStaleBiometricPassword));

    const auto vault = reloaded(*created);
    EXPECT_THROW(runTask(vault->authenticateWithBiometry()), BiometricFailedDecryptionException);
    // The failed attempt leaves this mark, and the next unlock with the typed password uses it to
    // renew the item.
    EXPECT_TRUE(vault->needsBiometryResetup);
    expectNoSecretIn(*vault);

    runTask(vault->authWithPassword(kPassword));
    EXPECT_TRUE(vault->isUnlocked());
    EXPECT_EQ(masterPasswordOf(*vault), kPassword);
    EXPECT_FALSE(vault->needsBiometryResetup);
    // Reads the item itself, since a cleared flag alone would not show that the stale password was
    // replaced.
    EXPECT_EQ(runTask(BiometryPersistor::getPasswordWithBiometry(0)).itemValue, kPassword);

    // This time the vault had really held the password and the content, so the lock has to erase
    // both.
    runTask(vault->lock());
    expectNoSecretIn(*vault);
}

}  // namespace
}  // namespace tessaly::testing
