#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the cue-light family; English texts in
// resources/localizable/cuelight.json.
// clang-format off
#define KESTRIN_CUELIGHT_TEXTS(X) \
    X(INT, connectionCuelightLightAddressLabel,        "CONNECTION_CUELIGHT_LIGHT_ADDRESS_LABEL") \
    X(INT, connectionCuelightLightAddressPlaceholder,  "CONNECTION_CUELIGHT_LIGHT_ADDRESS_PLACEHOLDER")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_CUELIGHT_TEXTS)
} // namespace kestrin::Texts
