#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the QLab family; English texts in
// resources/localizable/qlabconnectioneditor.json.
// clang-format off
#define KESTRIN_QLAB_TEXTS(X) \
    X(INT,  connectionQlabDiscoveredButtonTitle,       "CONNECTION_QLAB_DISCOVERED_BUTTON_TITLE") \
    X(TEXT, connectionQlabMinRecommendedVersionInfo,   "CONNECTION_QLAB_MIN_RECOMMENDED_VERSION_INFO")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_QLAB_TEXTS)
} // namespace kestrin::Texts
