/*
 * Table tests for two helpers on audio channel counts: one drops counts outside 1 to 256, the
 * other builds the sorted choices around the count in use.
 */
#include "models/settings/AudioChannelCounts.h"

#include "models/capture/DeckLinkDeviceInfo.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Counts = std::vector<std::int64_t>;

TEST(AudioChannelCounts, SupportedCountsKeepOneTo256InOrder) {
    // Duplicates stay and nothing is sorted, so {8, 1} comes back as it went in.
    const std::vector<std::pair<Counts, Counts>> cases{
        {{0, 2, 2, 300, 256, -1}, {2, 2, 256}},
        {{}, {}},
        {{257, INT64_MIN, INT64_MAX}, {}},
        {{8, 1}, {8, 1}},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(supportedAudioChannelCounts(input), expected);
}

TEST(AudioChannelCounts, OptionsAddTheCurrentCountOnceAndSort) {
    struct Case {
        Counts counts;
        std::int64_t including;
        Counts expected;
    };
    // An empty list stays empty even with a current count of 2.
    const std::vector<Case> cases{
        {{8, 2, 8}, 6, {2, 6, 8}},
        {{8, 2, 8}, 2, {2, 8}},
        {{}, 2, {}},
        {{1}, 64, {1, 64}},
    };
    for (const auto& c : cases) EXPECT_EQ(audioChannelCountOptions(c.counts, c.including), c.expected) << c.including;
}

} // namespace
} // namespace kestrin
