// An extension's decrypted request, answered by the dispatcher over two vaults held in memory: a
// request is never an exception, it ends, and its answer is one JSON object.
#include <cstdint>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "browser/extension_vault_double.h"
#include "browser/requests/extension_requests.h"
#include "browser/server/browser_ui_events.h"
#include "core/format_exception.h"
#include "core/json_read.h"
#include "fuzz/fuzz_support.h"
#include "state/app/loading_state.h"
#include "stories/clipboard/clipboard_stories.h"
#include "support/run_task.h"

namespace {

using namespace tessaly;

// Completes without suspending, so a lock or unlock request does not wait for a user to act.
QCoro::Task<> handled(std::int64_t)
{
    co_return;
}

// Drops what it is given, so a copy request leaves the system clipboard alone.
QCoro::Task<> copied(std::string, bool, bool)
{
    co_return;
}

// What every input meets: the app, two vaults (the second with an account the user only sees
// blind) and interface hooks that answer at once.
void prepare()
{
    // QCoreApplication keeps references to argc and argv, so these must live as long as the app
    // does.
    static int argc = 1;
    static char name[] = "bridge_request_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The vaults are static so that the lookup lambdas below can name them without capturing them.
    static const auto perso = std::make_shared<testing::MemoryVault>(
        std::vector{testing::folderState("1_1", "Work")},
        std::vector{testing::accountState("1_2", "Bank", "1_1", "me", "S3CRET-1", {"https://bank.example/login"}),
                    testing::accountState("1_3", "Mail", "0_0", "me@mail", "S3CRET-2", {"mail.example"},
                                          TotpUrlDescriptor{.secret = "GEZDGNBVGY3TQOJQ", .digits = 8})});
    // Built by a lambda run on the spot, so the access level is in place before the vault is first
    // looked up.
    static const auto pro = [] {
        auto vault = std::make_shared<testing::MemoryVault>(
            std::vector<std::shared_ptr<const FolderState>>{},
            std::vector{testing::accountState("2_1", "Shared", "0_0", "team", "S3CRET-3", {"https://team.example"})});
        // Levels are keyed by account identifier; this one must match the account created just
        // above.
        vault->levels.emplace("2_1", AccessLevel(AccessLevel::BlindAccess));
        return vault;
    }();
    // The indexes in the descriptions must agree with the two lookups: 0 finds only the personal
    // vault and 1 only the professional one. Any other index gives a null pointer, which lets a
    // request name a vault that is not there.
    extensionVaultLookup() = ExtensionVaultLookup{
        .descriptions =
            [] {
                return std::vector<VaultPublicDescription>{
                    PersoVaultPublicDescription{.index = 0, .name = "Mine"},
                    ProVaultPublicDescription(1, "device", "me@org.example",
                                              ProVaultConfig{.bankName = "Org", .preventUpdatePopup = std::nullopt,
                                                             .ssoConfigs = std::nullopt},
                                              "https://vault.example.org", ProVaultDeviceMetadata{})};
            },
        .persoVault = [](std::int64_t index) { return index == 0 ? perso : nullptr; },
        .proVault = [](std::int64_t index) { return index == 1 ? pro : nullptr; },
    };
    BrowserUIEvents::onLockVaultBrowserRequest = handled;
    BrowserUIEvents::onUnlockVaultBrowserRequest = handled;
    clipboardStoryHooks().copy = copied;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static runs the preparation once per process, on the first input; the app, vaults and
    // hooks then carry over from one input to the next.
    static const bool prepared = (prepare(), true);
    (void)prepared;
    // Text that is not a JSON object is turned away here, before the dispatcher, and is no
    // failure.
    const auto request = fuzz::attempt<FormatException, JsonReadError>([&] { return json::parseObject(fuzz::text(data, size)); });
    if (!request) return 0;
    // Declared outside the try because it is parsed afterwards. That parse is not wrapped in an
    // attempt, so an answer that is not a JSON object escapes as a crash.
    RequestAnswer answer;
    try {
        answer = testing::runTask(handleBrowserExtensionMessages(*request));
    } catch (...) {
        fuzz::broken("a request ends with an answer");
    }
    (void)json::parseObject(answer.takeCompactJson());
    // The process goes on to further inputs, so a loader shown while answering must not stay up
    // for the next one.
    hideLoader();
    return 0;
}
