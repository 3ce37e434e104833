// Capture-to-intake latency and CPU per frame of the synthetic camera, and
// the same graph through the ffmpeg tool to a null output as the reference.
#include "models/capture/SyntheticCameraCapture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace {

using kestrin::SyntheticCamera;
using kestrin::SyntheticCameraCapture;

// Multiplying before dividing keeps 16:9 exact in integers: 1080 gives 1920 and 2160 gives 3840.
// Both benchmarks take this string, so they render the same pictures.
std::string graph(int height) {
    const int width = height * 16 / 9;
    return "testsrc2=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=30,format=nv12";
}

// Counts all threads of this process, so work on a capture thread is included, but not that of a
// running child process.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Frames paced at 30 fps into a consumer that only takes the buffer: the
// delay from a frame's due time to its arrival, and the CPU spent per frame.
void BM_SyntheticCaptureToIntake(benchmark::State& state, bool paced) {
    const int height = int(state.range(0));
    // Paced, 30 frames take about a second at 30 fps; an unpaced run averages its CPU over 120.
    const std::size_t frames = paced ? 30 : 120;
    std::vector<double> latencies;
    double cpu = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        SyntheticCameraCapture capture(graph(height), paced);
        // The callback holds these by reference, so no frame may be delivered once this scope
        // ends.
        std::mutex lock;
        std::condition_variable done;
        std::vector<double> run;
        const double cpuBefore = processCpuSeconds();
        const auto error = capture.start([&](kestrin::VideoSampleBufferRef sample) {
            // Taken before the lock, so waiting for the mutex does not count as latency.
            // Nanoseconds over 1e6 give milliseconds: 2500000 becomes 2.5.
            const auto arrival = SyntheticCamera::hostTimeNanoseconds();
            std::lock_guard guard(lock);
            run.push_back(double(arrival - sample->presentationTimeStamp.value) / 1e6);
            if (run.size() >= frames)
                done.notify_all();
        });
        if (error) {
            state.SkipWithError(error->c_str());
            return;
        }
        {
            std::unique_lock guard(lock);
            // The predicate catches frames that came before the wait. After 60 s the run goes on
            // with whatever has arrived.
            done.wait_for(guard, std::chrono::seconds(60), [&] { return run.size() >= frames; });
        }
        // Called with the mutex released, as a callback may still need it to finish. Frames past
        // the target are in run too, and total counts them.
        capture.stop();
        cpu += processCpuSeconds() - cpuBefore;
        std::lock_guard guard(lock);
        total += run.size();
        latencies.insert(latencies.end(), run.begin(), run.end());
    }
    // Without a frame the mean would divide by zero and size() - 1 would wrap.
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double l : latencies)
        sum += l;
    // Unpaced frames arrive before their due time: only CPU means anything there.
    if (paced) {
        state.counters["latency_ms_mean"] = sum / double(latencies.size());
        // Two paced iterations of 30 frames give 60 samples and index 60 * 99 / 100 = 59, so this
        // is then the largest value.
        state.counters["latency_ms_p99"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / double(total);
}

// The ffmpeg tool decoding the same graph to nothing: its CPU per frame.
void BM_FfmpegNullReference(benchmark::State& state) {
    const int height = int(state.range(0));
    const int frames = 120;
    double cpu = 0;
    int total = 0;
    for (auto _ : state) {
        const std::string g = graph(height);
        const std::string count = std::to_string(frames);
        std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                                         "-i", g, "-frames:v", count, "-f", "null", "-"};
        // The pointers lead into the strings of args, which must stay unchanged until the spawn;
        // the list ends with a null.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("ffmpeg is not installed");
            return;
        }
        int status = 0;
        rusage usage{};
        // wait4 reaps this child and gives its own usage, start-up included, which
        // processCpuSeconds would not show. A signal or non-zero exit ends the benchmark without a
        // figure.
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        total += frames;
    }
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / double(total);
}

} // namespace

BENCHMARK_CAPTURE(BM_SyntheticCaptureToIntake, paced, true)->Arg(1080)->Arg(2160)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SyntheticCaptureToIntake, unpaced, false)->Arg(1080)->Arg(2160)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegNullReference)->Arg(1080)->Arg(2160)->Iterations(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
