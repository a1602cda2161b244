// The receiving side of one-time transfers against the local personal server: what it downloads,
// what it keeps between attempts, and how the giver's status reads.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/unimplemented_error.h"
#include "model/exceptions/server_exceptions.h"
#include "model/exceptions/vault_data_exceptions.h"
#include "support/run_task.h"
#include "tests/vaults/vaults_fixture.h"
#include "vaults/setup/physical_transfer_stories.h"

namespace tessaly::testing {
namespace {

// The code with its last character changed: the second secret part is wrong.
// The code with its last character replaced: `variant` 0 and 1 give two different wrong codes.
std::string withWrongLastPart(const std::string& code, int variant = 0)
{
    std::string candidates = "abc";
    std::erase(candidates, code.back());
    return code.substr(0, code.size() - 1) + candidates[static_cast<std::size_t>(variant)];
}

class PhysicalTransferMemory : public PersoVaultTest {
protected:
    void SetUp() override
    {
        PersoVaultTest::SetUp();
        PhysicalTransferStories::forgetPendingTransfer();
        giver = createVault(0, "Giver");
        // Counts the downloads; changes nothing.
        addFault({{"action", "delay"}, {"ms", 0}, {"times", 0}, {"endpoint", "getEncryptedDataForOneTimeSync"}});
    }
    void TearDown() override
    {
        PhysicalTransferStories::forgetPendingTransfer();
        PersoVaultTest::TearDown();
    }

    std::string publish(const std::string& text,
                        PhysicalDataTransferType type = PhysicalDataTransferType::passwordRecovery)
    {
        return runTask(giver->_generatePhysicalDataTransferDTO(text, type)).physicalTransferCodes;
    }
    static std::string open(const std::string& code)
    {
        return runTask(
            PhysicalTransferStories::checkPhysicalDataTransferCode(code, PhysicalDataTransferType::passwordRecovery));
    }
    std::int64_t downloads() const { return faultMatches(); }

    std::shared_ptr<PersoVaultOrchestrator> giver;
};

TEST_F(PhysicalTransferMemory, ACorrectedSecondPartOpensTheKeptDataWithoutASecondDownload)
{
    const std::string code = publish("the backup key");
    EXPECT_THROW(open(withWrongLastPart(code)), DecryptionException);
    EXPECT_EQ(downloads(), 1);
    EXPECT_THROW(open(withWrongLastPart(code, 1)), DecryptionException);
    EXPECT_EQ(open(code), "the backup key");
    EXPECT_EQ(downloads(), 1);

    // Opened: nothing is kept, and the server gives a transfer only once.
    EXPECT_THROW(open(code), PhysicalTransferAlreadyConsumed);
    EXPECT_EQ(downloads(), 2);
    expectNoSecretInLogs({code.substr(code.find('-') + 1)});
}

TEST_F(PhysicalTransferMemory, AnotherIdentifierDownloadsAgainAndARefusedDownloadKeepsTheMemory)
{
    const std::string first = publish("first");
    const std::string second = publish("second");
    EXPECT_THROW(open(withWrongLastPart(first)), DecryptionException);

    // Refused for a wrong first part: the first transfer stays kept.
    const std::size_t dash = second.find('-');
    EXPECT_THROW(open(second.substr(0, dash) + "-WRONGPRT" + second.substr(second.find('-', dash + 1))),
                 PhysicalTransferBadCode);
    EXPECT_EQ(downloads(), 2);
    EXPECT_EQ(open(first), "first");
    EXPECT_EQ(downloads(), 2);

    // A failed attempt at the second, then the first again: downloaded anew, and refused.
    EXPECT_THROW(open(withWrongLastPart(second)), DecryptionException);
    EXPECT_THROW(open(first), PhysicalTransferAlreadyConsumed);
    EXPECT_EQ(downloads(), 4);
    // The refused download replaced nothing: the second still opens from what was kept.
    EXPECT_EQ(open(second), "second");
    EXPECT_EQ(downloads(), 4);
}

TEST_F(PhysicalTransferMemory, TheStatusTextsTheServerMayAnswer)
{
    // Statuses are asked for device pairings only.
    const std::string code = publish("x", PhysicalDataTransferType::devicePairing);
    EXPECT_EQ(runTask(PhysicalTransferStories::getPhysicalDataTransferStatus(code)),
              PhysicalDataTransferStatus::pending);
    addFault({{"action", "error"},
              {"status", 200},
              {"endpoint", "getOneTimeSyncStatus"},
              {"body", boost::json::object{{"syncStatus", "LOST"}}}});
    try {
        runTask(PhysicalTransferStories::getPhysicalDataTransferStatus(code));
        ADD_FAILURE() << "an unknown status was accepted";
    } catch (const UnimplementedError& error) {
        EXPECT_STREQ(error.what(), "Unknown TransferStatus LOST");
    }
}

}  // namespace
}  // namespace tessaly::testing
