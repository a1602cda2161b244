// Inline operations that a synchronisation repeats once per event or per element.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/crypto/guarded_bytes.h"
#include "platform/crypto/tessaly_cryptography_v2.h"

namespace {

using tessaly::Bytes;
using tessaly::TessalyCryptographyV2;

// About the size of one encrypted event of a vault log.
const std::string kEvent(300, 'e');

void BM_EncryptWithSecretKey(benchmark::State& state)
{
    TessalyCryptographyV2::init();
    const Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TessalyCryptographyV2::encryptWithSecretKey(kEvent, key));
    }
}
BENCHMARK(BM_EncryptWithSecretKey);

void BM_DecryptWithSecretKey(benchmark::State& state)
{
    TessalyCryptographyV2::init();
    const Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
    const std::string text = TessalyCryptographyV2::encryptWithSecretKey(kEvent, key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TessalyCryptographyV2::decryptWithSecretKey(text, key));
    }
}
BENCHMARK(BM_DecryptWithSecretKey);

// What a synchronisation pays per event with the sync key held in guarded memory once.
void BM_DecryptWithHeldGuardedKey(benchmark::State& state)
{
    TessalyCryptographyV2::init();
    const Bytes bytes = TessalyCryptographyV2::generateSecretKeyForEncryption();
    tessaly::GuardedBytes key(bytes);
    key.makeReadOnly();
    const std::string text = TessalyCryptographyV2::encryptWithSecretKey(kEvent, key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TessalyCryptographyV2::decryptWithSecretKey(text, key));
    }
}
BENCHMARK(BM_DecryptWithHeldGuardedKey);

void BM_SignStringWithPrivateKey(benchmark::State& state)
{
    TessalyCryptographyV2::init();
    const auto pair = TessalyCryptographyV2::generateSigningKeyPair();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TessalyCryptographyV2::signStringWithPrivateKey(kEvent, pair.privateKey));
    }
}
BENCHMARK(BM_SignStringWithPrivateKey);

// The share of the above spent on guarded memory: one key copy per operation.
void BM_GuardedKeyCopy(benchmark::State& state)
{
    TessalyCryptographyV2::init();
    const Bytes key = TessalyCryptographyV2::generateSecretKeyForEncryption();
    for (auto _ : state) {
        tessaly::GuardedBytes guarded(key);
        guarded.makeReadOnly();
        benchmark::DoNotOptimize(guarded.data());
    }
}
BENCHMARK(BM_GuardedKeyCopy);

}  // namespace
