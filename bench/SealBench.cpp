// Sealing and opening a 5 MB settings file, against one bare AES-256-GCM pass
// over the same bytes (what `openssl speed -evp aes-256-gcm` measures). Sealing
// costs about two passes, because it checks its result by opening it again.
#include "sealmere/Waveform.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

using sealmere::Bytes;

Bytes plaintext(std::size_t size) {
    std::mt19937 generator(11);
    Bytes bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>('a' + generator() % 26);
    }
    return bytes;
}

void BM_BareGCM(benchmark::State& state) {
    const Bytes plain = plaintext(static_cast<std::size_t>(state.range(0)));
    const auto key = sealmere::SymmetricKey::random();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sealmere::detail::sealCombined(plain, key));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Seal(benchmark::State& state) {
    const Bytes plain = plaintext(static_cast<std::size_t>(state.range(0)));
    sealmere::Waveform::seal({}); // the key-encryption key is derived once, outside the timing
    for (auto _ : state) {
        benchmark::DoNotOptimize(sealmere::Waveform::seal(plain));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Open(benchmark::State& state) {
    const Bytes sealed = sealmere::Waveform::seal(plaintext(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sealmere::Waveform::open(sealed));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr std::int64_t fiveMegabytes = 5 * 1000 * 1000;

} // namespace

BENCHMARK(BM_BareGCM)->Arg(fiveMegabytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Seal)->Arg(fiveMegabytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(fiveMegabytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
