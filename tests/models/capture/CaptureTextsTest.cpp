#include "models/capture/CaptureTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(CaptureTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_CAPTURE_TEXTS), "capture.json");
}

TEST(CaptureTextsTest, EventKeysWithoutArgumentsHaveTexts) {
    test::expectPlainTexts(
        {
            "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED",
            "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED_RECORDING",
            "EVENT_MESSAGE_CAPTURE_VIDEO_NO_RESOLUTIONS",
            "EVENT_MESSAGE_CAPTURE_VIDEO_CONNECTION_SWITCHED",
            "EVENT_MESSAGE_CAPTURE_VIDEO_CONNECTION_SWITCH_FAILED",
            "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED",
            "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED_RECORDING",
            "EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCHED",
            "EVENT_MESSAGE_CAPTURE_AUDIO_CONNECTION_SWITCH_FAILED",
            "EVENT_MESSAGE_CAPTURE_AUDIO_TC_CONNECTION_SWITCHED",
            "EVENT_MESSAGE_CAPTURE_AUDIO_TC_CONNECTION_SWITCH_FAILED",
            "EVENT_MESSAGE_CAPTURE_AUDIO_TC_REMOVED",
        },
        "capture.json");
}

} // namespace
} // namespace kestrin
