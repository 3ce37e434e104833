#include "models/recording/RecordingLog.h"

#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(RecordingLogTest, WritesTheFixedTexts) {
    test::expectLoggedMessages({
        {"unassigned path", [] { Log::recordingPathUnavailable(std::nullopt); }, "Error",
         "[Recording] Recording path (unassigned) is unavailable, storing to desktop"},
        {"cue snapshot path", [] { Log::cueSnapshotPathUnavailable("/media/show"); }, "Error",
         "[Recording] Cue snapshot path (/media/show) is unavailable, storing to desktop"},
        {"append without error", [] { Log::videoAppendFailed(std::nullopt); }, "Error",
         "[Recording] Appending a video sample buffer failed due to error no error description"},
        {"audio configured", [] { Log::audioRecordingConfigured("AAC", std::nullopt, false); }, "Info",
         "[Recording] Audio recording configured with codec AAC, bit depth not set, channel layout assignment "
         "disabled"},
        {"layout", [] { Log::channelLayoutAttached("Stereo", 2u); }, "Info",
         "[Recording] Attached channel layout Stereo for 2 channel audio (input had no channel layout)"},
    });
}

} // namespace
} // namespace kestrin
