// The STS handler's work per JSON datagram, on its queue, before anything
// reaches the widgets: reading a datagram of n playbacks (up to the widest
// object the cue feeds take) and the bookkeeping pass over it, for a
// datagram whose cues all stand and one in which every playback's cue
// changed. A flood of such datagrams costs this per datagram; the widgets
// are fed once per burst.
#include "BenchSupport.h"
#include "families/sts/model/STSConnectionHandler.h"
#include "families/sts/model/STSMessages.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace kestrin;

namespace {

using State = STSCue::State;

std::string datagram(int playbacks, int cue) {
    std::string members;
    for (int i = 0; i < playbacks; ++i) {
        if (!members.empty()) members += ',';
        const char* state = i % 3 == 0 ? "Started" : (i % 3 == 1 ? "Loaded" : "Unloaded");
        members += "\"Wagon " + std::to_string(i) + "\":{\"cue\":\"" + std::to_string(cue + i) + "\",\"state\":\"" +
                   state + "\",\"label\":\"Move " + std::to_string(i) + "\"}";
    }
    return "{\"siliconTheatreScenery\":\"STS\",\"playback\":{" + members + "}}";
}

std::vector<STSCueProvider> rows(const STSInfo& info) {
    std::vector<STSCueProvider> out;
    for (const auto& [name, cue] : info.playback.playbacks) out.push_back({name, cue.number, {}, cue.label, cue.state});
    return out;
}

void pass(STSConnectionHandler::Tracking& tracking, const std::vector<STSCueProvider>& table) {
    tracking.process(
        table, [](const STSCueProvider& c) { return c.state != State::unknown; },
        [](const STSCueProvider& c) { return c.state == State::started; }, std::chrono::steady_clock::now());
}

void BM_ReadAndTrack(benchmark::State& state) {
    const int playbacks = static_cast<int>(state.range(0));
    const bool changing = state.range(1) != 0;
    const auto a = datagram(playbacks, 1);
    const auto b = datagram(playbacks, changing ? 1000 : 1);
    STSConnectionHandler::Tracking tracking;
    pass(tracking, rows(STSMessages::decodeDatagram(
                       {reinterpret_cast<const std::uint8_t*>(a.data()), a.size()})));
    bool flip = false;
    for (auto _ : state) {
        const auto& text = flip ? a : b;
        flip = !flip;
        const auto info = STSMessages::decodeDatagram({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        pass(tracking, rows(info));
        benchmark::DoNotOptimize(tracking.latestCue);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_ReadAndTrack)->ArgsProduct({{16, 128, 400}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
