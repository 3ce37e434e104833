#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the form kit; English texts in
// resources/localizable/forms.json.
// clang-format off
#define KESTRIN_FORMS_TEXTS(X) \
    X(INT_INT,   formsNumberRangeError,  "FORMS_NUMBER_RANGE_ERROR") \
    X(TEXT_TEXT, formsDecimalRangeError, "FORMS_DECIMAL_RANGE_ERROR")
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_FORMS_TEXTS)
} // namespace kestrin::Texts
