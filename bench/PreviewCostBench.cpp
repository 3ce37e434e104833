// What the running preview costs: the synthetic camera at 1080p30 through the
// coordinator and the main window showing the preview, with a starter
// composition, no recording, against ffmpeg generating the same source in
// real time to a null output (its frames counted from its own progress
// report, not from the time that passed). For each:
// process CPU per frame and context switches a second, summed over every
// thread (/proc/<pid>/task/*), and their ratio; then the time from the
// coordinator's start to its first composited frame (the recording model's
// settling wait shown apart) beside the time to ffmpeg's first frame of the
// same source. The threads of the application that cost the most follow.
//
// bench_PreviewCostBench [seconds measured, default 10]
// Runs the application's models (sockets, the sound server): run it inside
// the tests' network namespace. Figures from a busy machine vary by tens of
// per cent; read the ratios.
#include "app/AppCoordinator.h"
#include "foundation/AllocatorSettings.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"

#include "BenchMainWindow.h"
#include "BenchSupport.h"

#include <fmt/format.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const source = "testsrc2=size=1920x1080:rate=30,format=nv12";
constexpr int frameRate = 30;

struct ThreadCost {
    std::string name;
    double cpuSeconds = 0;
    std::int64_t switches = 0;
};

// Every thread of the process now, by thread id.
std::map<int, ThreadCost> threadCosts(pid_t pid) {
    std::map<int, ThreadCost> costs;
    const std::string folder = fmt::format("/proc/{}/task", pid);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return costs;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int tid = std::atoi(entry->d_name);
        const std::string task = folder + "/" + entry->d_name;
        ThreadCost cost;
        std::ifstream stat(task + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The name is in parentheses and may hold spaces; the fields follow the last one.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        cost.name = line.substr(open + 1, close - open - 1);
        std::istringstream fields(line.substr(close + 2));
        std::vector<std::string> values;
        for (std::string value; fields >> value;) values.push_back(value);
        // Fields 14 and 15 of the whole line (user and system time) are the 12th and 13th after the name.
        if (values.size() < 13) continue;
        cost.cpuSeconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
        std::ifstream status(task + "/status");
        for (std::string l; std::getline(status, l);) {
            if (l.rfind("voluntary_ctxt_switches:", 0) == 0 || l.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                cost.switches += std::stoll(l.substr(l.find(':') + 1));
            }
        }
        costs[tid] = cost;
    }
    closedir(dir);
    return costs;
}

// What the threads cost between two readings; threads that came or went
// count from zero or are lost (none do once the preview runs).
std::vector<ThreadCost> between(const std::map<int, ThreadCost>& before, const std::map<int, ThreadCost>& after) {
    std::vector<ThreadCost> costs;
    for (const auto& [tid, cost] : after) {
        ThreadCost delta = cost;
        if (const auto found = before.find(tid); found != before.end()) {
            delta.cpuSeconds -= found->second.cpuSeconds;
            delta.switches -= found->second.switches;
        }
        costs.push_back(delta);
    }
    return costs;
}

struct Totals {
    double cpuSeconds = 0;
    std::int64_t switches = 0;
};

Totals total(const std::vector<ThreadCost>& costs) {
    Totals t;
    for (const auto& c : costs) {
        t.cpuSeconds += c.cpuSeconds;
        t.switches += c.switches;
    }
    return t;
}

// The main thread runs its event loop as the application's does: a polling
// loop of the benchmark's own would add its wake-ups to the figures.
void runFor(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Checked every millisecond, which only the start's figures see.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    if (condition()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

class GrantedAccess : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

struct Run {
    Totals totals;
    std::vector<ThreadCost> threads;
    double frames = 0;
    double wall = 0;
    double firstFrame = 0; // seconds from the start
    double settling = 0;   // of which the recording model's wait before capture, by design
    double captureUp = 0;  // seconds from the start to the capture running
    long peak = 0;         // peak resident MB
};

Run applicationRun(int measured, const QString& home) {
    qputenv("HOME", home.toUtf8());
    QDir(home).mkpath(QStringLiteral("Desktop"));
    qputenv(SyntheticCamera::environmentVariable, source);
    Run run;
    DeviceSettings settings;
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    auto* document = coordinator.portableSettings();
    document->activateComposition(document->addComposition(Resolution(1920, 1080)),
                                  CompositionChangeReason::userSelection);
    auto* model = coordinator.recordingModel();
    // The window the operator has open: the preview is drawn where it is shown.
    bench::BenchMainWindow window(coordinator);

    const auto started = Clock::now();
    coordinator.start(false);
    std::optional<Clock::time_point> captureStarted;
    const bool composited = runUntil([&] {
        if (!captureStarted && model->status() == RecordingModel::Status::initialized) captureStarted = Clock::now();
        return model->intake().hasCompositedFrame();
    }, 20s);
    const auto firstFrame = Clock::now();
    if (!composited) {
        fmt::print("application: no composited frame within 20 s\n");
        coordinator.stop(true);
        return run;
    }
    run.firstFrame = seconds(firstFrame - started);
    run.settling = std::chrono::duration<double>(model->startupDelay()).count();
    run.captureUp = captureStarted ? seconds(*captureStarted - started) : 0;

    // Settled: the widgets drawn, the buffers in place.
    runFor(3s);
    const auto framesBefore = model->intake().emittedFrames();
    const auto before = threadCosts(getpid());
    const auto from = Clock::now();
    runFor(std::chrono::seconds(measured));
    const auto after = threadCosts(getpid());
    run.wall = seconds(Clock::now() - from);
    run.frames = double(model->intake().emittedFrames() - framesBefore);
    run.threads = between(before, after);
    run.totals = total(run.threads);
    run.peak = bench::statusMegabytes("self", "VmHWM");
    coordinator.stop(true);
    runFor(100ms);
    return run;
}

pid_t spawn(const std::vector<std::string>& args, int* output) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    *output = fds[0];
    return pid;
}

