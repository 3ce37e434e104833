#pragma once

#include <QString>

namespace kestrin {

// A frame-rate range as shown to people: "30 fps" or "1-60 fps".
struct FrameRate {
    double minimum = 0;
    double maximum = 0;
    QString label() const;
};

// A sample rate as shown to people, grouped in the user's locale: "48,000 Hz".
struct SampleRate {
    double hertz = 0;
    QString label() const;
};

// A bit depth with its kind: "24-bit integer", "32-bit float".
struct BitDepth {
    int bits = 0;
    bool isFloat = false;
    QString label() const;
};

} // namespace kestrin
