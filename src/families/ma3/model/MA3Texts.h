#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the grandMA3 family; English texts in
// resources/localizable/ma3connectioneditor.json.
// clang-format off
#define KESTRIN_MA3_TEXTS(X) \
    X(TEXT,      connectionMa3OscPrefixNoneInfo,   "CONNECTION_MA3_OSC_PREFIX_NONE_INFO") \
    X(TEXT_TEXT, connectionMa3OscPrefixValidInfo,  "CONNECTION_MA3_OSC_PREFIX_VALID_INFO")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_MA3_TEXTS)
} // namespace kestrin::Texts
