// Reading the id lists a stored show holds: a composition whose "widgets"
// list names one widget a million times beside a million drawing-order ids
// that name none, and a document whose "connections" list holds a million
// ids for a third as many connections. Each list is read through an index,
// never scanned per entry; the goal is under a second for a million ids.
#include "BenchSupport.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace {

using Json = kestrin::stored::Json;

std::string uuid(int group, std::int64_t n) { return fmt::format("0A1B2C3D-{:04X}-4000-8000-{:012X}", group, n); }

Json manyIdComposition(std::int64_t count) {
    Json composition = Json::object({{"id", uuid(1, 1)},
                                     {"name", "Lists"},
                                     {"defaultForResolution", true},
                                     {"resolutionPreset", 2},
                                     {"oscId", 1}});
    // A kind no family draws here: carried as stored, which keeps the reading itself in view.
    composition["sACN"] = Json::array({Json::object({{"id", uuid(2, 0)}, {"name", "Levels"}, {"enabled", true}})});
    Json widgets = Json::array();
    Json order = Json::array();
    for (std::int64_t n = 0; n < count; ++n) {
        widgets.push_back(uuid(2, 0));
        order.push_back(uuid(3, n));
    }
    composition["widgets"] = std::move(widgets);
    composition["widgetsZOrder"] = std::move(order);
    return composition;
}

void BM_CompositionManyIds(benchmark::State& state) {
    const Json stored = manyIdComposition(state.range(0));
    for (auto _ : state) {
        auto read = kestrin::Composition::decode(stored, std::nullopt, nullptr);
        if (read->widgets().size() != 1 || read->widgetsZOrder().size() != 1) state.SkipWithError("wrong lists");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// A new show as the application writes it, with as many carried connections
// as the argument, listed in reverse order, each named twice, beside as many
// ids that name none.
Json manyIdDocument(std::int64_t count) {
    Json show = kestrin::PortableSettings::makeDefault()->encode();
    show["compositions"] = Json::array();
    Json carried = Json::array();
    Json order = show["connections"];
    for (std::int64_t n = 0; n < count; ++n)
        carried.push_back(Json::object({{"id", uuid(5, n)}, {"name", "QLab"}, {"enabled", true}}));
    for (std::int64_t n = count - 1; n >= 0; --n) {
        order.push_back(uuid(5, n));
        order.push_back(uuid(5, n));
        order.push_back(uuid(6, n));
    }
    show["qLabConnections"] = std::move(carried);
    show["connections"] = std::move(order);
    return show;
}

void BM_DocumentManyConnectionIds(benchmark::State& state) {
    const Json stored = manyIdDocument(state.range(0));
    const std::size_t expected = stored["connections"].size() - 2 * std::size_t(state.range(0));
    for (auto _ : state) {
        auto read = kestrin::PortableSettings::decode(stored);
        if (read->connections().size() != expected) state.SkipWithError("wrong list");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

} // namespace

BENCHMARK(BM_CompositionManyIds)->Arg(100'000)->Arg(200'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentManyConnectionIds)->Arg(100'000)->Arg(333'333)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
