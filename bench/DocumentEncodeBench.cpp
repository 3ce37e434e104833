// The show document's encoding, which runs on the main thread before each
// save: a large show of 20 connections and 10 compositions of 50 widgets each.
// The decoding (start and import) is measured beside it.
#include "BenchSupport.h"
#include "models/settings/PortableSettings.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace {

using kestrin::PortableSettings;
using Json = kestrin::stored::Json;

// The group keeps ids of different things apart: 0 is the show, 1 the connections, 2 the
// compositions, 100 and up the widgets. uuid(1, 3) gives 0A1B2C3D-0001-4000-8000-000000000003, the
// same in every run. A group above FFFF hex would outgrow its four digits and spoil the form.
std::string uuid(int group, int n) { return fmt::format("0A1B2C3D-{:04X}-4000-8000-{:012X}", group, n); }

Json largeShow() {
    Json show = Json::object();
    show["id"] = uuid(0, 1);
    Json compositions = Json::array();
    for (int c = 0; c < 10; ++c) {
        Json widgets = Json::array();
        for (int w = 0; w < 50; ++w) {
            // Each composition's widgets have a group of their own, so no id repeats: those of
            // composition 3 are in group 103, written 0067. The connections are taken in turn, so
            // widget 23 points at uuid(1, 3), which the Eos loop below must also make; fewer
            // connections there need a smaller divisor here.
            widgets.push_back(Json::object({{"id", uuid(100 + c, w)},
                                            {"name", fmt::format("Cue {}", w)},
                                            {"enabled", true},
                                            {"connectionId", uuid(1, w % 20)},
                                            {"origin", Json::array({10.0 * w, 20.0 * c})},
                                            {"size", Json::array({400.0, 80.0})},
                                            {"template", "%cue_number% %cue_label% %cue_progress%"},
                                            {"fontSize", 36},
                                            {"textColor", Json::object({{"red", 1.0}, {"green", 1.0}, {"blue", 1.0}, {"opacity", 1.0}})}}));
        }
        // The widgets can be moved out because the next pass declares a new array.
        compositions.push_back(Json::object({{"id", uuid(2, c)},
                                             {"name", fmt::format("Composition {}", c)},
                                             {"oscId", c + 1},
                                             {"resolutionPreset", 2},
                                             {"defaultForResolution", c == 0},
                                             {"eosCue", std::move(widgets)}}));
    }
    show["compositions"] = std::move(compositions);
    for (const char* kind : {"customOSCConnections", "disguiseConnections", "smpteConnections"}) show[kind] = Json::array();
    Json eos = Json::array();
    Json order = Json::array();
    for (int n = 0; n < 20; ++n) {
        eos.push_back(Json::object({{"id", uuid(1, n)},
                                    {"name", fmt::format("Eos {}", n)},
                                    {"enabled", true},
                                    {"hostname", fmt::format("10.101.90.{}", n + 1)},
                                    {"cueLists", Json::array({1, 2, 3, 4})},
                                    {"cuePhotoTriggers", Json::array({"execute", "complete", "stomp"})}}));
        // The same ids in the same order as the connections themselves.
        order.push_back(uuid(1, n));
    }
    show["eosConnections"] = std::move(eos);
    show["connections"] = std::move(order);
    show["recording"] = Json::object({{"showName", "Hamlet"}, {"showNumber", 12}});
    show["deviceInfo"] = Json::object({{"name", "Stage left"}});
    return show;
}

void BM_EncodeLargeDocument(benchmark::State& state) {
    // Decoded once, outside the timed loop, so that only the encoding and the writing out as text
    // are measured.
    auto document = PortableSettings::decode(largeShow());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string encoded = document->encode().dump();
        // The size is the same kind of figure at each pass, so the last one is kept and shown as a
        // plain counter, not a rate.
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["bytes"] = double(bytes);
}

void BM_DecodeLargeDocument(benchmark::State& state) {
    const std::string text = largeShow().dump();
    // Parsing the text is timed together with the decoding.
    for (auto _ : state) benchmark::DoNotOptimize(PortableSettings::decode(Json::parse(text)));
    // The total over all passes, from which the library works out bytes a second.
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_EncodeLargeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLargeDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