// The same source made in real time by ffmpeg, measured over the same window.
Run ffmpegRun(int measured) {
    Run run;
    int output = -1;
    const pid_t pid = spawn({"ffmpeg", "-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i", source, "-f", "null",
                             "-progress", "pipe:1", "-stats_period", "0.05", "-"},
                            &output);
    if (pid <= 0) {
        fmt::print("ffmpeg: could not start\n");
        return run;
    }
    // The frames ffmpeg says it made, from its progress lines ("frame=N").
    std::atomic<std::int64_t> made{0};
    std::thread reader([output, &made] {
        std::string line;
        char c = 0;
        while (::read(output, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.rfind("frame=", 0) == 0) made = std::atoll(line.c_str() + 6);
            line.clear();
        }
        close(output);
    });
    std::this_thread::sleep_for(3s);
    const auto before = threadCosts(pid);
    const std::int64_t madeBefore = made.load();
    const auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(measured));
    const auto after = threadCosts(pid);
    run.wall = seconds(Clock::now() - from);
    run.frames = double(made.load() - madeBefore);
    run.threads = between(before, after);
    run.totals = total(run.threads);
    run.peak = bench::statusMegabytes(std::to_string(pid), "VmHWM");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    reader.join();

    // Its first frame: the first bytes of one raw frame on its output.
    const auto started = Clock::now();
    const pid_t first = spawn({"ffmpeg", "-nostdin", "-v", "quiet", "-re", "-f", "lavfi", "-i", source, "-frames:v", "1",
                               "-f", "rawvideo", "-"},
                              &output);
    char byte = 0;
    if (first > 0 && read(output, &byte, 1) == 1) run.firstFrame = seconds(Clock::now() - started);
    close(output);
    if (first > 0) waitpid(first, &status, 0);
    return run;
}

void printRun(const char* name, const Run& run) {
    const double cores = run.wall > 0 ? run.totals.cpuSeconds / run.wall : 0;
    fmt::print("{:<12} {:.1f} frames/s, CPU {:.2f} ms per frame ({:.1f}% of a core), {:.0f} context switches/s, peak "
               "resident {} MB\n",
               name, run.frames / std::max(run.wall, 1e-9), 1000.0 * run.totals.cpuSeconds / std::max(run.frames, 1.0),
               100.0 * cores, double(run.totals.switches) / std::max(run.wall, 1e-9), run.peak);
}

} // namespace

int main(int argc, char** argv) {
    kestrin::settleAllocator(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the main window
    const int measured = bench::argument(argc, argv, 1, 10);
    QTemporaryDir home;
    fmt::print("Preview at 1080p30 with the starter composition, no recording, {} s measured\n", measured);
    const Run application = applicationRun(measured, home.path());
    const Run reference = ffmpegRun(measured);
    printRun("application", application);
    printRun("ffmpeg", reference);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    fmt::print("ratio        CPU per frame {:.2f}x, context switches/s {:.2f}x\n",
               ratio(application.totals.cpuSeconds / std::max(application.frames, 1.0),
                     reference.totals.cpuSeconds / std::max(reference.frames, 1.0)),
               ratio(double(application.totals.switches) / std::max(application.wall, 1e-9),
                     double(reference.totals.switches) / std::max(reference.wall, 1e-9)));
    const double rest = application.firstFrame - application.settling;
    fmt::print("first frame  application {:.3f} s from the start: the {:.3f} s settling wait by design, then {:.3f} s "
               "(capture running {:.3f} s after the wait, its first frame composited {:.3f} s after that); "
               "ffmpeg {:.3f} s; ratio without the wait {:.2f}x\n",
               application.firstFrame, application.settling, rest, application.captureUp - application.settling,
               application.firstFrame - application.captureUp, reference.firstFrame, ratio(rest, reference.firstFrame));

    auto threads = application.threads;
    std::sort(threads.begin(), threads.end(), [](const ThreadCost& a, const ThreadCost& b) {
        return a.cpuSeconds + a.switches * 1e-5 > b.cpuSeconds + b.switches * 1e-5;
    });
    fmt::print("application threads (CPU % of a core, context switches/s):\n");
    for (std::size_t i = 0; i < threads.size() && i < 15; ++i) {
        if (threads[i].cpuSeconds <= 0 && threads[i].switches <= 0) break;
        fmt::print("  {:<16} {:5.1f}% {:6.0f}/s\n", threads[i].name, 100.0 * threads[i].cpuSeconds / application.wall,
                   double(threads[i].switches) / application.wall);
    }
    return 0;
}
