// The PosiStageNet reader and the tracked-point store without the socket:
// one frame of 1,000 trackers in 25 datagrams of 40, read into the store
// the way the handler reads each datagram (the packet located, its trackers
// read in the connection's units straight into a numbered batch). Two
// frames alternate, so every point moves each time. Per tracker and per
// datagram costs follow from the frame's time.
#include "BenchPSN.h"
#include "BenchSupport.h"
#include "families/psn/model/PSNMessages.h"
#include "models/network/automation/AutomationConnectionInput.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

using namespace kestrin;

namespace {

constexpr int trackers = 1000;
constexpr int perDatagram = 40;

std::vector<std::uint8_t> datagram(int first, int frame) {
    const auto bytes = bench::psnDataDatagram(first, frame, trackers, perDatagram);
    return {bytes.begin(), bytes.end()};
}

void BM_PSNFrameIntoTheStore(benchmark::State& state) {
    std::vector<std::vector<std::uint8_t>> frames[2];
    for (int frame = 0; frame < 2; ++frame)
        for (int first = 0; first < trackers; first += perDatagram) frames[frame].push_back(datagram(first, frame));
    AutomationConnectionInput store;
    std::size_t frame = 0;
    std::size_t changed = 0;
    for (auto _ : state) {
        for (const auto& bytes : frames[frame]) {
            store.expectNumberedBatch();
            const auto located = psn::locatePacket(bytes);
            const auto* list = std::get_if<psn::TrackerList>(&located);
            if (!list) {
                state.SkipWithError("not a tracker list");
                return;
            }
            auto batch = store.numberedBatch(std::chrono::system_clock::now());
            psn::readTrackers(bytes, *list, AutoPoint::SourcePositionUnits::meters,
                              AutoPoint::SourceRotationUnits::radians,
                              [&batch](const NumberedCoordinates& point) __attribute__((always_inline)) { batch.add(point); });
            changed += batch.finish().size();
        }
        frame ^= 1;
    }
    benchmark::DoNotOptimize(changed);
    if (store.internalPoints().size() != std::size_t(trackers)) state.SkipWithError("points missing from the store");
    state.counters["trackers"] = benchmark::Counter(double(state.iterations()) * trackers, benchmark::Counter::kIsRate |
                                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_PSNFrameIntoTheStore)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runWithQt(argc, argv); }
