#pragma once

#include <string>
#include <vector>

namespace kestrin::test {

// The numbers of a program's output, one per line; lines that hold none are skipped.
std::vector<double> numbersPerLine(const std::string& text);

// When each of the first sound track's channels clicks, in seconds of the
// movie: samples above half scale, one time per click (clicks lie more than
// a tenth of a second apart). audioStart: the track's start time.
std::vector<std::vector<double>> clickTimes(const std::string& file, int channels, int rate, double audioStart);

} // namespace kestrin::test
