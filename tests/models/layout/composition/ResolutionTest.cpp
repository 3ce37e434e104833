#include "models/layout/composition/Resolution.h"

#include <gtest/gtest.h>

using namespace kestrin;

namespace {

TEST(Resolution, DisplayNameNamesKnownFormats) {
    const struct {
        int width;
        int height;
        const char* text;
    } cases[] = {
        {1920, 1080, "1920 x 1080 (1080p Landscape)"},
        {1080, 1920, "1080 x 1920 (1080p Portrait)"},
        {320, 240, "320 x 240 (QVGA)"},
        {3840, 2160, "3840 x 2160 (4K Landscape)"},
        {7680, 4320, "7680 x 4320 (8K Landscape)"},
        {4320, 7680, "4320 x 7680 (8K Portrait)"},
        {1000, 500, "1000 x 500"},
        {0, 0, "0 x 0"},
        {-1, 2, "-1 x 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Resolution::displayName(c.width, c.height), QString::fromUtf8(c.text));
    }
}

} // namespace
