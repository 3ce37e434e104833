#pragma once

// The one table of text accessors: each row names the builder for its argument
// pattern, the accessor and its key. LocalizedStringResource declares one static
// function per row; LocalizedStrings.cpp defines them.
//
//   TEXT       (QString)
//   TEXT_TEXT  (QString, QString)
//   INT        (std::int64_t)
//   INT_INT    (std::int64_t, std::int64_t)
//   TEXT_INT   (QString, std::int64_t)
#define KESTRIN_TEXT_ACCESSOR_PARAMS_TEXT const QString& text
#define KESTRIN_TEXT_ACCESSOR_PARAMS_TEXT_TEXT const QString& first, const QString& second
#define KESTRIN_TEXT_ACCESSOR_PARAMS_INT std::int64_t number
#define KESTRIN_TEXT_ACCESSOR_PARAMS_INT_INT std::int64_t first, std::int64_t second
#define KESTRIN_TEXT_ACCESSOR_PARAMS_TEXT_INT const QString& text, std::int64_t number
#define KESTRIN_TEXT_ACCESSOR_ARGS_TEXT text
#define KESTRIN_TEXT_ACCESSOR_ARGS_TEXT_TEXT first, second
#define KESTRIN_TEXT_ACCESSOR_ARGS_INT number
#define KESTRIN_TEXT_ACCESSOR_ARGS_INT_INT first, second
#define KESTRIN_TEXT_ACCESSOR_ARGS_TEXT_INT text, number

