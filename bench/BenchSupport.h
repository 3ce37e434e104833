#pragma once

// What the benchmark programs share: their numeric arguments, the process's
// CPU time, and a main for Google Benchmark programs that need a Qt event
// loop object.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/resource.h>

#include <charconv>
#include <string_view>

namespace kestrin::bench {

// The process's CPU time so far, user and system, in seconds.
inline double processCPUSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The positive integer at argv[index]; the fallback when absent or not one.
inline int argument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) return fallback;
    int value = fallback;
    const std::string_view text(argv[index]);
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value > 0 ? value : fallback;
}

inline int runWithQt(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kestrin::bench
