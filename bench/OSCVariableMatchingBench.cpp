// What one received custom OSC message costs before any widget is woken:
// matched against the twenty variables of a connection (plain text, every
// variable taken in turn), for a message at a variable's address with extra
// parts, and for one that matches none; then what a widget handler spends
// turning the table into its text.
#include "families/customosc/model/CustomOSCAddressMatching.h"
#include "models/layout/widgets/VariablePatternTextWidget.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace kestrin;

std::vector<OSCAddressVariable> twentyVariables() {
    std::vector<OSCAddressVariable> variables;
    for (int id = 0; id < 20; ++id) variables.emplace_back(id, "/show/cue/list" + std::to_string(id));
    return variables;
}

void matchAll(benchmark::State& state, const OSCMessage& message) {
    const auto variables = twentyVariables();
    for (auto _ : state) {
        int matched = 0;
        for (const auto& variable : variables) {
            auto values = CustomOSCAddressMatching::match(variable, message);
            if (values) ++matched;
            benchmark::DoNotOptimize(values);
        }
        benchmark::DoNotOptimize(matched);
    }
}

void BM_MatchMessageWithExtraParts(benchmark::State& state) {
    matchAll(state, {"/show/cue/list7/12/go", {OSCArguments::int32(5), OSCArguments::string("Act 1")}});
}
BENCHMARK(BM_MatchMessageWithExtraParts);

void BM_MatchMessageOfNoVariable(benchmark::State& state) {
    matchAll(state, {"/lights/fader/3", {OSCArguments::float32(0.5f)}});
}
BENCHMARK(BM_MatchMessageOfNoVariable);

void BM_ResolvePattern(benchmark::State& state) {
    const auto parts = parsePattern(QStringLiteral("Cue %8:1 on %8@1, %8:2 (%1:1)"));
    OSCVariableTable table;
    for (int id = 0; id < 20; ++id) table[id] = {{OSCArguments::int32(id)}, {}};
    table[7] = {{OSCArguments::int32(5), OSCArguments::string("Act 1")}, {"12", "go"}};
    for (auto _ : state) benchmark::DoNotOptimize(resolveVariablePattern(parts, table, true));
}
BENCHMARK(BM_ResolvePattern);

} // namespace

BENCHMARK_MAIN();
