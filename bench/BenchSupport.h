#pragma once

// What the benchmark programs share: their numeric arguments, and a main for
// Google Benchmark programs that need a Qt event loop object.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <charconv>
#include <string_view>

namespace kestrin::bench {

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
