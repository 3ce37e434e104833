#pragma once

#include <QString>

namespace kestrin {

struct Resolution {
    // "1920 x 1080 (1080p)" for a known format, "1000 x 500" otherwise.
    static QString displayName(int width, int height);
};

} // namespace kestrin
