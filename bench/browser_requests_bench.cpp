// The browser extensions' two busiest requests, as an extension sees them: an encrypted frame
// over the loopback socket, the answer decrypted and parsed. A personal vault of 10,000
// credentials in 100 folders. Goals: the vault list under 20 ms, one credential under 5 ms.
//
// Measured (build flags -O1 -g1, 8 cores shared with other builds, load average 11 to 13; medians
// of 5, three runs side by side):
//   BM_VaultListContent       50 ms  (56 ms when the encrypted answer was copied into a JSON value,
//                                     escaped and converted from UTF-8; a 2.5 MB answer, about half
//                                     of the time is the test client's own WebSocket reading,
//                                     decryption and parsing)
//   BM_AccountCredentials     0.09 ms
//   BM_VaultListContentBuild  10 ms  (tree, ratings from the memo, JSON)
// The app's side of the list, profiled: its JSON tree built and freed 35%, serialising it 15%,
// encrypting 15%, the ratings from the memo 10%, writing and sending the frame 15%.
// Texts escaped a word at a time into a reserved buffer, and the sealed Base64 written straight into
// the joined text (load average 8 to 18, CPU time, medians of 5 to 11, runs side by side):
//   BM_VaultListContentSerialize   4.2 to 8.1 ms before, 3.3 to 5.0 ms after
//   BM_VaultListContentEncrypt     3.9 ms before, 3.0 ms after (the quietest runs; loaded ones overlap)
//   BM_VaultListContent            62 ms before, 54 ms after (one run each, load average 8 to 10)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <sodium.h>

#include "browser/extension_client.h"
#include "browser/extension_vault_double.h"
#include "browser/requests/extension_requests.h"
#include "browser/requests/vault_list_content.h"
#include "browser/server/socket_server.h"
#include "core/json_read.h"
#include "core/json_write.h"
#include "platform/crypto/tessaly_cryptography_v2.h"
#include "support/run_task.h"

namespace {

using namespace tessaly;
using namespace tessaly::testing;

constexpr int kCredentials = 10'000;
constexpr int kFolders = 100;
constexpr const char* kSessionId = "b3c4d5e6-0000-4000-8000-000000000001";

struct Bridge {
    std::shared_ptr<SocketServer> server;
    std::shared_ptr<MemoryVault> vault;
    Bytes key = Bytes(32);
    std::unique_ptr<ExtensionClient> client;
    std::int64_t requestId = 0;

    Bridge()
    {
        std::vector<std::shared_ptr<const FolderState>> folders;
        for (int f = 0; f < kFolders; ++f) folders.push_back(folderState("0_f" + std::to_string(f), "Folder " + std::to_string(f)));
        std::vector<std::shared_ptr<const InternetAccountState>> accounts;
        for (int i = 0; i < kCredentials; ++i) {
            accounts.push_back(accountState("0_" + std::to_string(i), "Site " + std::to_string(i),
                                            "0_f" + std::to_string(i % kFolders), "user" + std::to_string(i) + "@mail.example",
                                            "Pw-" + std::to_string(i * 7919) + "-horse", {"https://site" + std::to_string(i) + ".example"}));
        }
        vault = std::make_shared<MemoryVault>(std::move(folders), std::move(accounts));
        extensionVaultLookup() = ExtensionVaultLookup{
            .descriptions = [] { return std::vector<VaultPublicDescription>{PersoVaultPublicDescription{.index = 0, .name = "Bench"}}; },
            .persoVault = [v = vault](std::int64_t index) -> std::shared_ptr<ExtensionVault> { return index == 0 ? v : nullptr; },
            .proVault = [](std::int64_t) -> std::shared_ptr<ExtensionVault> { return nullptr; },
        };
        server = SocketServer::create();
        runTask(server->initOnMainThread(handleBrowserExtensionMessages, nullptr, nullptr));
        randombytes_buf(key.data(), key.size());
        server->authorizeSessionDirectly(key, kSessionId);
        client = std::make_unique<ExtensionClient>(*server->port(), kSessionId);
        spinUntil([this] { return client->isConnected(); });
        // The first listing rates every password; the timed ones find the ratings kept.
        getVaultListContent();
    }

    boost::json::object ask(const boost::json::object& request)
    {
        client->send(ExtensionClient::requestFrame(kSessionId, ++requestId, request, key));
        return client->nextResponse(key);
    }
};

Bridge& bridge()
{
    static Bridge instance;
    return instance;
}

void BM_VaultListContent(benchmark::State& state)
{
    Bridge& b = bridge();
    const boost::json::object request = json::parseObject(R"({"request":"getVaultListContent"})");
    for (auto _ : state) benchmark::DoNotOptimize(b.ask(request));
}
BENCHMARK(BM_VaultListContent)->Unit(benchmark::kMillisecond);

void BM_AccountCredentials(benchmark::State& state)
{
    Bridge& b = bridge();
    int i = 0;
    for (auto _ : state) {
        boost::json::object request;
        request["request"] = "getAccountCredentials";
        request["vaultId"] = 0;
        request["accountId"] = "0_" + std::to_string((i++ * 37) % kCredentials);
        benchmark::DoNotOptimize(b.ask(request));
    }
}
BENCHMARK(BM_AccountCredentials)->Unit(benchmark::kMillisecond);

// The app's own share of the list: its JSON text, without the socket and the encryption.
void BM_VaultListContentBuild(benchmark::State& state)
{
    bridge();
    for (auto _ : state) benchmark::DoNotOptimize(getVaultListContentJson());
}
BENCHMARK(BM_VaultListContentBuild)->Unit(benchmark::kMillisecond);

// The two steps between the tree and the frame: the answer's text, then its encryption.
void BM_VaultListContentSerialize(benchmark::State& state)
{
    bridge();
    const boost::json::object answer = getVaultListContent();
    for (auto _ : state) benchmark::DoNotOptimize(json::serialize(answer));
}
BENCHMARK(BM_VaultListContentSerialize)->Unit(benchmark::kMillisecond);

void BM_VaultListContentEncrypt(benchmark::State& state)
{
    Bridge& b = bridge();
    const std::string text = json::serialize(getVaultListContent());
    for (auto _ : state) benchmark::DoNotOptimize(TessalyCryptographyV2::encryptWithSecretKey(text, b.key));
}
BENCHMARK(BM_VaultListContentEncrypt)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0) return 1;
    TessalyCryptographyV2::init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
