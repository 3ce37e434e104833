#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the custom OSC family; English texts in
// resources/localizable/customosc.json.
// clang-format off
#define KESTRIN_CUSTOM_OSC_TEXTS(X) \
    X(INT, connectionCustomOscAddressLabel, "CONNECTION_CUSTOM_OSC_ADDRESS_LABEL")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_CUSTOM_OSC_TEXTS)
} // namespace kestrin::Texts
