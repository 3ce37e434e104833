#pragma once

// What the benchmark programs share: their numeric arguments, the process's
// CPU time, and a main for Google Benchmark programs that need a Qt event
// loop object.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace kestrin::bench {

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

inline int runWithQt(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kestrin::bench
