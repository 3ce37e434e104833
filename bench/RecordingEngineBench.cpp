// The whole recording road in real time: the synthetic camera at 1080p30,
// 1080p60 and 2160p30 with 20 widget layers and a steady stereo tone as the
// sound, composited and encoded to H.264 and AAC by the engine, against two
// ffmpeg references that encode the same lavfi frames and tone with the
// application's encoder settings (x264 at the recording's fixed bit rate,
// preset, keyframe interval, look-ahead and frame threads; AAC at the
// recording's bit rate): one with an overlay of the same layers in a filter
// graph with threads of its own, and the same source and encode with no
// overlays. Prints frames written and dropped, CPU time and peak memory of
// each, and the engine's CPU and peak memory as ratios to the references,
// round by round (the sides alternate); then the audio against video offset
// in a written file of a flash-and-beep source.
//
// bench_RecordingEngineBench [--seconds N] [--scenario 1080p30|1080p60|2160p30] [--rounds R] [--takes T]
//   [--codec h264|prores422]
// N seconds per run, 60 by default (a bare number is taken as N too); R
// rounds, 1 by default; T takes in each engine run, one after another by the
// same model and camera (6 s apart), 1 by default. "--seconds 20 --scenario
// 2160p30" takes about 80 s of wall time; CI builds this program but never
// runs it. The figures are the
// "engine CPU" and "engine peak" lines; the peak of round 1 of a scenario run
// on its own (--scenario) is the engine's in a fresh process. Run it inside a
// network namespace (/work/tools/nstest with NSTEST_CMD), as every run of
// the application. With --codec prores422 the engine records ProRes 422 and
// the references encode the same source with the writer's ProRes encoder,
// profile and threads (and, for the choice of encoder, the plain source with
// FFmpeg's other one, prores_ks); run it on the cores a small machine has,
// e.g. taskset -c 0-3. Every run prints its file's size: H.264 sides at the
// same bit rate make files of about the same size.
#include "BenchRecording.h"
#include "BenchSound.h"
#include "BenchSupport.h"
#include "foundation/AllocatorSettings.h"
#include "foundation/SerialQueue.h"
#include "models/capture/SyntheticCameraCapture.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using namespace kestrin;
using namespace std::chrono_literals;

