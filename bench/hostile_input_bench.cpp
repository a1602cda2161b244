// Readers of outside input against the shapes a crash or a hostile peer leaves: start-up must not
// stall on a damaged vault list, nor the GUI thread on a large plug-in message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/uri.h"
#include "host/standard_message_codec.h"
#include "model/elements/totp_url_descriptor.h"
#include "model/vault_list/persistable_vault_list.h"

namespace {

using namespace tessaly;

// A vault list with a few vaults followed by the NUL bytes a crash during a write leaves.
std::string damagedVaultList(std::size_t tail)
{
    PersistableVaultList list;
    list.nextVaultIndex = 6;
    for (std::int64_t i = 1; i <= 5; ++i) {
        list.persoVaultList.push_back({i, "Vault " + std::to_string(i)});
    }
    return list.toFileText() + std::string(tail, '\0');
}

void vaultListWithDamagedTail(benchmark::State& state)
{
    const std::string text = damagedVaultList(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PersistableVaultList::fromFileText(text, {}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(vaultListWithDamagedTail)->Arg(50 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A flat map of distinct text keys to small integers, about `bytes` long once encoded.
Bytes flatMapMessage(std::size_t bytes)
{
    Bytes message{13, 255, 0, 0, 0, 0};  // a map, its size in four bytes, filled in below
    std::uint32_t count = 0;
    while (message.size() < bytes) {
        StandardMessageCodec::writeValue(message, ChannelValue("key-" + std::to_string(count)));
        StandardMessageCodec::writeValue(message, ChannelValue(static_cast<std::int32_t>(count)));
        ++count;
    }
    for (int i = 0; i < 4; ++i) message[2 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    return message;
}

void codecFlatMap(benchmark::State& state)
{
    const Bytes message = flatMapMessage(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(StandardMessageCodec::decode(message));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
}
BENCHMARK(codecFlatMap)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A one-time-password link of that many parameters, each name once: what a link opened or an
// imported file may hold.
void otpauthLinkParameters(benchmark::State& state)
{
    std::string text = "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP";
    for (std::int64_t i = 0; i < state.range(0); ++i) text += "&p" + std::to_string(i) + "=v";
    const Uri link = *Uri::parse(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TotpUrlDescriptor::fromValidatedUri(link));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(otpauthLinkParameters)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
