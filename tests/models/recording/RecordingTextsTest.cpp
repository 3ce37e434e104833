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
            "EVENT_MESSAGE_RECORDING_CUE_PHOTO_NO_LOCATION",
            "RECORDING_ALERT_STOPPED_TITLE",
            "RECORDING_ALERT_STOPPED_LOW_STORAGE",
            "RECORDING_ALERT_STOPPED_WRITER_FAILED",
            "RECORDING_ALERT_STOPPED_WRITER_FAILED_RESTARTED",
        },
        "recording.json");
}

TEST(RecordingTextsTest, RecordButtonTitlesHaveTexts) {
    // The main window's controls table holds them.
    test::expectPlainTexts(
        {
            "COMMON_RECORDING_RECORD_START_BUTTON_TITLE",
            "COMMON_RECORDING_RECORD_STARTING_BUTTON_TITLE",
            "COMMON_RECORDING_RECORD_STOP_BUTTON_TITLE",
            "COMMON_RECORDING_RECORD_STOPPING_BUTTON_TITLE",
        },
        "maincontrols.json");
}

TEST(RecordingTextsTest, RecordingScreenAndQualityKeysHaveTexts) {
    test::expectPlainTexts(
        {
            "RECORDING_STATUS_SNAPSHOT_SAVED",
            "RECORDING_STATUS_CUE_PHOTO_SAVED",
            "SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_LOW_LABEL",
            "SETTINGS_RECORDING_VIDEO_QUALITY_LOW_LABEL",
            "SETTINGS_RECORDING_VIDEO_QUALITY_MEDIUM_LABEL",
            "SETTINGS_RECORDING_VIDEO_QUALITY_HIGH_LABEL",
            "SETTINGS_RECORDING_VIDEO_QUALITY_ULTRA_HIGH_LABEL",
        },
        "recording.json");
}

} // namespace
} // namespace kestrin
