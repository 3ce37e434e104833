// Post-to-run latency and throughput of SerialQueue, for both kinds of queue.
#include "foundation/SerialQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace kestrin;

namespace {

// Argument 0 picks the shared kind and any other value the own-thread kind, so the Arg(0) and
// Arg(1) registrations below cover both.
SerialQueue::Kind kindOf(const benchmark::State& state) {
    return state.range(0) == 0 ? SerialQueue::Kind::shared : SerialQueue::Kind::ownThread;
}

// The time from async() to the work starting, one post at a time; p50 and p99 as counters.
void BM_PostToRunLatency(benchmark::State& state) {
    auto queue = SerialQueue::make("bench.latency", kindOf(state));
    std::vector<double> samples;
    samples.reserve(100000);
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        const auto posted = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point started;
        queue->async([&] {
            // Read before taking the lock, so that waiting for the mutex does not count as queue
            // latency.
            started = std::chrono::steady_clock::now();
            std::lock_guard lock(mutex);
            done = true;
            // Notifying under the lock keeps the waiter from returning and destroying these
            // per-iteration locals while the work still uses them.
            ran.notify_one();
        });
        std::unique_lock lock(mutex);
        // The predicate covers work that ran before this wait began, whose notification nobody
        // heard.
        ran.wait(lock, [&] { return done; });
        samples.push_back(std::chrono::duration<double, std::micro>(started - posted).count());
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["p50_us"] = samples[samples.size() / 2];
        // With 1000 sorted samples this reads index 990, and p50 reads index 500.
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
}
// Real time, because the benchmark's thread sleeps while the queue works and its CPU time would
// miss that.
BENCHMARK(BM_PostToRunLatency)->Arg(0)->Arg(1)->ArgName("ownThread")->UseRealTime();

// Work items per second through one queue, posted from one thread.
void BM_Throughput(benchmark::State& state) {
    auto queue = SerialQueue::make("bench.throughput", kindOf(state));
    constexpr int batch = 10000;
    for (auto _ : state) {
        std::atomic<int> remaining{batch};
        std::mutex mutex;
        std::condition_variable finished;
        for (int i = 0; i < batch; ++i) {
            queue->async([&] {
                // fetch_sub returns the value before the subtraction, so only the item that takes
                // the count from 1 to 0 notifies.
                if (remaining.fetch_sub(1) == 1) {
                    std::lock_guard lock(mutex);
                    finished.notify_one();
                }
            });
        }
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return remaining.load() == 0; });
    }
    // Each iteration counts as 10000 items, so the rate includes posting them as well as running
    // them.
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_Throughput)->Arg(0)->Arg(1)->ArgName("ownThread")->UseRealTime();

} // namespace

BENCHMARK_MAIN();
