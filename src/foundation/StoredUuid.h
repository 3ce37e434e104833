#pragma once

#include "foundation/StoredJson.h"

#include <QUuid>

namespace kestrin::stored {

// A UUID stored as its text: any UUID, the all-zero one included. A value
// that is not a text, or a text that is no UUID, is refused (StoredValueError).
QUuid toUuid(const Json& value, const char* key);

} // namespace kestrin::stored
