#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of this computer's settings; English texts in
// resources/localizable/device.json.
// clang-format off
#define KESTRIN_DEVICE_TEXTS(X) \
    X(TEXT, audioDelayCorrectionAheadAdvisory,     "AUDIO_DELAY_CORRECTION_AHEAD_ADVISORY") \
    X(TEXT, audioDelayCorrectionBehindAdvisory,    "AUDIO_DELAY_CORRECTION_BEHIND_ADVISORY") \
    X(TEXT, audioDelayCorrectionSliderValuesLabel, "AUDIO_DELAY_CORRECTION_SLIDER_VALUES_LABEL")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_DEVICE_TEXTS)
} // namespace kestrin::Texts
