// The PosiStageNet reader and the tracked-point store without the socket:
// one frame of 1,000 trackers in 25 datagrams of 40, read into the store
// the way the handler reads each datagram (the packet located, its trackers
// read in the connection's units straight into a numbered batch). Two
// frames alternate, so every point moves each time. Per tracker and per
// datagram costs follow from the frame's time.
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

void le16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
std::string chunk(unsigned id, const std::string& data, bool nested) {
    std::string out;
    le16(out, id);
    le16(out, unsigned(data.size()) | (nested ? 0x8000u : 0u));
    return out + data;
}
std::string floats(float x, float y, float z) {
    std::string out(12, '\0');
    std::memcpy(out.data(), &x, 4);
    std::memcpy(out.data() + 4, &y, 4);
    std::memcpy(out.data() + 8, &z, 4);
    return out;
}
std::vector<std::uint8_t> datagram(int first, int frame) {
    std::string header(8, '\0');
    header += std::string{char(2), char(0), char(frame & 0xFF), char(trackers / perDatagram)};
    std::string list;
    for (int id = first; id < first + perDatagram; ++id) {
        const float t = float(frame) * 0.01f + float(id);
        list += chunk(unsigned(id), chunk(0, floats(t, t * 0.5f, 1.0f), false) + chunk(2, floats(0, t, 0), false), true);
    }
    const auto bytes = chunk(0x6755, chunk(0, header, false) + chunk(1, list, true), true);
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
                              [&batch](const NumberedAutoPoint& point) __attribute__((always_inline)) { batch.add(point); });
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
