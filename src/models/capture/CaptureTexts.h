#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of capture devices, their formats and audio channels; English
// texts in resources/localizable/capture.json.
// clang-format off
#define KESTRIN_CAPTURE_TEXTS(X) \
    X(TEXT,    eventMessageCaptureVideoSwitched,                  "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCHED") \
    X(TEXT,    eventMessageCaptureVideoSwitchFailed,              "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCH_FAILED") \
    X(TEXT,    eventMessageCaptureVideoFormatChanged,             "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED") \
    X(TEXT,    eventMessageCaptureVideoFormatChangedUnexpectedly, "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED_UNEXPECTEDLY") \
    X(TEXT,    eventMessageCaptureVideoFormatChangeFailed,        "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGE_FAILED") \
    X(TEXT,    eventMessageCaptureAudioSwitched,                  "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCHED") \
    X(TEXT,    eventMessageCaptureAudioSwitchFailed,              "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCH_FAILED") \
    X(TEXT,    eventMessageCaptureAudioFormatChanged,             "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGED") \
    X(TEXT,    eventMessageCaptureAudioFormatChangeFailed,        "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGE_FAILED") \
    X(TEXT,    eventMessageCaptureRuntimeError,                   "EVENT_MESSAGE_CAPTURE_RUNTIME_ERROR") \
    X(TEXT,    captureFrameworkInfoNavigationTitle,               "CAPTURE_FRAMEWORK_INFO_NAVIGATION_TITLE") \
    X(INT,     audioChannelNumberHelp,                            "AUDIO_CHANNEL_NUMBER_HELP") \
    X(INT,     audioChannelNumberNotRecordedHelp,                 "AUDIO_CHANNEL_NUMBER_NOT_RECORDED_HELP") \
    X(INT,     audioPreviewChannelNameDefault,                    "AUDIO_PREVIEW_CHANNEL_NAME_DEFAULT") \
    X(INT,     audioChannelEditorDropCount,                       "AUDIO_CHANNEL_EDITOR_DROP_COUNT") \
    X(INT,     audioChannelEditorSelectionCount,                  "AUDIO_CHANNEL_EDITOR_SELECTION_COUNT") \
    X(INT_INT, audioChannelNumberTrackHelp,                       "AUDIO_CHANNEL_NUMBER_TRACK_HELP")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_CAPTURE_TEXTS)
} // namespace kestrin::Texts
