// Caller-side cost of a log line: compose and queue, against formatting the
// same text alone. The writer runs on its own thread; what it cannot keep up
// with is dropped, never waited for.
#include "foundation/Log.h"
#include "foundation/LogDestination.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <vector>

#include <stdlib.h>

namespace {
using namespace kestrin;

const std::string message = "Connected to QLab workspace using 192.0.2.5:53000 for connection connected "
                            "(0F8FAD5B-D9CB-469F-A165-70867728950E) | View: Y";

// The function-local static is built once, on the first call, even when several benchmark threads
// arrive together; all of them then write to the same destination.
LogDestination& destination() {
    static std::shared_ptr<LogDestination> d = [] {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/kestrin-logbench-XXXXXX";
        LogDestination::Options o;
        o.identifier = "bench.fileDestination";
        o.folder = ::mkdtemp(folder);
        o.baseName = "KestrinLog";
        o.processLine = "bench";
        return LogDestination::make(o);
    }();
    return *d;
}

void BM_FormatOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto line = fmt::format("{} [Info] [{}] [{}] > [Network] {}", "2024-05-01 14:03:59.123", "main", 123, message);
        // Keeps the compiler from removing the formatting as unused work.
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatOnly)->Threads(1)->Threads(8)->UseRealTime();

void BM_LogCall(benchmark::State& state) {
    auto& d = destination();
    // Taken before the loop, where the benchmark threads wait for each other, so thread 0's
    // difference spans the writes of all threads. Only thread 0 reports it, because counters are
    // summed over threads and eight reports would multiply the drops.
    const auto droppedBefore = Log::droppedLineCount();
    for (auto _ : state) d.write(LogLevel::info, 123, "[Network] ", message);
    if (state.thread_index() == 0) {
        state.counters["dropped"] = double(Log::droppedLineCount() - droppedBefore);
    }
}
BENCHMARK(BM_LogCall)->Threads(1)->Threads(8)->UseRealTime();

// Holds the writer thread, so every call meets a full queue.
class StallSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Must be assigned before the first message reaches the sink, as waiting on an empty future is
    // invalid.
    std::shared_future<void> release;

protected:
    void sink_it_(const spdlog::details::log_msg&) override { release.wait(); }
    void flush_() override {}
};

void BM_LogCallStalledWriterP99(benchmark::State& state) {
    auto& d = destination();
    std::promise<void> release;
    auto sink = std::make_shared<StallSink>();
    sink->release = release.get_future().share();
    // Uses the same pool as the destination, so blocking this logger's sink also holds up the
    // lines written below.
    auto staller = std::make_shared<spdlog::async_logger>("bench.stall", sink, LogDestination::writerPool(),
                                                          spdlog::async_overflow_policy::overrun_oldest);
    staller->info("stall");
    std::vector<double> nanos;
    // Room for 1048576 samples, more than the 200000 iterations registered below, so the vector
    // never reallocates during the loop.
    nanos.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.write(LogLevel::info, 123, "[Network] ", message);
        nanos.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    // Has to come before Log::flush(), since the writer can't get past the stalled message until
    // the promise is set.
    release.set_value();
    std::sort(nanos.begin(), nanos.end());
    if (!nanos.empty()) {
        state.counters["p50_ns"] = nanos[nanos.size() / 2];
        // With 200000 sorted samples this is index 198000. The index stays below size() for any
        // non-empty vector.
        state.counters["p99_ns"] = nanos[nanos.size() * 99 / 100];
        state.counters["max_ns"] = nanos.back();
    }
    Log::flush();
}
BENCHMARK(BM_LogCallStalledWriterP99)->Iterations(200000);

} // namespace

BENCHMARK_MAIN();
