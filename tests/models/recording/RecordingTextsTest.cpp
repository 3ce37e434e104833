#include "models/recording/RecordingTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(RecordingTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_RECORDING_TEXTS), "recording.json");
}

TEST(RecordingTextsTest, EventKeysWithoutArgumentsHaveTexts) {
    test::expectPlainTexts(
        {
            "EVENT_MESSAGE_RECORDING_STOPPED_DROPPED_FRAME",
            "EVENT_MESSAGE_RECORDING_NO_FRAMES",
            "EVENT_MESSAGE_RECORDING_NO_LOCATION",
            "EVENT_MESSAGE_RECORDING_AUDIO_NOT_RECORDED",
            "EVENT_MESSAGE_RECORDING_SESSION_INTERRUPTED",
            "EVENT_MESSAGE_RECORDING_SNAPSHOT_NO_LOCATION",
            "EVENT_MESSAGE_RECORDING_SNAPSHOT_SAVE_FAILED",
            "EVENT_MESSAGE_RECORDING_CUE_PHOTO_NO_LOCATION",
            "EVENT_MESSAGE_RECORDING_CUE_PHOTO_SAVE_FAILED",
        },
        "recording.json");
}

} // namespace
} // namespace kestrin
