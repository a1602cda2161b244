/*
 * Puts the global credential state into a known condition before and after a test, and rates
 * passwords by their prefix so that expected strengths are easy to predict. SetUp prepares the
 * base fixture first and resets the credential state last. TearDown resets first and removes the
 * estimator last, after the base fixture has finished.
 */
#include "credential_state_fixture.h"

#include "model/elements/internet_account_dto.h"
#include "platform/settings/simple_storage.h"
#include "state/credentials/element_lists.h"
#include "state/credentials/search_state.h"
#include "state/folder_tree/folded_folders.h"
#include "state/folder_tree/folder_tree.h"
#include "state/folder_tree/selected_credentials.h"
#include "support/run_task.h"

namespace tessaly::testing {

DetailedStrength PrefixStrengthEstimator::getAccountDTOPasswordStrength(
    const InternetAccountDTO& account, std::optional<std::int64_t> duplicateCount) const
{
    // Green holds unless a prefix matches, so an empty password or one starting with "Red" is
    // green. A missing duplicate count becomes 0.
    AggStrength agg = AggStrength::green;
    if (account.password.starts_with("red")) agg = AggStrength::red;
    if (account.password.starts_with("orange")) agg = AggStrength::orange;
    return DetailedStrength{agg, duplicateCount.value_or(0), EntropicStrength::medium};
}

void resetCredentialState()
{
    setSearch("");
    setFolderSearch("");
    storySetPaymentSearchQuery("");
    persistCredentialFiltersOnDeviceState().setValue(false);
    credentialFilterState().setValue(CredentialFilter::none());
    SelectedCredentials::reset();
    FoldedFolders::notifier().setValue(OrderedIdSet());
    websiteListState().setValue({});
    setPersoWebsitesProvider({});
    setRootFolderName("Root folder");
}

void CredentialStateTest::SetUp()
{
    BusinessStateTest::SetUp();
    setPasswordStrengthEstimator(std::make_shared<PrefixStrengthEstimator>());
    resetCredentialState();
}

void CredentialStateTest::TearDown()
{
    resetCredentialState();
    // Background ratings of this test stop and give nothing to the next one.
    accountStrengthMemo().clear();
    BusinessStateTest::TearDown();
    setPasswordStrengthEstimator(nullptr);
}

std::optional<boost::json::value> CredentialStateTest::storedSetting(const std::string& key)
{
    // Runs the asynchronous read to its end, so a test can compare the result directly.
    return runTask(SimpleStorage::get(key));
}

}  // namespace tessaly::testing
