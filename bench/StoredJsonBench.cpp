// Reading a 16 MB stored document through the stored-form reader, against a
// plain nlohmann::json parse of the same bytes: time, and the peak resident
// memory the parse adds (counter "peak_MB"). A wide document within the limits
// is read, and one of objects with thousands of keys (well under 500 ms here);
// one of empty strings is refused by the reader, read by the plain parse.
#include "BenchSupport.h"
#include "foundation/StoredFile.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <malloc.h>
#include <string>

namespace {

constexpr std::size_t documentBytes = 16 * 1024 * 1024 - 4096;

// Objects of four members until the bytes are reached: wide but within the limits.
const std::string& wideDocument() {
    static const std::string text = [] {
        std::string t = "[";
        for (int n = 0; t.size() < documentBytes - 200; ++n) {
            t += fmt::format("{}{{\"name\":\"Cue {:06} of the long running show, act two\","
                             "\"template\":\"%cue_number% %cue_label% %cue_progress% %cue_time% %show_name%\","
                             "\"fade\":{}.25,\"id\":\"0A1B2C3D-{:04X}-4000-8000-{:012X}\",\"enabled\":true}}",
                             n ? "," : "", n, n % 10, n % 65536, n);
        }
        return t + "]";
    }();
    return text;
}

// A hundred objects of 4096 keys each, one key repeated: a reader that looks
// keys up one by one takes time quadratic in the keys.
const std::string& manyKeys() {
    static const std::string text = [] {
        std::string t = "[";
        for (int object = 0; object < 100; ++object) {
            t += object ? ",{" : "{";
            for (int key = 0; key < 4096; ++key) t += fmt::format("{}\"k{}\":{}", key ? "," : "", key, key);
            t += ",\"k7\":\"last\"}";
        }
        return t + "]";
    }();
    return text;
}

const std::string& emptyStrings() {
    static const std::string text = [] {
        std::string t = "[\"\"";
        while (t.size() < documentBytes - 4) t += ",\"\"";
        return t + "]";
    }();
    return text;
}

// This process's peak since the last reset, and its resident memory now.
double peakMegabytes() { return kestrin::bench::statusKilobytes("self", "VmHWM") / 1024.0; }
double residentMegabytes() { return kestrin::bench::statusKilobytes("self", "VmRSS") / 1024.0; }

template <typename Parse>
void measure(benchmark::State& state, const std::string& text, Parse parse) {
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0); // what the last round freed goes back, so it is not counted as resident
        const double before = residentMegabytes();
        state.ResumeTiming();
        kestrin::bench::resetPeakResident();
        parse(text);
        peak = std::max(peak, peakMegabytes() - before);
    }
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void storedWide(benchmark::State& state) {
    measure(state, wideDocument(), [&state](const std::string& t) {
        auto json = kestrin::storedfile::parseJson(t);
        if (json.size() < 1000) state.SkipWithError("the document was not read");
        benchmark::DoNotOptimize(json);
    });
}
void plainWide(benchmark::State& state) {
    measure(state, wideDocument(), [](const std::string& t) {
        auto json = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(json);
    });
}
void storedManyKeys(benchmark::State& state) {
    measure(state, manyKeys(), [&state](const std::string& t) {
        auto json = kestrin::storedfile::parseJson(t);
        if (json.size() != 100) state.SkipWithError("the document was not read");
        benchmark::DoNotOptimize(json);
    });
}
void storedEmptyStrings(benchmark::State& state) {
    measure(state, emptyStrings(), [](const std::string& t) {
        try {
            auto json = kestrin::storedfile::parseJson(t);
            benchmark::DoNotOptimize(json);
        } catch (const kestrin::StoredFileUnreadable&) {
        }
    });
}
void plainEmptyStrings(benchmark::State& state) {
    measure(state, emptyStrings(), [](const std::string& t) {
        auto json = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(json);
    });
}

BENCHMARK(storedWide)->Unit(benchmark::kMillisecond);
BENCHMARK(plainWide)->Unit(benchmark::kMillisecond);
BENCHMARK(storedManyKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(storedEmptyStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(plainEmptyStrings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
