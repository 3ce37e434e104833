#pragma once

#include <array>

namespace kestrin {

// The sections of the inspector's adjustments page, in display order.
enum class InspectorAdjustmentsSection {
    camera,
    focus,
    exposure,
    whiteBalance,
    light,
    framing,
};

namespace InspectorAdjustmentsSections {
inline constexpr std::array<InspectorAdjustmentsSection, 6> allCases{
    InspectorAdjustmentsSection::camera,   InspectorAdjustmentsSection::focus,
    InspectorAdjustmentsSection::exposure, InspectorAdjustmentsSection::whiteBalance,
    InspectorAdjustmentsSection::light,    InspectorAdjustmentsSection::framing,
};
} // namespace InspectorAdjustmentsSections

} // namespace kestrin