// The main thread as the application's: asleep in its event loop until an
// event comes, not waking every few milliseconds to look, which would count
// the harness's own polling as the engine's CPU.
void spin(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Layers as a title-safe grid of 300x60 half-transparent boxes.
QRect layerRect(int index, int width, int height) {
    const int columns = 4;
    const int x = 40 + (index % columns) * ((width - 380) / (columns - 1));
    const int y = 40 + (index / columns) * ((height - 140) / 4);
    return QRect(x, y, 300, 60);
}

// This process's peak resident memory in MB since the last reset.
long peakResidentMegabytes() { return bench::statusMegabytes("self", "VmHWM"); }

// This process's resident memory in MB now.
long residentMegabytes() { return bench::statusMegabytes("self", "VmRSS"); }

// On a virtual machine whose host backs memory only when it is first touched
// and takes back what stays free for a few seconds (as this one does), the
// side that runs first after a pause pays about a second of CPU per gigabyte
// its encoder allocates, and the side that follows at once reuses what the
// first freed. Touching and freeing more than a run will use just before
// each run gives both sides the same start; elsewhere it costs a fraction of
// a second.
void warmMemory(std::size_t megabytes) {
    const std::size_t size = megabytes << 20;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    // As the encoder asks for its pictures, so that the same huge pages come back warm.
    ::madvise(mapped, size, MADV_HUGEPAGE);
    auto* bytes = static_cast<volatile char*>(mapped);
    for (std::size_t i = 0; i < size; i += 4096) bytes[i] = 1;
    ::munmap(mapped, size);
}

std::string run(const std::vector<std::string>& args, double* childCpu = nullptr, long* childPeakMegabytes = nullptr) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    // The child's own peak, read while it runs: the figure wait4 gives
    // after a spawn also counts this process's memory from before the exec.
    std::atomic<bool> ended{false};
    std::atomic<long> peakMegabytes{0};
    std::thread watch([&] {
        while (!ended && spawned == 0) {
            peakMegabytes = std::max(peakMegabytes.load(), bench::statusMegabytes(std::to_string(pid), "VmHWM"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::string output;
    char buffer[65536];
    for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    close(pipeFds[0]);
    ended = true;
    watch.join();
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (childCpu) {
        *childCpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    if (childPeakMegabytes) *childPeakMegabytes = peakMegabytes;
    return output;
}

// Work done off the main thread, whose event loop goes on serving the
// camera's preview meanwhile, as the application's does: blocked, it holds
// the newest pictures, and the camera's graph makes more for good.
template <typename Work>
auto besideMainThread(Work work) {
    auto result = std::async(std::launch::async, std::move(work));
    spinUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 600s);
    return result.get();
}

using Scenario = bench::RecordingScenario;

// What the engine records and the references encode.
RecordingVideoCodec codec = RecordingVideoCodec::h264;

// CPU seconds and peak resident MB of one run.
struct Cost {
    double cpu = 0;
    long peak = 0;
};

// One Cost for each take, the takes recorded one after another by the same
// model and camera, as an operator's are; before each later take, warm
// megabytes are touched and freed as before each run.
std::vector<Cost> engineRun(const Scenario& scenario, int seconds, const QString& folder, int takes,
                            std::size_t warm) {
    qputenv("HOME", folder.toUtf8());
    // Each run of the engine counts its own peak.
    bench::resetPeakResident();
    // What earlier runs left resident, counted in this run's peak too.
    const long residentBefore = residentMegabytes();
    QDir(folder).mkpath(QStringLiteral("Desktop"));
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{scenario.rate, 1});
    Recording recording;
    recording.videoCodec = codec;
    model.setRecordingSettings(recording);
    auto sink = model.compositionLayerSink();
    std::vector<QUuid> ids;
    CompositionHandlerOffsets offsets;
    for (int i = 0; i < 20; ++i) {
        ids.push_back(QUuid::createUuid());
        offsets[ids.back()] = static_cast<std::uint16_t>(40 * i);
    }
    sink->setCompositionHandlerOffsets(offsets, false);
    for (int i = 0; i < 20; ++i) {
        auto layer = std::make_shared<CompositionLayer>();
        const QRect rect = layerRect(i, scenario.width, scenario.height);
        layer->image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        layer->image.fill(QColor(255, 255, 255, 128));
        layer->frame = rect;
        sink->updateCompositionLayer(layer, ids[static_cast<std::size_t>(i)], {});
    }
    // The picture drawn in the writer's layout, as the references' source
    // draws it: there ffmpeg asks testsrc2 for the encoder's NV12 itself.
    const std::string graph =
        fmt::format("testsrc2=size={}x{}:rate={},format=nv12", scenario.width, scenario.height, scenario.rate);
    SyntheticCameraCapture camera(graph, true);
    std::atomic<std::int64_t> origin{0};
    camera.start([&model, &origin](VideoSampleBufferRef sample) {
        std::int64_t none = 0;
        origin.compare_exchange_strong(none, sample->presentationTimeStamp.value);
        videoCaptureQueue()->async([&model, sample] { model.processSampleBuffer(sample); });
    });
    // A 1 kHz stereo tone at half scale, as ffmpeg's sine source makes it.
    bench::SoundFeed sound(
        model, 2, [](double t, std::uint32_t) { return 16384 * std::sin(2 * std::numbers::pi * 1000 * t); },
        [&origin] { return origin.load(); });
    spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); }, 10s);
    std::vector<Cost> costs;
    for (int take = 1; take <= takes; ++take) {
        if (take > 1) {
            // Longer than the pools keep a spare they do not hand out.
            spin(6s);
            // The pause has let the host take back what the last take freed.
            besideMainThread([warm] { warmMemory(warm); });
            bench::resetPeakResident();
            fmt::print("engine  {:>8}: take {} starts with {} MB resident\n", scenario.name, take, residentMegabytes());
        }
        const std::int64_t renderDropsBefore = model.intake().droppedFrames();
        const std::int64_t cameraDropsBefore = camera.droppedFrameCount();
        const double cpuBefore = bench::processCPUSeconds();
        QElapsedTimer wall;
        wall.start();
        model.toggleRecording(RecordActionSource::user);
        spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s);
        const auto writer = model.movieWriter();
        spin(std::chrono::seconds(seconds));
        const double cpuAtStop = bench::processCPUSeconds();
        QElapsedTimer stopping;
        stopping.start();
        model.toggleRecording(RecordActionSource::user);
        spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 120s);
        const double stopSeconds = stopping.elapsed() / 1000.0;
        const double cpu = bench::processCPUSeconds() - cpuBefore;
        const double cpuAfterStop = bench::processCPUSeconds() - cpuAtStop;
        const double elapsed = wall.elapsed() / 1000.0;
        const std::int64_t renderDrops = model.intake().droppedFrames() - renderDropsBefore;
        const std::int64_t cameraDrops = camera.droppedFrameCount() - cameraDropsBefore;
        const std::int64_t expected = static_cast<std::int64_t>(seconds) * scenario.rate;
        const std::int64_t written = writer ? writer->writtenVideoFrames() : 0;
        const std::int64_t dropped = (writer ? writer->droppedVideoFrames() : 0) + renderDrops + cameraDrops;
        fmt::print("engine  {:>8}: {} of {} frames written, {} dropped ({} by the writer, {} by the renderer, {} by the "
                   "camera); CPU {:.1f} s for {:.1f} s ({:.2f} cores, {:.1f} ms per frame)\n",
                   scenario.name, written, expected, dropped, writer ? writer->droppedVideoFrames() : 0,
                   renderDrops, cameraDrops, cpu, elapsed, cpu / elapsed,
                   1000.0 * cpu / std::max<std::int64_t>(written, 1));
        const long peak = peakResidentMegabytes();
        fmt::print("engine  {:>8}: stop took {:.2f} s and {:.1f} s of CPU, {} frames cut at the stop; frames waited "
                   "at most {} ms for the encoder, at most {} queued; {}; peak resident {} MB ({} MB before the run)\n",
                   scenario.name, stopSeconds, cpuAfterStop, writer ? writer->droppedAtStopFrames() : 0,
                   writer ? writer->maxEncoderLagNanoseconds() / 1'000'000 : 0,
                   writer ? writer->peakQueuedVideoFrames() : 0,
                   writer && writer->hasAudioTrack() ? "with its sound" : "WITHOUT SOUND", peak, residentBefore);
        // Gaps in the file: a picture after the first shown for longer than one
        // and a half frames (the first stands from the file's start until the
        // second's capture time), and where the sound begins and ends.
        const std::string file = model.lastRecordingPath().toStdString();
        const auto times = [&](const char* stream) {
            std::vector<double> found;
            std::istringstream lines(besideMainThread([&] {
                return run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                            "packet=pts_time,duration_time", "-of", "csv=p=0", file});
            }));
            for (std::string line; std::getline(lines, line);) {
                const auto comma = line.find(',');
                if (comma == std::string::npos) continue;
                const double start = QByteArray::fromStdString(line.substr(0, comma)).toDouble();
                found.push_back(start);
                found.push_back(start + QByteArray::fromStdString(line.substr(comma + 1)).toDouble());
            }
            return found;
        };
        const auto video = times("v");
        const auto audio = times("a");
        int gaps = 0;
        double longest = 0;
        for (std::size_t i = 4; i + 1 < video.size(); i += 2) {
            const double shown = video[i] - video[i - 2];
            longest = std::max(longest, shown);
            if (shown > 1.5 / scenario.rate) ++gaps;
        }
        fmt::print("engine  {:>8}: file {} pictures, {} gaps (longest picture after the first {:.1f} ms); picture {:.3f} s, sound {:.3f} "
                   "to {:.3f} s; {:.1f} MB\n",
                   scenario.name, video.size() / 2, gaps, 1000 * longest, video.empty() ? 0.0 : video.back(),
                   audio.empty() ? 0.0 : audio.front(), audio.empty() ? 0.0 : audio.back(),
                   QFileInfo(QString::fromStdString(file)).size() / 1e6);
        QFile::remove(QString::fromStdString(file));
        costs.push_back({cpu, peak});
    }
    camera.stop();
    videoCaptureQueue()->sync([] {});
    return costs;
}

