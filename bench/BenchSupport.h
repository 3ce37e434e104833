#pragma once

// What the benchmark programs share: their numeric arguments, the process's
// CPU time, a main for Google Benchmark programs that need a Qt event loop
// object, the event loop run until something holds, a paced peer on a
// thread of its own and the main thread's lateness.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace kestrin::bench {

// A home of the run's own, gone with the returned folder: the settings, the
// support folder and a Desktop in a temporary folder, and Qt drawing
// offscreen. Before the application object is made.
inline std::unique_ptr<QTemporaryDir> privateHome() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto home = std::make_unique<QTemporaryDir>();
    QDir(home->path()).mkpath(QStringLiteral("Desktop"));
    qputenv("HOME", home->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toUtf8());
    qputenv("KESTRIN_SUPPORT_DIRECTORY", (home->path() + QStringLiteral("/support")).toUtf8());
    return home;
}

// The process's CPU time so far, user and system, in seconds.
inline double processCPUSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A field of /proc/<process>/status in kB ("VmHWM": the peak resident
// memory, "VmRSS": the resident memory now); 0 when the process is gone.
inline long statusKilobytes(const std::string& process, std::string_view field) {
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':') {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return 0;
}

// The same in whole MB.
inline long statusMegabytes(const std::string& process, std::string_view field) {
    return statusKilobytes(process, field) / 1024;
}

// Starts this process's peak resident memory (VmHWM) over.
inline void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The value a fraction p of the values lie below (p = 1: the largest); 0
// for none.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

// The positive integer at argv[index]; the fallback when absent or not one.
inline int argument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) return fallback;
    int value = fallback;
    const std::string_view text(argv[index]);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value > 0 ? value : fallback;
}

// This program started again with the arguments (the sending side of a
// network benchmark); its process id.
inline pid_t spawnSelf(const char* self, const std::vector<std::string>& arguments) {
    std::vector<char*> args{const_cast<char*>(self)};
    for (const auto& argument : arguments) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn(&pid, self, nullptr, nullptr, args.data(), environ);
    return pid;
}

// Another program started with the arguments (argv[0] looked up in PATH),
// its output and errors written to the file; its process id, or -1.
inline pid_t spawnLogged(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Sleeps in a Qt event loop, as the application's main thread does, until
// the child ends, then 300 ms more for what is still on its way.
inline void waitInEventLoop(pid_t child) {
    QEventLoop loop;
    QTimer poll;
    int status = 0;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (::waitpid(child, &status, WNOHANG) != 0) loop.quit();
    });
    poll.start(50);
    loop.exec();
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

// The process's CPU seconds while a copy of this program, started with the
// arguments, runs (a sender), the main thread sleeping in its event loop.
inline double cpuWhileChildRuns(const char* self, const std::vector<std::string>& arguments) {
    const double before = processCPUSeconds();
    waitInEventLoop(spawnSelf(self, arguments));
    return processCPUSeconds() - before;
}

// The event loop as the application runs it, asleep until something happens
// (a busy loop would count a core of its own), until done() holds, checked
// every 10 ms, or the timeout.
inline void runLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(10);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start();
    if (!done()) loop.exec();
}

inline void spinFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    runLoopUntil([&] { return timer.elapsed() >= duration.count(); }, duration + std::chrono::milliseconds(100));
}

inline bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    runLoopUntil(condition, timeout);
    return condition();
}

// A peer on a thread of its own: send(i) for each item i that is due at the
// rate (items a second), in slices of a millisecond, for the duration or
// until destroyed. Its thread's CPU is kept, for a figure to leave it out.
class PacedPeer {
public:
    PacedPeer(const char* name, std::uint64_t rate, std::chrono::milliseconds duration,
              std::function<void(std::uint64_t)> send)
        : send_(std::move(send)), thread_([this, name, rate, duration] { run(name, rate, duration); }) {}
    ~PacedPeer() {
        stop_ = true;
        thread_.join();
    }
    bool done() const { return done_.load(); }
    std::uint64_t sent() const { return sent_.load(); }
    // Once done.
    double cpuSeconds() const { return cpuSeconds_.load(); }

private:
    void run(const char* name, std::uint64_t rate, std::chrono::milliseconds duration) {
        using namespace std::chrono;
        pthread_setname_np(pthread_self(), name);
        const auto begin = steady_clock::now();
        auto next = begin;
        std::uint64_t i = 0;
        while (!stop_ && steady_clock::now() - begin < duration) {
            next += milliseconds(1);
            const std::uint64_t due = rate * std::uint64_t((next - begin) / microseconds(1)) / 1'000'000;
            for (; i < due; ++i) send_(i);
            sent_ = i;
            std::this_thread::sleep_until(next);
        }
        timespec cpu{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        cpuSeconds_ = double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
        done_ = true;
    }

    const std::function<void(std::uint64_t)> send_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<double> cpuSeconds_{0};
    std::thread thread_;
};

// How late a 10 ms timer of the main thread runs, at worst.
class Lateness {
public:
    Lateness() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            worst_ = std::max(worst_, now - last_ - std::chrono::milliseconds(10));
            last_ = now;
        });
    }
    void start() {
        worst_ = {};
        last_ = std::chrono::steady_clock::now();
        timer_.start();
    }
    // With the wait for a tick still to come.
    double worstMilliseconds() const {
        const auto worst = std::max(worst_, std::chrono::steady_clock::now() - last_ - std::chrono::milliseconds(10));
        return std::chrono::duration<double, std::milli>(worst).count();
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration worst_{};
};

// CPU seconds so far of the process's threads, by name; the main thread's
// as "main", the unnamed ones as "unnamed".
inline std::map<std::string, double> threadCPUSeconds() {
    std::map<std::string, double> seconds;
    const double tick = double(::sysconf(_SC_CLK_TCK));
    const std::string self = std::to_string(::getpid());
    std::string unnamed;
    if (std::ifstream comm("/proc/self/comm"); comm) std::getline(comm, unnamed);
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        if (task.path().filename() == self) name = "main";
        else if (name == unnamed) name = "unnamed";
        // The time on a core in nanoseconds where the kernel keeps it: the
        // user and system times below come in whole clock ticks, a tenth of
        // a percent of a core over a ten-second phase.
        if (std::ifstream schedstat(task.path() / "schedstat"); schedstat) {
            double nanoseconds = -1;
            if (schedstat >> nanoseconds && nanoseconds >= 0) {
                seconds[name] += nanoseconds * 1e-9;
                continue;
            }
        }
        // After the name: state, then fields 4 to 13, then user and system time.
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 13; ++i) rest >> field;
        double user = 0, system = 0;
        rest >> user >> system;
        seconds[name] += (user + system) / tick;
    }
    return seconds;
}

// The larger threads' cores over the phase, most first.
inline std::string threadCores(const std::map<std::string, double>& before, const std::map<std::string, double>& after,
                        double elapsed) {
    std::vector<std::pair<double, std::string>> cores;
    double rest = 0;
    for (const auto& [name, seconds] : after) {
        const auto was = before.find(name);
        const double used = (seconds - (was == before.end() ? 0.0 : was->second)) / elapsed;
        if (used >= 0.01) cores.emplace_back(used, name);
        else rest += used;
    }
    std::sort(cores.rbegin(), cores.rend());
    std::string text;
    for (const auto& [used, name] : cores) text += fmt::format("{} {:.3f}, ", name, used);
    return text + fmt::format("others {:.3f}", rest);
}

inline int runWithQt(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kestrin::bench
