#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of compositions and widgets; English texts in
// resources/localizable/layout.json.
// clang-format off
#define KESTRIN_LAYOUT_TEXTS(X) \
    X(TEXT,      widgetCustomOscPatternDefault,             "WIDGET_CUSTOM_OSC_PATTERN_DEFAULT") \
    X(TEXT,      widgetDisguisePatternDefault,              "WIDGET_DISGUISE_PATTERN_DEFAULT") \
    X(TEXT,      compositionNameMigratedDefault,            "COMPOSITION_NAME_MIGRATED_DEFAULT") \
    X(TEXT,      eventMessageCompositionDeactivated,        "EVENT_MESSAGE_COMPOSITION_DEACTIVATED") \
    X(TEXT,      compositionSizingScaleDirectionLabel,      "COMPOSITION_SIZING_SCALE_DIRECTION_LABEL") \
    X(TEXT,      widgetMa3MasterSubtypeInstancePlaceholder, "WIDGET_MA3_MASTER_SUBTYPE_INSTANCE_PLACEHOLDER") \
    X(TEXT,      compositionResolutionDefaultActiveInfo,    "COMPOSITION_RESOLUTION_DEFAULT_ACTIVE_INFO") \
    X(TEXT,      compositionResolutionDefaultInactiveInfo,  "COMPOSITION_RESOLUTION_DEFAULT_INACTIVE_INFO") \
    X(TEXT_TEXT, eventMessageCompositionActivated,          "EVENT_MESSAGE_COMPOSITION_ACTIVATED") \
    X(INT,       widgetMa3PlaybackMasterLabel,              "WIDGET_MA3_PLAYBACK_MASTER_LABEL") \
    X(INT,       widgetMa3SpeedMasterSpeedLabel,            "WIDGET_MA3_SPEED_MASTER_SPEED_LABEL") \
    X(INT,       compositionListDeleteSomeAlertTitle,       "COMPOSITION_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,       widgetCommonListDeleteSomeAlertTitle,      "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,       compositionListDeleteSomeAlertMessage,     "COMPOSITION_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       widgetCommonListDeleteSomeAlertMessage,    "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,       compositionListDuplicateSomeButtonHelp,    "COMPOSITION_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       compositionListSelectedCountInfo,          "COMPOSITION_LIST_SELECTED_COUNT_INFO") \
    X(INT,       compositionListDeleteSomeButtonHelp,       "COMPOSITION_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT,       widgetCommonListDuplicateSomeButtonHelp,   "WIDGET_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,       widgetCommonListDeleteSomeButtonHelp,      "WIDGET_COMMON_LIST_DELETE_SOME_BUTTON_HELP") \
    X(INT,       widgetCommonEditMultipleNavigationTitle,   "WIDGET_COMMON_EDIT_MULTIPLE_NAVIGATION_TITLE") \
    X(TEXT_INT,  compositionOscIdInfo,                      "COMPOSITION_OSC_ID_INFO")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_LAYOUT_TEXTS)
} // namespace kestrin::Texts