// overlays: the 20 layers over the picture, or the same source and encode alone.
Cost ffmpegRun(const Scenario& scenario, int seconds, const QString& folder, bool overlays,
               const char* encoder = "prores_aw") {
    std::string inputs = fmt::format("testsrc2=size={}x{}:rate={}[v0]", scenario.width, scenario.height, scenario.rate);
    std::string chain;
    std::string last = "v0";
    for (int i = 0; overlays && i < 20; ++i) {
        const QRect rect = layerRect(i, scenario.width, scenario.height);
        // Each layer made once and shown on every frame, as the engine's
        // layers are drawn once and blended on each frame.
        chain += fmt::format(";color=c=white@0.5:s=300x60:r={},format=rgba,trim=end_frame=1[c{}];"
                             "[{}][c{}]overlay=x={}:y={}:eof_action=repeat[{}]",
                             scenario.rate, i, last, i, rect.x(), rect.y(), i == 19 ? std::string("out0") : fmt::format("v{}", i + 1));
        last = i == 19 ? std::string("out0") : fmt::format("v{}", i + 1);
    }
    if (!overlays) chain = "";
    // Paced like the camera: frames leave the graph in real time.
    const std::string graph = inputs + chain + (overlays ? ";[out0]realtime[paced]" : ";[v0]realtime[paced]") +
                              // The engine's sound: the same tone, paced, at its rate and channels.
                              ";sine=frequency=1000:sample_rate=48000,aformat=sample_fmts=s16:channel_layouts=stereo,"
                              "arealtime[sound]";
    const MovieWriterSettings writer;
    double cpu = 0;
    long peak = 0;
    QElapsedTimer wall;
    wall.start();
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-filter_complex_threads", "4", "-filter_complex", graph,
                                  "-map", "[paced]", "-map", "[sound]", "-t", std::to_string(seconds), "-c:a", "aac",
                                  "-b:a", "128000"};
    for (auto& arg : bench::writerEncoderArguments(scenario, codec, encoder)) args.push_back(std::move(arg));
    for (std::string arg : {std::string("-movflags"), std::string("+frag_keyframe+empty_moov+default_base_moof"),
                            std::string("-frag_duration"), std::to_string(writer.fragmentInterval.count()),
                            (folder + QStringLiteral("/reference.mov")).toStdString()})
        args.push_back(std::move(arg));
    run(args, &cpu, &peak);
    const double elapsed = wall.elapsed() / 1000.0;
    fmt::print("ffmpeg  {:>8} {}{}: CPU {:.1f} s for {:.1f} s ({:.2f} cores, {:.1f} ms per frame); peak resident {} MB; "
               "{:.1f} MB\n",
               scenario.name, overlays ? "20 overlays" : "no overlays",
               codec == RecordingVideoCodec::h264 ? "" : fmt::format(" {}", encoder), cpu, elapsed, cpu / elapsed,
               1000.0 * cpu / (seconds * scenario.rate), peak,
               QFileInfo(folder + QStringLiteral("/reference.mov")).size() / 1e6);
    return {cpu, peak};
}

