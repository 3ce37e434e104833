#include "support/MovieSound.h"

#include "support/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrin::test {

std::vector<double> numbersPerLine(const std::string& text) {
    std::vector<double> list;
    for (const auto& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        bool ok = false;
        const double value = line.trimmed().toDouble(&ok);
        if (ok) list.push_back(value);
    }
    return list;
}

std::vector<std::vector<double>> clickTimes(const std::string& file, int channels, int rate, double audioStart) {
    const auto raw = runProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "f32le", "-"}).output;
    const auto* samples = reinterpret_cast<const float*>(raw.data());
    channels = std::max(channels, 1);
    const std::size_t frames = raw.size() / sizeof(float) / std::size_t(channels);
    std::vector<std::vector<double>> clicks(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        std::int64_t last = -1000000;
        for (std::size_t f = 0; f < frames; ++f) {
            if (std::fabs(samples[f * std::size_t(channels) + std::size_t(c)]) < 0.5f) continue;
            if (std::int64_t(f) - last > rate / 10) clicks[std::size_t(c)].push_back(audioStart + double(f) / rate);
            last = std::int64_t(f);
        }
    }
    return clicks;
}

} // namespace kestrin::test
