#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the linear-timecode family; English texts in
// resources/localizable/ltc.json.
// clang-format off
#define KESTRIN_LTC_TEXTS(X) \
    X(TEXT,    connectionLTCAudioGateLabel,            "CONNECTION_LTC_AUDIO_GATE_LABEL") \
    X(INT,     connectionLTCAudioGateSliderMaxLabel,   "CONNECTION_LTC_AUDIO_GATE_SLIDER_MAX_LABEL") \
    X(INT,     connectionLTCAudioChannelCountInfo,     "CONNECTION_LTC_AUDIO_CHANNEL_COUNT_INFO") \
    X(INT_INT, connectionLTCAudioChannelOutOfRangeInfo, "CONNECTION_LTC_AUDIO_CHANNEL_OUT_OF_RANGE_INFO")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_LTC_TEXTS)
} // namespace kestrin::Texts