// Flash on the first frame of every second, a beep on the first 30 ms of
// every second of the same host-clock time line; the offset is where the
// beeps land against the flashes in the file.
void avOffsetRun(int seconds, const QString& folder) {
    qputenv("HOME", folder.toUtf8());
    QDir(folder).mkpath(QStringLiteral("Desktop"));
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{30, 1});
    SyntheticCameraCapture camera(
        "color=c=black:s=640x360:r=30,drawbox=w=iw:h=ih:color=white:t=fill:enable='lt(mod(t\\,1)\\,0.03)'", true);
    std::atomic<std::int64_t> origin{0};
    camera.start([&model, &origin](VideoSampleBufferRef sample) {
        std::int64_t none = 0;
        origin.compare_exchange_strong(none, sample->presentationTimeStamp.value);
        videoCaptureQueue()->async([&model, sample] { model.processSampleBuffer(sample); });
    });
    std::optional<bench::SoundFeed> sound;
    sound.emplace(
        model, 1,
        [](double t, std::uint32_t) { return std::fmod(t, 1.0) < 0.03 ? 16000 * std::sin(2 * std::numbers::pi * 1000 * t) : 0.0; },
        [&origin] { return origin.load(); });
    spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); }, 10s);
    // A late start on purpose: the first frame of the file is not the first flash.
    spin(1300ms);
    model.toggleRecording(RecordActionSource::user);
    spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s);
    spin(std::chrono::seconds(seconds));
    model.toggleRecording(RecordActionSource::user);
    spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 60s);
    sound.reset();
    camera.stop();
    videoCaptureQueue()->sync([] {});
    const std::string file = model.lastRecordingPath().toStdString();

    // Flash onsets from the luma of each frame, beep onsets from 10 ms windows.
    std::vector<double> flashes, beeps;
    {
        std::istringstream lines(run({"ffprobe", "-v", "error", "-f", "lavfi", "-i", "movie=" + file + ",signalstats",
                                      "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of",
                                      "csv=p=0"}));
        bool bright = false;
        for (std::string line; std::getline(lines, line);) {
            const auto comma = line.find(',');
            if (comma == std::string::npos) continue;
            const double t = QByteArray::fromStdString(line.substr(0, comma)).toDouble();
            const bool now = QByteArray::fromStdString(line.substr(comma + 1)).toDouble() > 128;
            if (now && !bright) flashes.push_back(t);
            bright = now;
        }
    }
    {
        std::istringstream lines(run({"ffprobe", "-v", "error", "-f", "lavfi", "-i",
                                      "amovie=" + file + ",asetnsamples=n=96,astats=metadata=1:reset=1", "-show_entries",
                                      "frame=pts_time:frame_tags=lavfi.astats.Overall.RMS_level", "-of", "csv=p=0"}));
        bool loud = false;
        for (std::string line; std::getline(lines, line);) {
            const auto comma = line.find(',');
            if (comma == std::string::npos) continue;
            const double t = QByteArray::fromStdString(line.substr(0, comma)).toDouble();
            const std::string level = line.substr(comma + 1);
            const bool now = level != "-inf" && QByteArray::fromStdString(level).toDouble() > -30;
            if (now && !loud) beeps.push_back(t);
            loud = now;
        }
    }
    double sum = 0;
    int pairs = 0;
    for (const double flash : flashes) {
        double best = 1e9;
        for (const double beep : beeps) {
            if (std::fabs(beep - flash) < std::fabs(best)) best = beep - flash;
        }
        if (std::fabs(best) < 0.5) {
            sum += best;
            ++pairs;
        }
    }
    if (pairs == 0) {
        fmt::print("A/V offset: no flash and beep pairs found in {}\n", file);
        return;
    }
    fmt::print("A/V offset: audio {:+.1f} ms against video over {} flashes (positive: sound late)\n",
               1000.0 * sum / pairs, pairs);
}

} // namespace

