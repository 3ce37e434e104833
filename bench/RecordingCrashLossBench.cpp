// What a killed recording keeps, and what the writer costs for it: the
// synthetic camera and a paced tone through the whole engine, at 1080p30,
// 1080p60 and 2160p30. Each scenario runs three children of this program:
// one that only takes the camera in (no recording), one that records and
// stops normally, and one that records until it is killed (SIGKILL). The
// writer's CPU is the recording child's minus the idle one's; the loss is
// the time from the operator's command to the kill minus the picture the
// killed file keeps, decoded (its last playable picture); the kills of a
// scenario are spread over a second. Prints one line
// per scenario, and one per kill.
//
// bench_RecordingCrashLossBench [seconds per child, default 20] [kills per
// scenario, default 1] [scenario names: 1080p30 1080p60 2160p30, default all]
// Takes about (2 + kills) times the seconds per scenario in wall time; CI
// builds this program but never runs it.
#include "BenchSound.h"
#include "foundation/SerialQueue.h"
#include "models/capture/SyntheticCameraCapture.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace kestrin;
using namespace std::chrono_literals;

void spin(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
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

// Child side: idle, record or kill, as the parent asks.
int child(int width, int height, int rate, int seconds, const std::string& mode) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    RecordingModel model;
    model.setActiveVideoFrameRate(std::pair{rate, 1});
    SyntheticCameraCapture camera(fmt::format("testsrc2=size={}x{}:rate={}", width, height, rate), true);
    camera.start([&model](VideoSampleBufferRef sample) {
        videoCaptureQueue()->async([&model, sample] { model.processSampleBuffer(sample); });
    });
    // A 1 kHz tone in 10 ms buffers on the host clock from now on.
    const std::int64_t toneStart = hostClockNow().value;
    bench::SoundFeed tone(
        model, 1, [](double t, std::uint32_t) { return 8000 * std::sin(2 * std::numbers::pi * 1000 * t); },
        [toneStart] { return toneStart; });
    if (!spinUntil([&] { return model.intake().hasCompositedFrame() && model.intake().audioInput(); }, 10s)) return 1;
    if (mode == "idle") {
        spin(std::chrono::seconds(seconds));
    } else {
        const std::int64_t command = hostClockNow().value;
        model.toggleRecording(RecordActionSource::user);
        if (!spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s)) return 1;
        const auto writer = model.movieWriter();
        const auto dropped = [&] {
            return static_cast<long long>((writer ? writer->droppedVideoFrames() : 0) + model.intake().droppedFrames());
        };
        if (mode == "kill") {
            std::printf("%lld %s\n", static_cast<long long>(command), model.movieWriter()->path().toUtf8().constData());
            std::fflush(stdout);
            // The frames dropped so far, until the kill; the parent reads the last line.
            for (;;) {
                spin(250ms);
                std::printf("%lld\n", dropped());
                std::fflush(stdout);
            }
        }
        spin(std::chrono::seconds(seconds));
        model.toggleRecording(RecordActionSource::user);
        spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 120s);
        std::printf("%lld %lld\n", static_cast<long long>(writer ? writer->writtenVideoFrames() : 0), dropped());
    }
    camera.stop();
    videoCaptureQueue()->sync([] {});
    return 0;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    Child c;
    const int spawned = posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return {};
    }
    c.out = fds[0];
    return c;
}

std::string readLine(int fd) {
    std::string line;
    char ch;
    while (read(fd, &ch, 1) == 1 && ch != '\n') line.push_back(ch);
    return line;
}

double finish(Child& c, bool kill) {
    if (kill) ::kill(c.pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(c.pid, &status, 0, &usage);
    close(c.out);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string output(const std::vector<std::string>& args) {
    Child c = spawn(args);
    if (c.pid < 0) return {};
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = read(c.out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    finish(c, false);
    return text;
}

// Where the last picture that decodes ends.
double lastPictureEnd(const std::string& path, int rate) {
    std::istringstream lines(output({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                     "frame=pts_time", "-of", "csv=p=0", path}));
    double last = 0;
    for (std::string line; std::getline(lines, line);) last = std::max(last, std::atof(line.c_str()));
    return last + 1.0 / rate;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 7 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return child(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    }
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
    const int kills = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<std::string> chosen;
    for (int i = 3; i < argc; ++i) chosen.emplace_back(argv[i]);
    const std::string self = "/proc/self/exe";
    struct Scenario {
        const char* name;
        int width, height, rate;
    };
    const Scenario scenarios[] = {{"1080p30", 1920, 1080, 30}, {"1080p60", 1920, 1080, 60}, {"2160p30", 3840, 2160, 30}};
    for (const auto& s : scenarios) {
        if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), s.name) == chosen.end()) continue;
        const auto args = [&](const char* mode) {
            return std::vector<std::string>{self, "--child", std::to_string(s.width), std::to_string(s.height),
                                            std::to_string(s.rate), std::to_string(seconds), mode};
        };
        Child idle = spawn(args("idle"));
        const double idleCpu = finish(idle, false);
        Child record = spawn(args("record"));
        std::istringstream counts(readLine(record.out));
        long long written = 0, dropped = 0;
        counts >> written >> dropped;
        const double recordCpu = finish(record, false);

        const double writerCpu = recordCpu - idleCpu;
        fmt::print("{:>8}: writer CPU {:.1f} s over {} s ({:.2f} cores, {:.2f} ms per frame); {} frames written, "
                   "{} dropped\n",
                   s.name, writerCpu, seconds, writerCpu / seconds,
                   1000.0 * writerCpu / std::max<long long>(written, 1), written, dropped);
        std::fflush(stdout);
        std::vector<double> losses;
        for (int k = 0; k < kills; ++k) {
            Child killed = spawn(args("kill"));
            std::istringstream started(readLine(killed.out));
            long long command = 0;
            std::string path;
            started >> command;
            std::getline(started >> std::ws, path);
            // Each kill a little later than the one before, so that the kills
            // fall at different points of the fragment cadence.
            std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::milliseconds(1000 * k / kills));
            const std::int64_t at = hostClockNow().value;
            ::kill(killed.pid, SIGKILL);
            // The child's last word on the frames it dropped.
            long long killedDropped = -1;
            for (std::string line; !(line = readLine(killed.out)).empty();) killedDropped = std::atoll(line.c_str());
            finish(killed, false);
            const double recorded = static_cast<double>(at - command) / 1e9;
            const double kept = path.empty() ? 0 : lastPictureEnd(path, s.rate);
            losses.push_back(recorded - kept);
            fmt::print("{:>8}: kill {}: killed after {:.2f} s from the command, the file plays {:.2f} s: {:.2f} s "
                       "lost; {} frames dropped before the kill\n",
                       s.name, k + 1, recorded, kept, recorded - kept, killedDropped);
            std::fflush(stdout);
            // The killed child left its home behind.
            if (!path.empty()) {
                QDir home = QFileInfo(QString::fromStdString(path)).dir();
                if (home.cdUp()) home.removeRecursively();
            }
        }
        if (kills > 1) {
            fmt::print("{:>8}: lost at most {:.2f} s, at least {:.2f} s over {} kills\n", s.name,
                       *std::max_element(losses.begin(), losses.end()),
                       *std::min_element(losses.begin(), losses.end()), kills);
        }
    }
    return 0;
}
