#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetPlacement.h"

#include <cstdint>
#include <optional>

namespace kestrin {

// The anchor's stored number: the 3 by 3 positions row by row from the top
// left, 1 to 9 (top 2, left 4, centre 5 ...).
int rawValue(CompositionScaleDirection direction) noexcept;
// None outside 1...9.
std::optional<CompositionScaleDirection> scaleDirectionFromRawValue(std::int64_t raw) noexcept;
LocalizedStringResource title(CompositionScaleDirection direction);

} // namespace kestrin