int main(int argc, char** argv) {
    // As the program does, so that later takes are measured as it makes them.
    kestrin::settleAllocator();
    // Each figure shows as it is measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    int seconds = 60;
    int rounds = 1;
    int takes = 1;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::max(1, QByteArray(argv[++i]).toInt());
        } else if (arg == "--scenario" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, QByteArray(argv[++i]).toInt());
        } else if (arg == "--codec" && i + 1 < argc) {
            const std::string name = argv[++i];
            if (name == "prores422") {
                codec = RecordingVideoCodec::proRes422;
            } else if (name != "h264") {
                fmt::print(stderr, "unknown codec {}\n", name);
                return 2;
            }
        } else if (arg == "--takes" && i + 1 < argc) {
            takes = std::max(1, QByteArray(argv[++i]).toInt());
        } else if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
            seconds = std::max(1, QByteArray::fromStdString(arg).toInt());
        } else {
            fmt::print(stderr,
                       "usage: {} [--seconds N] [--scenario 1080p30|1080p60|2160p30] [--rounds R] [--takes T] "
                       "[--codec h264|prores422]\n",
                       argv[0]);
            return 2;
        }
    }
    QTemporaryDir folder;
    for (const auto& scenario : bench::recordingScenarios) {
        if (!only.empty() && only != scenario.name) continue;
        for (int round = 1; round <= rounds; ++round) {
            // The sides take turns, the engine first in odd rounds.
            std::vector<Cost> engine;
            Cost overlays, plain, other;
            // At least twice the largest peak of either side.
            const std::size_t warm = std::size_t(600) * scenario.width * scenario.height / (1920 * 1080);
            const auto runEngine = [&] {
                warmMemory(warm);
                engine = engineRun(scenario, seconds, folder.path(), takes, warm);
            };
            if (round % 2) runEngine();
            warmMemory(warm);
            overlays = ffmpegRun(scenario, seconds, folder.path(), true);
            warmMemory(warm);
            plain = ffmpegRun(scenario, seconds, folder.path(), false);
            if (codec != RecordingVideoCodec::h264) {
                warmMemory(warm);
                other = ffmpegRun(scenario, seconds, folder.path(), false, "prores_ks");
            }
            if (round % 2 == 0) runEngine();
            const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            for (std::size_t take = 0; take < engine.size(); ++take) {
                const Cost& cost = engine[take];
                const std::string which =
                    engine.size() > 1 ? fmt::format("round {} take {}", round, take + 1) : fmt::format("round {}", round);
                fmt::print("engine CPU {:>8} {}: {:.2f}x ffmpeg with the same overlays, {:.2f}x the same source and "
                           "encode without overlays\n",
                           scenario.name, which, ratio(cost.cpu, overlays.cpu), ratio(cost.cpu, plain.cpu));
                if (codec != RecordingVideoCodec::h264) {
                    fmt::print("engine CPU {:>8} {}: {:.2f}x ffmpeg's prores_ks of the source without overlays\n",
                               scenario.name, which, ratio(cost.cpu, other.cpu));
                }
                // Only the first engine run starts from a fresh process: what the
                // allocator keeps of an earlier run swells the later ones' peaks.
                fmt::print("engine peak {:>8} {}: {} MB, {:.2f}x ffmpeg with the same overlays ({} MB), {:.2f}x "
                           "without overlays ({} MB){}\n",
                           scenario.name, which, cost.peak, ratio(double(cost.peak), double(overlays.peak)),
                           overlays.peak, ratio(double(cost.peak), double(plain.peak)), plain.peak,
                           round > 1 ? "; after an earlier engine run in this process"
                           : take > 0 ? "; after an earlier take of the same model"
                                      : "");
            }
        }
    }
    avOffsetRun(std::min(seconds, 10), folder.path());
    return 0;
}
