#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the Eos family; English texts in
// resources/localizable/eos.json.
// clang-format off
#define KESTRIN_EOS_TEXTS(X) \
    X(INT, connectionCommonCuePhotoTriggerNavigationViewTitle, "CONNECTION_COMMON_CUE_PHOTO_TRIGGER_NAVIGATION_VIEW_TITLE") \
    X(INT, connectionEosDiscoveredButtonTitle,                 "CONNECTION_EOS_DISCOVERED_BUTTON_TITLE")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_EOS_TEXTS)
} // namespace kestrin::Texts
