#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of recording, its checks, storage and the recording settings;
// English texts in resources/localizable/recording.json.
// clang-format off
#define KESTRIN_RECORDING_TEXTS(X) \
    X(TEXT,      storageMonitorRecordingTimeInfo,                   "STORAGE_MONITOR_RECORDING_TIME_INFO") \
    X(TEXT,      eventMessageRecordingStarted,                      "EVENT_MESSAGE_RECORDING_STARTED") \
    X(TEXT,      eventMessageRecordingStopped,                      "EVENT_MESSAGE_RECORDING_STOPPED") \
    X(TEXT,      eventMessageRecordingStoppedLowDiskSpace,          "EVENT_MESSAGE_RECORDING_STOPPED_LOW_DISK_SPACE") \
    X(TEXT,      eventMessageRecordingStoppedLowBattery,            "EVENT_MESSAGE_RECORDING_STOPPED_LOW_BATTERY") \
    X(TEXT,      eventMessageRecordingStoppedWriterFailed,          "EVENT_MESSAGE_RECORDING_STOPPED_WRITER_FAILED") \
    X(TEXT,      eventMessageRecordingStopFailedDroppedFrame,       "EVENT_MESSAGE_RECORDING_STOP_FAILED_DROPPED_FRAME") \
    X(TEXT,      eventMessageRecordingStopFailedWriterFailed,       "EVENT_MESSAGE_RECORDING_STOP_FAILED_WRITER_FAILED") \
    X(TEXT,      settingsRecordingCommonSelectionMissingLabel,      "SETTINGS_RECORDING_COMMON_SELECTION_MISSING_LABEL") \
    X(TEXT,      settingsRecordingBitDepthCodecCompatibleInfo,      "SETTINGS_RECORDING_BIT_DEPTH_CODEC_COMPATIBLE_INFO") \
    X(TEXT,      settingsRecordingBitDepthCodecIncompatibleWarning, "SETTINGS_RECORDING_BIT_DEPTH_CODEC_INCOMPATIBLE_WARNING") \
    X(TEXT,      settingsRecordingAuto,                             "SETTINGS_RECORDING_AUTO") \
    X(TEXT,      eventMessageRecordingFramesDropping,               "EVENT_MESSAGE_RECORDING_FRAMES_DROPPING") \
    X(TEXT,      eventMessageRecordingFramesDropped,                "EVENT_MESSAGE_RECORDING_FRAMES_DROPPED") \
    X(TEXT_TEXT, eventMessageRecordingStartFailed,                  "EVENT_MESSAGE_RECORDING_START_FAILED") \
    X(TEXT_TEXT, eventMessageRecordingStopFailed,                   "EVENT_MESSAGE_RECORDING_STOP_FAILED") \
    X(TEXT_TEXT, eventMessageRecordingStopFailedLowBattery,         "EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_BATTERY") \
    X(TEXT_TEXT, eventMessageRecordingStopFailedLowDisk,            "EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_DISK") \
    X(TEXT_TEXT, eventMessageRecordingPreCheckFailed,               "EVENT_MESSAGE_RECORDING_PRE_CHECK_FAILED") \
    X(TEXT_TEXT, storageMonitorDiskSpaceUsedInfo,                   "STORAGE_MONITOR_DISK_SPACE_USED_INFO") \
    X(INT,       recordingChecksErrorAudioChannelsExceeded,         "RECORDING_CHECKS_ERROR_AUDIO_CHANNELS_EXCEEDED") \
    X(TEXT_INT,  settingsRecordingAudioChannelUnsupportedAdvisory,  "SETTINGS_RECORDING_AUDIO_CHANNEL_UNSUPPORTED_ADVISORY") \
    X(TEXT_INT,  recordingCommonAudioCodecMaxChannelsInfo,          "RECORDING_COMMON_AUDIO_CODEC_MAX_CHANNELS_INFO")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_RECORDING_TEXTS)
} // namespace kestrin::Texts
