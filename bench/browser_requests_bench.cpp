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
// The list written as text straight from its records and carried to the socket as text, its frame
// widened once into the text the socket sends; the test extension keeping the frame as received,
// opening the answer where it lies and parsing it into one arena (load average 5 to 6, medians of
// 5, three runs side by side):
//   BM_VaultListContent        48 to 50 ms before, 35 to 36 ms after (47.5 ms before at load 1.4)
//   BM_VaultListContentBuild   9.6 ms before (the tree only, 13 ms with its text), 5.7 ms after
//   BM_VaultListContentTree    14 ms (the former path, kept as the reference the text is checked on)
// Still short of the goal. Where a round trip's 35 ms go (instrumented, load average 5): the app
// 18.5 ms (records with their ratings 5.3, sorting and text 3.6, encryption 3.5, the frame's UTF-16
// text 2.8, sending it 3.2), the transfer with the extension's WebSocket reading and UTF-16
// decoding 5, the extension 13 (UTF-8 0.8, frame 1.3, decryption 3.2, parsing 6.7, freeing 1.3).
// About a quarter is page faults: a round trip moves some 20 MB through buffers of megabytes
// (among them two UTF-16 copies of the 3.3 MB frame, which Qt's WebSocket text API requires) and
// glibc hands the heap back after each; with GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:
// glibc.malloc.mmap_threshold=67108864 the same binary takes 30 to 31 ms in the quieter runs (its
// faults per round trip falling from about 5,000 to almost none).
// The test extension reading its WebSocket itself over a TCP socket, as a browser does: each
// message read straight into one byte buffer kept from one message to the next (no UTF-16 text,
// no copies of Qt's WebSocket), the answer opened where it lies in the frame, its Base64 decoded
// a group per four lookups, parsed into an arena kept for the next answer and let go at once,
// wiped, rather than value by value. Old and new binaries in turn, medians of 5, load average 2.7
// to 3.9 (this machine's page faults are dear: the old binary takes 87 to 123 ms where the
// last measurements above took 30 to 36 ms):
//   BM_VaultListContent               87 to 123 ms before, 21 to 28 ms after; page faults a round
//                                     trip about 7,500 before, about 5 after (the app's buffers
//                                     too are found again by glibc once the extension's megabytes
//                                     stop coming and going); with the glibc settings above, that
//                                     keep freed memory, 30 to 35 ms before, 23 to 24 ms after
//                                     (load average 5.5)
//   BM_VaultListContentExtensionRead  6.6 to 9.6 ms (new: the extension's share once the frame is
//                                     in; instrumented: decryption 3, of it Base64 1, parsing 3.5 to
//                                     6; the same binary varies by half from one process to the next)
// The app's side cut down (answer frames written to the socket from their own UTF-8 bytes, as the
// frames QWebSocket writes, shared with the socket rather than copied through UTF-16, UTF-8 and
// Qt's copies; the sealed text, the frames and the list's plain text kept in buffers between
// answers, the last wiped after each; the sealing in two halves on two threads; flat rating
// lookups). Other helpers building beside it (load average 5 to 10), old and new binaries run in
// turn, medians of 5 to 8 runs of 1.5 s:
//   BM_VaultListContent        99.8 ms before, 70.6 ms after the frames and buffers alone (load 5)
//                              125 ms before, 108 ms after everything (load 6)
//                              with the glibc tunables above: 27 to 36 ms before, 29 to 33 ms after,
//                              within the noise of each other
//   BM_VaultListContentEncrypt 3.2 ms before, 3.0 ms after (load 3.5); 4.2 and 3.7 with the tunables
//   BM_VaultListContentEncryptKept 3.9 ms (load 6.6): no faster than a new buffer in a loop that
//                              frees and takes the same memory back
// Page faults per round trip fell from about 5,100 to about 3,400, the rest on the extension
// client's side (its UTF-16 message, its UTF-8 copy, its parse arena). Profiled with the tunables
// (load 4), the app's share of a round trip went from 11.4 ms (the list's records and text 8,
// encryption 3.3, the frame's UTF-16 text and its UTF-8 1.4) to 8.2 ms once the sealing was split
// (encryption 2.0 on the calling thread, the frames 0.2; the two last steps came after and are
// within the noise here): the rest of a round trip is the extension client's. Left: the
// records with their ratings (about 2.6 ms: a siphash of each account's texts and lookups in the
// memo) and the text (about 2.6 ms, most of it scanning short texts for escapes).
// The first list after an unlock rates every password (BM_FirstVaultListContentBuild, the memo
// emptied before each): one at a time 324 to 349 ms, in one batch on every core 73 to 78 ms on 8
// cores and 161 ms on 2 (taskset), load average 3.5.
// Base64 three bytes per two lookups of a table of character pairs, and decoded through four
// tables of pre-shifted values checked once per group (2.5 MB, -O1, best of 30): encoding
// 0.79 -> 0.49 ms, decoding 1.03 -> 0.64 ms. The round trip's time depends on which of this
// virtual machine's processors it lands on: the extension's share alone takes 6.4 to 7.1 ms on
// five of them and 10.2 to 10.6 ms on three (taskset, one after the other, load 0.8). Pinned to
// two processors (load 1 to 3): BM_VaultListContent 18.3 to 19.3 ms, BM_AccountCredentials 0.23
// to 0.24 ms; unpinned, 19.8 to 26.6 ms from one process to the next.
// Names' sort keys hold numbers too (the digit run's count of significant digits, its digits and
// its length), so that "Banque compte 12" and "Banque compte 9" no longer fall back to the full
// comparison: profiled, the sort's share of BM_VaultListContentBuild went from about 18% to about
// 13%; the whole build's change stays within this machine's noise (5.6-7.0 ms both ways).
// Texts scanned for escapes sixteen bytes at a time (SSE2), a text's last bytes as one more group
// overlapping the one before rather than byte by byte: the scan was the build's largest share
// (16%). Old and new binaries in turn, pinned to two processors, medians of 5, load 1.2-1.5:
//   BM_VaultListContent        17.2-18.3 -> 16.3-17.0 ms
//   BM_VaultListContentBuild   3.9-5.4 -> 4.1-4.9 ms
// With a text's UTF-16 length counted eight ASCII bytes at a time too, six processes one after the
// other, unpinned, medians of 5, load 0.7-0.9: BM_VaultListContent 15.9-16.7 ms, BM_AccountCredentials
// 0.21-0.30 ms. Pinned to each pair of processors in turn: 16.7-17.0 ms on three pairs, 22.5 ms on
// the fourth, whose processors the host was giving less time at that moment (earlier the same
// day, on other pairs: 23.6-26.5 ms).
// The list built on every processor (the records, the ratings' digests, the children lists' sorts
// and the accounts' text in runs, joined after), on helper threads kept for the process that watch
// a moment for the next job before sleeping (woken from sleep, the first of them started 100 to
// 330 us late on this machine), one per processor the process may run on; the large box sealed
// in parts, its tag following the parts' streams and each part's Base64 following the tag. Old and
// new binaries in turn, medians of 5, load 0.8-3.2:
//   BM_VaultListContent        unpinned 18.6-24.8 -> 13.6-14.9 ms
//                              pinned to each pair of processors in turn 17.6-26.1 -> 14.8-16.6 ms
//   BM_VaultListContentBuild   4.7-6.9 -> 2.1-2.7 ms (pinned to a pair 4.3-8.9 -> 3.2-4.2 ms)
//   BM_VaultListContentEncrypt 2.3-2.4 -> 1.35-1.54 ms
//   BM_AccountCredentials      0.23-0.31 -> 0.23-0.25 ms
// The rest of a round trip is the test extension's reading (BM_VaultListContentExtensionRead,
// 6.3-6.8 ms, unchanged) and the socket. Instrumented at a busier moment (round trips of 19-20 ms),
// the app took 8 ms from the request's arrival to its frames written (the list 5 ms, twice its
// time in a loop: the accounts' states are read from memory after the extension's megabytes have
// pushed them out of the caches; the box 2 ms; the frames 0.8 ms), the socket 1.3-2.2 ms and the
// extension 9-9.6 ms.
#include <benchmark/benchmark.h>


