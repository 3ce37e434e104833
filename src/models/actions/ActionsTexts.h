#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of actions sources; English texts in
// resources/localizable/actions.json.
// clang-format off
#define KESTRIN_ACTIONS_TEXTS(X) \
    X(TEXT, commonActionsJumpButtonTitle,                   "COMMON_ACTIONS_JUMP_BUTTON_TITLE") \
    X(TEXT, actionsSourceNavigationTitle,                   "ACTIONS_SOURCE_NAVIGATION_TITLE") \
    X(INT,  actionsSourceCommonListDeleteSomeAlertTitle,    "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_ALERT_TITLE") \
    X(INT,  actionsSourceCommonListDeleteSomeAlertMessage,  "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE") \
    X(INT,  actionsCommonOscActionsIdActiveInfo,            "ACTIONS_COMMON_OSC_ACTIONS_ID_ACTIVE_INFO") \
    X(INT,  actionsCommonTimecodeActionsStartRecordInfo,    "ACTIONS_COMMON_TIMECODE_ACTIONS_START_RECORD_INFO") \
    X(INT,  actionsCommonTimecodeActionsStartStopInfo,      "ACTIONS_COMMON_TIMECODE_ACTIONS_START_STOP_INFO") \
    X(INT,  actionsCommonTimecodeActionsStartDelayLabel,    "ACTIONS_COMMON_TIMECODE_ACTIONS_START_DELAY_LABEL") \
    X(INT,  actionsCommonTimecodeActionsStopStopInfo,       "ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_STOP_INFO") \
    X(INT,  actionsCommonTimecodeActionsStopDelayLabel,     "ACTIONS_COMMON_TIMECODE_ACTIONS_STOP_DELAY_LABEL") \
    X(INT,  actionsSourceCommonListDuplicateSomeButtonHelp, "ACTIONS_SOURCE_COMMON_LIST_DUPLICATE_SOME_BUTTON_HELP") \
    X(INT,  actionsSourceCommonListSelectedCountInfo,       "ACTIONS_SOURCE_COMMON_LIST_SELECTED_COUNT_INFO") \
    X(INT,  actionsSourceCommonListDeleteSomeButtonHelp,    "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_BUTTON_HELP")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_ACTIONS_TEXTS)
} // namespace kestrin::Texts
