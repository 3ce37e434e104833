#pragma once

#include "foundation/StoredJson.h"

#include <optional>

namespace kestrin {

// Stored as the raw value; exactly these three are accepted.
enum class CaptureFramework { avFoundation = 1, blackmagic = 2, ndi = 3 };

std::optional<CaptureFramework> captureFrameworkFromRaw(std::int64_t raw);
inline int rawValue(CaptureFramework framework) { return static_cast<int>(framework); }

void to_json(stored::Json& json, CaptureFramework framework);
void from_json(const stored::Json& json, CaptureFramework& framework);

} // namespace kestrin
