/*
 * Compares the recording log's messages word for word with a table, since a changed word would
 * otherwise pass unnoticed. Each row holds a name, a call into the log, the expected level and the
 * whole line with its "[Recording]" prefix. The calls sit in lambdas, so the shared helper can run
 * them itself and match what was logged against the row.
 */
#include "models/recording/RecordingLog.h"

#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(RecordingLogTest, WritesTheFixedTexts) {
    // Missing values have texts of their own: an unset path prints as "(unassigned)", an unset
    // error as "no error description" and an unset bit depth as "not set". Numbers go in as they
    // are, so 120 and 450 give "120 ms" and "at most 450 ms".
    test::expectLoggedMessages({
        {"unassigned path", [] { Log::recordingPathUnavailable(std::nullopt); }, "Error",
         "[Recording] Recording path (unassigned) is unavailable, storing to desktop"},
        {"missing path", [] { Log::recordingPathUnavailable("/media/gone"); }, "Error",
         "[Recording] Recording path (/media/gone) is unavailable, storing to desktop"},
        {"unassigned snapshot path", [] { Log::snapshotPathUnavailable(std::nullopt); }, "Error",
         "[Recording] Snapshot path (unassigned) is unavailable, storing to desktop"},
        {"dropped frames", [] { Log::framesDropped(60); }, "Error",
         "[Recording] 60 frames were dropped because the engine could not keep up"},
        {"encoder behind", [] { Log::encoderBehind(120, 450); }, "Error",
         "[Recording] Frames wait 120 ms for the encoder (at most 450 ms in this recording)"},
        {"frames cut at the stop", [] { Log::framesCutAtStop(12); }, "Error",
         "[Recording] 12 frames still waiting for the encoder were left out to finish the file in time"},
        {"unassigned cue snapshot path", [] { Log::cueSnapshotPathUnavailable(std::nullopt); }, "Error",
         "[Recording] Cue snapshot path (unassigned) is unavailable, storing to desktop"},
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
