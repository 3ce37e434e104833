// What short fragments cost the writer: the same pictures and sound recorded
// in real time with fragments cut every second and every quarter second, the
// process's CPU for each. The two settings take turns so that a change in
// the machine's load falls on both. The pictures are two seconds of
// FFmpeg's moving test picture, read once and then handed over in a loop.
//
// bench_MovieWriterFragmentsBench [seconds per recording, default 20] [rounds, default 2]
//   [width, default 1920] [height, default 1080] [rate, default 30]
#include "BenchPictures.h"
#include "BenchSupport.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingModel.h"
#include "support/TestCaptureSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using kestrin::bench::argument;
using kestrin::bench::processCPUSeconds;
using namespace kestrin;
using namespace std::chrono_literals;

namespace {

// Asks the graph for 2 * rate pictures, 60 at 30 fps, already in NV12 so that no conversion is
// needed. They are copied before any recording starts, so none of this work falls into a take's
// CPU figure.
std::vector<PixelBufferRef> testPictures(int width, int height, int rate) {
    return bench::graphPictures(fmt::format("testsrc2=size={}x{}:rate={},format=nv12", width, height, rate),
                                static_cast<std::size_t>(2 * rate), [](const SyntheticCameraFrame& frame) {
                                    // NV12 has two planes, luma and interleaved chroma; a frame of
                                    // any other shape gives an empty reference.
                                    if (frame.planeCount != 2) return PixelBufferRef();
                                    std::shared_ptr<PixelBuffer> copy =
                                        PixelBuffer::make(frame.width, frame.height, PixelFormat::nv12);
                                    for (int p = 0; p < 2; ++p) {
                                        const auto& to = copy->plane(p);
                                        const auto& from = frame.planes[p];
                                        // Copied row by row because the two strides may differ.
                                        // Taking the smaller row count and row length keeps each
                                        // copy inside both planes.
                                        for (std::int64_t row = 0; row < std::min(to.rows, from.rows); ++row)
                                            std::memcpy(to.data + row * to.stride, from.data + row * from.stride,
                                                        static_cast<std::size_t>(std::min(to.rowBytes, from.rowBytes)));
                                    }
                                    return PixelBufferRef(std::move(copy));
                                });
}

// The figures of one take. All zeros also stand for a take whose file could not be created or
// whose writer did not start.
struct Outcome {
    double cpuSeconds = 0;
    std::int64_t written = 0;
    std::int64_t dropped = 0;
};

// Records one take in real time and returns what it cost. The fragment interval is the only
// setting that differs between the takes main compares, so a difference in CPU comes from it or
// from the machine.
Outcome record(const QString& folder, std::chrono::microseconds fragments, const std::vector<PixelBufferRef>& pictures,
               int width, int height, int rate, int seconds) {
    MovieWriterSettings settings;
    settings.width = width;
    settings.height = height;
    settings.frameRateNumerator = rate;
    // The recording's own bit rate for this picture and rate at the default quality.
    settings.averageBitRate = RecordingWriterStart::averageBitRate(
        RecordingVideoCodec::h264, VideoDimensions{width, height}, Recording{}.quality, rate);
    settings.audio = MovieWriterSettings::Audio{};
    settings.fragmentInterval = fragments;
    auto file = createUniqueFile(folder, QStringLiteral("Take"), QStringLiteral("mov"));
    if (!file) return {};
    auto writer = MovieWriter::make(*file, settings);
    // Read before start and again after stopRecording, so opening and finishing the file count as
    // well. The figure covers the whole process: encoder threads, but also the tone made below,
    // which is the same for both intervals.
    const double before = processCPUSeconds();
    const MediaTime start = hostClockNow();
    if (writer->start(start, [](const QString&) {})) return {};
    const auto began = std::chrono::steady_clock::now();
    const int frames = seconds * rate;
    constexpr int samplesPerBuffer = 480;
    // Samples per channel handed over so far; it sets both the time of the next buffer and how
    // many buffers a picture needs. At 30 fps the first picture needs 1600 samples and gets four
    // buffers (1920), the next two get three each (3360, then 4800), so 100 ms of sound has gone
    // out after three pictures.
    std::int64_t samples = 0;
    for (int i = 0; i < frames; ++i) {
        // Counted from the beginning, not from the previous picture, so lateness and rounding
        // don't add up: at 30 fps picture 1 is due at 33,333,333 ns and picture 30 at exactly one
        // second. The cast comes before the multiplication because 3 * 1,000,000,000 no longer
        // fits an int.
        const auto due = began + std::chrono::nanoseconds(static_cast<std::int64_t>(i) * 1'000'000'000 / rate);
        std::this_thread::sleep_until(due);
        // The picture carries its due time, not the moment the thread woke, so the time stamps
        // stay even when the sleep runs over.
        const MediaTime at{start.value + static_cast<std::int64_t>(i) * 1'000'000'000 / rate, 1'000'000'000};
        // The answer is not looked at: a picture the writer refuses is not offered again, and the
        // loop moves on at the picture rate. The index wraps, so with 60 pictures frame 60 shows
        // picture 0 again; main makes sure the list is not empty.
        writer->appendVideo(pictures[static_cast<std::size_t>(i) % pictures.size()], at);
        // The sound up to this picture, in 10 ms buffers of a 1 kHz tone.
        while (samples * rate < static_cast<std::int64_t>(i + 1) * 48000) {
            // Multiplied before dividing to keep the precision: sample 480 lies 10,000,000 ns
            // after the start.
            const MediaTime soundAt{start.value + samples * 1'000'000'000 / 48000, 1'000'000'000};
            writer->appendAudio(test::TestCaptureSource::audio(samplesPerBuffer, 2, 48000, soundAt, 1000, samples),
                                std::nullopt);
            samples += samplesPerBuffer;
        }
    }
    writer->stopRecording();
    // The CPU time is read first, then the counters, which are final only once stopRecording has
    // returned.
    return {processCPUSeconds() - before, writer->writtenVideoFrames(), writer->droppedVideoFrames()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argument(argc, argv, 1, 20);
    const int rounds = argument(argc, argv, 2, 2);
    const int width = argument(argc, argv, 3, 1920);
    const int height = argument(argc, argv, 4, 1080);
    const int rate = argument(argc, argv, 5, 30);
    const auto pictures = testPictures(width, height, rate);
    if (pictures.empty()) {
        fmt::print(stderr, "the test picture did not open\n");
        return 1;
    }
    QTemporaryDir folder;
    // Index 0 is the one-second interval and index 1 the quarter second; the closing percentage
    // relies on this order.
    const std::chrono::microseconds settings[] = {1'000'000us, 250'000us};
    double total[2] = {0, 0};
    for (int round = 0; round < rounds; ++round) {
        for (int s = 0; s < 2; ++s) {
            const auto outcome = record(folder.path(), settings[s], pictures, width, height, rate, seconds);
            total[s] += outcome.cpuSeconds;
            fmt::print("{}x{}@{} fragments every {:>4} ms: CPU {:.2f} s for {} s ({:.2f} ms per frame), {} frames written, "
                       "{} dropped\n",
                       width, height, rate, settings[s].count() / 1000, outcome.cpuSeconds, seconds,
                       1000.0 * outcome.cpuSeconds / std::max<std::int64_t>(outcome.written, 1), outcome.written,
                       outcome.dropped);
            // Each take's file goes before the next one starts, so the disk holds one at a time.
            // removeRecursively deletes the folder itself too, so it has to be made again for the
            // next createUniqueFile.
            QDir(folder.path()).removeRecursively();
            QDir().mkpath(folder.path());
        }
    }
    // Without CPU time for the one-second takes there is nothing to divide by. Sums of 4.0 s and
    // 4.2 s print as +5.0 %.
    if (total[0] > 0)
        fmt::print("writer CPU with quarter-second fragments against one-second fragments: {:+.1f} %\n",
                   100.0 * (total[1] / total[0] - 1.0));
    return 0;
}