// clang-format off
#define KESTRIN_LOCALIZED_TEXT_ACCESSORS(X) \
    X(TEXT,      storageMonitorRecordingTimeInfo,                    "STORAGE_MONITOR_RECORDING_TIME_INFO") \
    X(TEXT,      audioDelayCorrectionAheadAdvisory,                  "AUDIO_DELAY_CORRECTION_AHEAD_ADVISORY") \
    X(TEXT,      audioDelayCorrectionBehindAdvisory,                 "AUDIO_DELAY_CORRECTION_BEHIND_ADVISORY") \
    X(TEXT,      widgetCustomOscPatternDefault,                      "WIDGET_CUSTOM_OSC_PATTERN_DEFAULT") \
    X(TEXT,      widgetDisguisePatternDefault,                       "WIDGET_DISGUISE_PATTERN_DEFAULT") \
    X(TEXT,      connectionCommonConditionAvailable,                 "CONNECTION_COMMON_CONDITION_AVAILABLE") \
    X(TEXT,      compositionNameMigratedDefault,                     "COMPOSITION_NAME_MIGRATED_DEFAULT") \
    X(TEXT,      eventMessageConnectionConnected,                    "EVENT_MESSAGE_CONNECTION_CONNECTED") \
    X(TEXT,      eventMessageConnectionDisconnected,                 "EVENT_MESSAGE_CONNECTION_DISCONNECTED") \
    X(TEXT,      connectionStsMethodAdvisoryAsciiLabel,              "CONNECTION_STS_METHOD_ADVISORY_ASCII_LABEL") \
    X(TEXT,      eventMessageCompositionDeactivated,                 "EVENT_MESSAGE_COMPOSITION_DEACTIVATED") \
    X(TEXT,      eventMessageRecordingStarted,                       "EVENT_MESSAGE_RECORDING_STARTED") \
    X(TEXT,      eventMessageRecordingStopped,                       "EVENT_MESSAGE_RECORDING_STOPPED") \
    X(TEXT,      eventMessageRecordingStoppedLowDiskSpace,           "EVENT_MESSAGE_RECORDING_STOPPED_LOW_DISK_SPACE") \
    X(TEXT,      eventMessageRecordingStoppedLowBattery,             "EVENT_MESSAGE_RECORDING_STOPPED_LOW_BATTERY") \
    X(TEXT,      eventMessageRecordingStoppedWriterFailed,           "EVENT_MESSAGE_RECORDING_STOPPED_WRITER_FAILED") \
    X(TEXT,      eventMessageRecordingStopFailedDroppedFrame,        "EVENT_MESSAGE_RECORDING_STOP_FAILED_DROPPED_FRAME") \
    X(TEXT,      eventMessageRecordingStopFailedWriterFailed,        "EVENT_MESSAGE_RECORDING_STOP_FAILED_WRITER_FAILED") \
    X(TEXT,      eventMessageCaptureVideoSwitched,                   "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCHED") \
    X(TEXT,      eventMessageCaptureVideoSwitchFailed,               "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCH_FAILED") \
    X(TEXT,      eventMessageCaptureVideoFormatChanged,              "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED") \
    X(TEXT,      eventMessageCaptureVideoFormatChangedUnexpectedly,  "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED_UNEXPECTEDLY") \
    X(TEXT,      eventMessageCaptureVideoFormatChangeFailed,         "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGE_FAILED") \
    X(TEXT,      eventMessageCaptureAudioSwitched,                   "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCHED") \
    X(TEXT,      eventMessageCaptureAudioSwitchFailed,               "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCH_FAILED") \
    X(TEXT,      eventMessageCaptureAudioFormatChanged,              "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGED") \
    X(TEXT,      eventMessageCaptureAudioFormatChangeFailed,         "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGE_FAILED") \
    X(TEXT,      cameraViewEditCompositionLayoutInfo,                "CAMERA_VIEW_EDIT_COMPOSITION_LAYOUT_INFO") \
    X(TEXT,      commonActionsJumpButtonTitle,                       "COMMON_ACTIONS_JUMP_BUTTON_TITLE") \
    X(TEXT,      connectionCommonMulticastJoinSuccessHelp,           "CONNECTION_COMMON_MULTICAST_JOIN_SUCCESS_HELP") \
    X(TEXT,      connectionCommonMulticastJoinFailedHelp,            "CONNECTION_COMMON_MULTICAST_JOIN_FAILED_HELP") \
    X(TEXT,      connectionLtcAudioGateLabel,                        "CONNECTION_LTC_AUDIO_GATE_LABEL") \
    X(TEXT,      connectionMa3OscPrefixNoneInfo,                     "CONNECTION_MA3_OSC_PREFIX_NONE_INFO") \
    X(TEXT,      connectionQlabMinRecommendedVersionInfo,            "CONNECTION_QLAB_MIN_RECOMMENDED_VERSION_INFO") \
    X(TEXT,      connectionCommonNetworkInterfaceAddressLabel,       "CONNECTION_COMMON_NETWORK_INTERFACE_ADDRESS_LABEL") \
    X(TEXT,      connectionCommonNetworkInterfaceBroadcastLabel,     "CONNECTION_COMMON_NETWORK_INTERFACE_BROADCAST_LABEL") \
    X(TEXT,      settingsGeneralDeviceNameInfo,                      "SETTINGS_GENERAL_DEVICE_NAME_INFO") \
    X(TEXT,      settingsGeneralShowNameWarning,                     "SETTINGS_GENERAL_SHOW_NAME_WARNING") \
    X(TEXT,      compositionSizingScaleDirectionLabel,               "COMPOSITION_SIZING_SCALE_DIRECTION_LABEL") \
    X(TEXT,      widgetMa3MasterSubtypeInstancePlaceholder,          "WIDGET_MA3_MASTER_SUBTYPE_INSTANCE_PLACEHOLDER") \
    X(TEXT,      audioDelayCorrectionSliderValuesLabel,              "AUDIO_DELAY_CORRECTION_SLIDER_VALUES_LABEL") \
    X(TEXT,      compositionResolutionDefaultActiveInfo,             "COMPOSITION_RESOLUTION_DEFAULT_ACTIVE_INFO") \
    X(TEXT,      compositionResolutionDefaultInactiveInfo,           "COMPOSITION_RESOLUTION_DEFAULT_INACTIVE_INFO") \
    X(TEXT,      captureFrameworkInfoNavigationTitle,                "CAPTURE_FRAMEWORK_INFO_NAVIGATION_TITLE") \
    X(TEXT,      settingsRecordingCommonSelectionMissingLabel,       "SETTINGS_RECORDING_COMMON_SELECTION_MISSING_LABEL") \
    X(TEXT,      settingsRecordingBitDepthCodecCompatibleInfo,       "SETTINGS_RECORDING_BIT_DEPTH_CODEC_COMPATIBLE_INFO") \
    X(TEXT,      settingsRecordingBitDepthCodecIncompatibleWarning,  "SETTINGS_RECORDING_BIT_DEPTH_CODEC_INCOMPATIBLE_WARNING") \
    X(TEXT,      settingsRecordingAuto,                              "SETTINGS_RECORDING_AUTO") \
    X(TEXT_TEXT, eventMessageConnectionDisconnectedError,            "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") \
    X(TEXT_TEXT, eventMessageConnectionClientConnected,              "EVENT_MESSAGE_CONNECTION_CLIENT_CONNECTED") \
    X(TEXT_TEXT, eventMessageConnectionClientDisconnected,           "EVENT_MESSAGE_CONNECTION_CLIENT_DISCONNECTED") \
    X(TEXT_TEXT, eventMessageConnectionConnectedErrors,              "EVENT_MESSAGE_CONNECTION_CONNECTED_ERRORS") \
    X(TEXT_TEXT, eventMessageCompositionActivated,                   "EVENT_MESSAGE_COMPOSITION_ACTIVATED") \
    X(TEXT_TEXT, eventMessageRecordingStartFailed,                   "EVENT_MESSAGE_RECORDING_START_FAILED") \
    X(TEXT_TEXT, eventMessageRecordingStopFailed,                    "EVENT_MESSAGE_RECORDING_STOP_FAILED") \
    X(TEXT_TEXT, eventMessageRecordingStopFailedLowBattery,          "EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_BATTERY") \
    X(TEXT_TEXT, eventMessageRecordingStopFailedLowDisk,             "EVENT_MESSAGE_RECORDING_STOP_FAILED_LOW_DISK") \
    X(TEXT_TEXT, eventMessageRecordingPreCheckFailed,                "EVENT_MESSAGE_RECORDING_PRE_CHECK_FAILED") \
    X(TEXT_TEXT, cameraViewInvalidCompositionWarning,                "CAMERA_VIEW_INVALID_COMPOSITION_WARNING") \
    X(TEXT_TEXT, connectionMa3OscPrefixValidInfo,                    "CONNECTION_MA3_OSC_PREFIX_VALID_INFO") \
    X(TEXT_TEXT, storageMonitorDiskSpaceUsedInfo,                    "STORAGE_MONITOR_DISK_SPACE_USED_INFO") \
    X(INT,       widgetMa3PlaybackMasterLabel,                       "WIDGET_MA3_PLAYBACK_MASTER_LABEL") \
    X(INT,       widgetMa3SpeedMasterSpeedLabel,                     "WIDGET_MA3_SPEED_MASTER_SPEED_LABEL") \
    X(INT,       audioChannelNumberHelp,                             "AUDIO_CHANNEL_NUMBER_HELP") \
    X(INT,       audioChannelNumberNotRecordedHelp,                  "AUDIO_CHANNEL_NUMBER_NOT_RECORDED_HELP") \
    X(INT,       audioPreviewChannelNameDefault,                     "AUDIO_PREVIEW_CHANNEL_NAME_DEFAULT") \
    X(INT,       recordingChecksErrorAudioChannelsExceeded,          "RECORDING_CHECKS_ERROR_AUDIO_CHANNELS_EXCEEDED") \
    X(INT,       connectionCommonListDeleteSomeAlertTitle,           "CONNECTION_COMMON_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,       actionsSourceCommonListDeleteSomeAlertTitle,        "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,       compositionListDeleteSomeAlertTitle,                "COMPOSITION_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,       widgetCommonListDeleteSomeAlertTitle,               "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,       connectionCommonListDeleteSomeAlertMessage,         "CONNECTION_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       actionsSourceCommonListDeleteSomeAlertMessage,      "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       compositionListDeleteSomeAlertMessage,              "COMPOSITION_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       widgetCommonListDeleteSomeAlertMessage,             "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       actionsCommonOscActionsIdActiveInfo,                "ACTIONS_COMMON_OSC_ACTIONS_ID_ACTIVE_INFO") \
    X(INT,       actionsCommonTimecodeActionsStartRecordInfo,        "ACTIONS_COMMON_TIMECODE_ACTIONS_START_RECORD_INFO") \
    X(INT,       actionsCommonTimecodeActionsStartStopInfo,          "ACTIONS_COMMON_TIMECODE_ACTIONS_START_STOP_INFO") \
    X(INT,       actionsCommonTimecodeActionsStartDelayLabel,        "ACTIONS_COMMON_TIMECODE_ACTIONS_START_DELAY_LABEL") \
    X(INT,       actionsCommonTimecodeActionsStopStopInfo,           "ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_STOP_INFO") \
    X(INT,       actionsCommonTimecodeActionsStopDelayLabel,         "ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_DELAY_LABEL") \
    X(INT,       actionsSourceCommonListDuplicateSomeButtonHelp,     "ACTIONS_SOURCE_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       actionsSourceCommonListSelectedCountInfo,           "ACTIONS_SOURCE_COMMON_LIST_SELECTED_COUNT_INFO") \
    X(INT,       actionsSourceCommonListDeleteSomeButtonHelp,        "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT,       connectionCommonCuePhotoTriggerNavigationViewTitle, "CONNECTION_COMMON_CUE_PHOTO_TRIGGER_NAVIGATION_VIEW_TITLE") \
    X(INT,       connectionCuelightLightAddressLabel,                "CONNECTION_CUELIGHT_LIGHT_ADDRESS_LABEL") \
    X(INT,       connectionCuelightLightAddressPlaceholder,          "CONNECTION_CUELIGHT_LIGHT_ADDRESS_PLACEHOLDER") \
    X(INT,       connectionCustomOscAddressLabel,                    "CONNECTION_CUSTOM_OSC_ADDRESS_LABEL") \
    X(INT,       connectionDisguiseAddressLabel,                     "CONNECTION_DISGUISE_ADDRESS_LABEL") \
    X(INT,       connectionLtcAudioChannelCountInfo,                 "CONNECTION_LTC_AUDIO_CHANNEL_COUNT_INFO") \
    X(INT,       connectionLtcAudioGateSliderMaxLabel,               "CONNECTION_LTC_AUDIO_GATE_SLIDER_MAX_LABEL") \
    X(INT,       connectionEosDiscoveredButtonTitle,                 "CONNECTION_EOS_DISCOVERED_BUTTON_TITLE") \
    X(INT,       connectionQlabDiscoveredButtonTitle,                "CONNECTION_QLAB_DISCOVERED_BUTTON_TITLE") \
    X(INT,       connectionCommonListDuplicateSomeButtonHelp,        "CONNECTION_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       connectionCommonListSelectedCountInfo,              "CONNECTION_COMMON_LIST_SELECTED_COUNT_INFO") \
    X(INT,       connectionCommonListDeleteSomeButtonHelp,           "CONNECTION_COMMON_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT,       audioChannelEditorDropCount,                        "AUDIO_CHANNEL_EDITOR_DROP_COUNT") \
    X(INT,       audioChannelEditorSelectionCount,                   "AUDIO_CHANNEL_EDITOR_SELECTION_COUNT") \
    X(INT,       compositionListDuplicateSomeButtonHelp,             "COMPOSITION_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       compositionListSelectedCountInfo,                   "COMPOSITION_LIST_SELECTED_COUNT_INFO") \
    X(INT,       compositionListDeleteSomeButtonHelp,                "COMPOSITION_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT,       widgetCommonListDuplicateSomeButtonHelp,            "WIDGET_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       widgetCommonListDeleteSomeButtonHelp,               "WIDGET_COMMON_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT,       widgetCommonEditMultipleNavigationTitle,            "WIDGET_COMMON_EDIT_MULTIPLE_NAVIGATION_TITLE") \
    X(INT,       exportLogsAnalysisInProgressLabel,                  "EXPORT_LOGS_ANALYSIS_IN_PROGRESS_LABEL") \
    X(INT,       exportLogsSystemBootTimeInfo,                       "EXPORT_LOGS_SYSTEM_BOOT_TIME_INFO") \
    X(INT,       exportLogsStorageInfo,                              "EXPORT_LOGS_STORAGE_INFO") \
    X(INT_INT,   commonMscDeviceIdGroupLabel,                        "COMMON_MSC_DEVICE_ID_GROUP_LABEL") \
    X(INT_INT,   commonMscDeviceIdTextGroup,                         "COMMON_MSC_DEVICE_ID_TEXT_GROUP") \
    X(INT_INT,   audioChannelNumberTrackHelp,                        "AUDIO_CHANNEL_NUMBER_TRACK_HELP") \
    X(INT_INT,   connectionLtcAudioChannelOutOfRangeInfo,            "CONNECTION_LTC_AUDIO_CHANNEL_OUT_OF_RANGE_INFO") \
    X(TEXT_INT,  settingsRecordingAudioChannelUnsupportedAdvisory,   "SETTINGS_RECORDING_AUDIO_CHANNEL_UNSUPPORTED_ADVISORY") \
    X(TEXT_INT,  compositionOscIdInfo,                               "COMPOSITION_OSC_ID_INFO") \
    X(TEXT_INT,  recordingCommonAudioCodecMaxChannelsInfo,           "RECORDING_COMMON_AUDIO_CODEC_MAX_CHANNELS_INFO")
// clang-format on
