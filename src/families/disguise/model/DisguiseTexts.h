#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the disguise family; English texts in
// resources/localizable/disguise.json.
// clang-format off
#define KESTRIN_DISGUISE_TEXTS(X) \
    X(INT, connectionDisguiseAddressLabel, "CONNECTION_DISGUISE_ADDRESS_LABEL")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_DISGUISE_TEXTS)
} // namespace kestrin::Texts
