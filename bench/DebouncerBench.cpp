// Debouncer: firing lateness beyond the interval, and the cost of debounce
// when many threads schedule through one debouncer.
#include "BenchSupport.h"
#include "foundation/Debouncer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

void spinUntil(const std::atomic<bool>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// Time from the end of the interval to the action running on the main thread.
void BM_FiringLateness(benchmark::State& state) {
    const auto interval = std::chrono::milliseconds(state.range(0));
    std::vector<double> lateMs;
    for (auto _ : state) {
        kestrin::Debouncer debouncer(interval);
        std::atomic<bool> ran{false};
        Clock::time_point ranAt;
        const auto calledAt = Clock::now();
        debouncer.debounce([&] {
            ranAt = Clock::now();
            ran = true;
        });
        spinUntil(ran, 2s);
        lateMs.push_back(std::chrono::duration<double, std::milli>(ranAt - calledAt - interval).count());
    }
    std::sort(lateMs.begin(), lateMs.end());
    auto at = [&](double q) { return lateMs[std::min(lateMs.size() - 1, static_cast<std::size_t>(q * lateMs.size()))]; };
    state.counters["late_p50_ms"] = at(0.50);
    state.counters["late_p99_ms"] = at(0.99);
    state.counters["late_max_ms"] = lateMs.back();
}
BENCHMARK(BM_FiringLateness)->Arg(20)->Iterations(200)->Unit(benchmark::kMillisecond);

// Scheduling cost with every thread hammering one debouncer (nothing fires:
// the interval outlasts the run).
kestrin::Debouncer* shared = nullptr;

void BM_DebounceFromThreads(benchmark::State& state) {
    if (state.thread_index() == 0) {
        shared = new kestrin::Debouncer(10s);
    }
    // Threads start the timed loop together, after thread 0's setup.
    for (auto _ : state) {
        shared->debounce([] {});
    }
    if (state.thread_index() == 0) {
        delete shared;
        shared = nullptr;
    }
}
BENCHMARK(BM_DebounceFromThreads)->Threads(1)->Threads(8)->UseRealTime();

// A million calls from eight threads end in exactly one action.
void BM_MillionCallsOneAction(benchmark::State& state) {
    for (auto _ : state) {
        kestrin::Debouncer debouncer(20ms);
        std::atomic<int> runs{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 125000; ++i) debouncer.debounce([&] { ++runs; });
            });
        }
        for (auto& thread : threads) thread.join();
        std::atomic<bool> never{false};
        spinUntil(never, 200ms);
        state.counters["actions"] = runs.load();
        if (runs.load() != 1) state.SkipWithError("expected exactly one action");
    }
}
BENCHMARK(BM_MillionCallsOneAction)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