#include <cstring>

#include <QCoreApplication>
#include <sodium.h>

#include "browser/extension_client.h"
#include "browser/extension_vault_double.h"
#include "browser/requests/extension_requests.h"
#include "browser/requests/password_shield_memo.h"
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

    ParsedAnswer ask(const boost::json::object& request)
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

// The extension's own share of the list: a received frame opened and parsed, as nextResponse
// does once the frame is in (the frame's bytes put back before each, untimed).
void BM_VaultListContentExtensionRead(benchmark::State& state)
{
    Bridge& b = bridge();
    b.client->send(ExtensionClient::requestFrame(kSessionId, ++b.requestId,
                                                 json::parseObject(R"({"request":"getVaultListContent"})"), b.key));
    const std::string frame = b.client->nextText();
    MessageBuffer buffer;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.room(frame.size()), frame.data(), frame.size());
        buffer.grew(frame.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(b.client->openResponse(buffer, b.key));
    }
}
BENCHMARK(BM_VaultListContentExtensionRead)->Unit(benchmark::kMillisecond);

// The app's own share of the list: its JSON text, without the socket and the encryption.
void BM_VaultListContentBuild(benchmark::State& state)
{
    bridge();
    for (auto _ : state) benchmark::DoNotOptimize(getVaultListContentJson());
}
BENCHMARK(BM_VaultListContentBuild)->Unit(benchmark::kMillisecond);

// The first list after an unlock: every password rated (the real estimator), then the text.
void BM_FirstVaultListContentBuild(benchmark::State& state)
{
    bridge();
    for (auto _ : state) {
        state.PauseTiming();
        passwordShieldMemo().clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(getVaultListContentJson());
    }
}
BENCHMARK(BM_FirstVaultListContentBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same text through a JSON tree, as the app wrote it before: the reference the text is
// checked against.
void BM_VaultListContentTree(benchmark::State& state)
{
    bridge();
    for (auto _ : state) benchmark::DoNotOptimize(json::serialize(getVaultListContent()));
}
BENCHMARK(BM_VaultListContentTree)->Unit(benchmark::kMillisecond);

// The step between the text and the frame: its encryption.
void BM_VaultListContentEncrypt(benchmark::State& state)
{
    Bridge& b = bridge();
    const std::string text = getVaultListContentJson();
    for (auto _ : state) benchmark::DoNotOptimize(TessalyCryptographyV2::encryptWithSecretKey(text, b.key));
}
BENCHMARK(BM_VaultListContentEncrypt)->Unit(benchmark::kMillisecond);

// The same into a buffer kept from one answer to the next, as the server seals its answers.
void BM_VaultListContentEncryptKept(benchmark::State& state)
{
    Bridge& b = bridge();
    const std::string text = getVaultListContentJson();
    std::string sealed;
    for (auto _ : state) {
        TessalyCryptographyV2::encryptWithSecretKey(text, b.key, sealed);
        benchmark::DoNotOptimize(sealed.data());
    }
}
BENCHMARK(BM_VaultListContentEncryptKept)->Unit(benchmark::kMillisecond)->UseRealTime();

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
