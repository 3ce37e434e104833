// Whether a codec keeps up: the writer's encode rate and the frames a
// real-time recording keeps, for one codec, picture size and rate (ProRes 422
// at 1080p30 unless told otherwise). Two seconds of FFmpeg's moving test
// picture are read once, put into the codec's picture format and handed over
// in a loop, without sound.
//
//   encode rate: frames handed over as fast as the writer takes them (a full
//                queue is tried again a moment later); frames written per
//                second of wall time, and the process's CPU per frame.
//   real time:   frames handed over at the picture rate with the queue depths
//                a recording gives the writer; frames kept of those handed over.
//
// bench_MovieWriterCodecsBench [codec: prores422 (default), prores422lt, prores422proxy, h264, hevc]
//   [seconds, default 10] [width, default 1920] [height, default 1080] [rate, default 30]
// Run it on the cores a recording machine has: taskset -c 0-7 bench_MovieWriterCodecsBench
#include "BenchPictures.h"
#include "BenchSupport.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

using kestrin::bench::argument;
using kestrin::bench::processCPUSeconds;
using namespace kestrin;
using namespace std::chrono_literals;

namespace {

struct Codec {
    const char* name;
    RecordingVideoCodec codec;
};
constexpr Codec kCodecs[] = {
    {"prores422", RecordingVideoCodec::proRes422},   {"prores422lt", RecordingVideoCodec::proRes422LT},
    {"prores422proxy", RecordingVideoCodec::proRes422Proxy}, {"h264", RecordingVideoCodec::h264},
    {"hevc", RecordingVideoCodec::hevc},
};

// An 8-bit 4:2:0 picture in the writer's format: NV12, or 10-bit 4:2:2 planes
// (each chroma row serves two picture rows).
PixelBufferRef converted(const SyntheticCameraFrame& frame, PixelFormat format) {
    std::shared_ptr<PixelBuffer> out = PixelBuffer::make(frame.width, frame.height, format);
    if (!out) return {};
    const auto& y = frame.planes[0];
    const auto& u = frame.planes[1];
    const auto& v = frame.planes[2];
    if (format == PixelFormat::nv12) {
        const auto& luma = out->plane(0);
        const auto& chroma = out->plane(1);
        for (std::int64_t row = 0; row < luma.rows; ++row)
            std::memcpy(luma.data + row * luma.stride, y.data + row * y.stride, static_cast<std::size_t>(frame.width));
        for (std::int64_t row = 0; row < chroma.rows; ++row) {
            auto* to = chroma.data + row * chroma.stride;
            for (std::int64_t x = 0; x < frame.width / 2; ++x) {
                to[2 * x] = u.data[row * u.stride + x];
                to[2 * x + 1] = v.data[row * v.stride + x];
            }
        }
        return out;
    }
    for (int p = 0; p < 3; ++p) {
        const auto& to = out->plane(p);
        const auto& from = frame.planes[p];
        const std::int64_t columns = p == 0 ? frame.width : frame.width / 2;
        for (std::int64_t row = 0; row < to.rows; ++row) {
            const std::uint8_t* source = from.data + (p == 0 ? row : row / 2) * from.stride;
            auto* target = reinterpret_cast<std::uint16_t*>(to.data + row * to.stride);
            for (std::int64_t x = 0; x < columns; ++x) target[x] = static_cast<std::uint16_t>(source[x] << 2);
        }
    }
    return out;
}

std::vector<PixelBufferRef> testPictures(int width, int height, int rate, PixelFormat format) {
    return bench::graphPictures(fmt::format("testsrc2=size={}x{}:rate={},format=yuv420p", width, height, rate),
                                static_cast<std::size_t>(2 * rate), [format](const SyntheticCameraFrame& frame) {
                                    return frame.planeCount == 3 ? converted(frame, format) : PixelBufferRef();
                                });
}

// The writer as a recording of this codec, size and rate sets it up.
MovieWriterSettings recordingSettings(RecordingVideoCodec codec, int width, int height, int rate) {
    MovieWriterSettings settings;
    settings.videoCodec = codec;
    settings.pixelFormat = writerPixelFormat(codec);
    settings.width = width;
    settings.height = height;
    settings.frameRateNumerator = rate;
    settings.averageBitRate =
        RecordingWriterStart::averageBitRate(codec, VideoDimensions{width, height}, Recording{}.quality, rate);
    settings.videoQueueDepth = std::clamp(static_cast<int>(std::ceil(0.2 * rate)), settings.videoQueueDepth, 12);
    settings.videoQueueDepthAtStart = std::max(settings.videoQueueDepth, rate);
    return settings;
}

struct Outcome {
    std::int64_t handed = 0;
    std::int64_t written = 0;
    std::int64_t dropped = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

Outcome record(const QString& folder, const MovieWriterSettings& settings, const std::vector<PixelBufferRef>& pictures,
               int frames, bool paced) {
    auto file = createUniqueFile(folder, QStringLiteral("Take"), QStringLiteral("mov"));
    if (!file) return {};
    auto writer = MovieWriter::make(*file, settings);
    const double cpuBefore = processCPUSeconds();
    const MediaTime start = hostClockNow();
    if (const auto error = writer->start(start, [](const QString&) {})) {
        fmt::print(stderr, "the writer did not start: {}\n", error->toStdString());
        return {};
    }
    const auto began = std::chrono::steady_clock::now();
    const int rate = settings.frameRateNumerator;
    Outcome outcome;
    for (int i = 0; i < frames; ++i) {
        const auto offset = std::chrono::nanoseconds(static_cast<std::int64_t>(i) * 1'000'000'000 / rate);
        if (paced) std::this_thread::sleep_until(began + offset);
        const MediaTime at{start.value + offset.count(), 1'000'000'000};
        const auto& picture = pictures[static_cast<std::size_t>(i) % pictures.size()];
        ++outcome.handed;
        // Unpaced, a full queue is asked again until it takes the frame.
        while (writer->appendVideo(picture, at) == MovieWriterAppendError::encoderBusy && !paced) {
            std::this_thread::sleep_for(1ms);
        }
    }
    const auto stop = writer->stopRecording();
    outcome.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    outcome.cpuSeconds = processCPUSeconds() - cpuBefore;
    outcome.written = writer->writtenVideoFrames();
    outcome.dropped = writer->droppedVideoFrames();
    if (stop.error) fmt::print(stderr, "the file did not finish cleanly: {}\n", stop.error->toStdString());
    return outcome;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Codec* codec = &kCodecs[0];
    if (argc > 1) {
        const auto found = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                        [&](const Codec& c) { return std::string_view(argv[1]) == c.name; });
        if (found == std::end(kCodecs)) {
            fmt::print(stderr, "unknown codec {}\n", argv[1]);
            return 2;
        }
        codec = found;
    }
    const int seconds = argument(argc, argv, 2, 10);
    const int width = argument(argc, argv, 3, 1920);
    const int height = argument(argc, argv, 4, 1080);
    const int rate = argument(argc, argv, 5, 30);
    const auto settings = recordingSettings(codec->codec, width, height, rate);
    const auto pictures = testPictures(width, height, rate, settings.pixelFormat);
    if (pictures.empty()) {
        fmt::print(stderr, "the test picture did not open\n");
        return 1;
    }
    QTemporaryDir folder;
    const int frames = seconds * rate;
    fmt::print("{} {}x{}@{}, {} frame threads, {} cores available\n", codec->name, width, height, rate,
               codec->codec == RecordingVideoCodec::h264   ? h264FrameThreads(rate, std::int64_t(width) * height)
               : codec->codec == RecordingVideoCodec::hevc ? encoderFrameThreads(rate)
                                                           : proResFrameThreads(rate, std::int64_t(width) * height),
               std::thread::hardware_concurrency());

    const auto fast = record(folder.path(), settings, pictures, frames, false);
    const double encodeRate = fast.written / std::max(fast.wallSeconds, 1e-9);
    fmt::print("encode rate: {:.1f} frames/s ({:.2f}x the picture rate), CPU {:.1f} ms per frame, {} of {} written\n",
               encodeRate, encodeRate / rate, 1000.0 * fast.cpuSeconds / std::max<std::int64_t>(fast.written, 1),
               fast.written, fast.handed);

    const auto live = record(folder.path(), settings, pictures, frames, true);
    fmt::print("real time:   {} of {} frames kept ({:.1f} %), {} dropped, CPU {:.2f} s for {} s\n", live.written,
               live.handed, 100.0 * live.written / std::max<std::int64_t>(live.handed, 1), live.dropped,
               live.cpuSeconds, seconds);
    return 0;
}
