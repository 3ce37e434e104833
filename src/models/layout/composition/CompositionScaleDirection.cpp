#include "models/layout/composition/CompositionScaleDirection.h"

#include <array>

namespace kestrin {

namespace {
using D = CompositionScaleDirection;
struct Row {
    D direction;
    int raw;
    const char* key;
};
constexpr std::array<Row, 9> rows{{
    {D::top, 2, "COMMON_SCALE_DIRECTION_TOP"},
    {D::bottom, 8, "COMMON_SCALE_DIRECTION_BOTTOM"},
    {D::left, 4, "COMMON_SCALE_DIRECTION_LEFT"},
    {D::right, 6, "COMMON_SCALE_DIRECTION_RIGHT"},
    {D::topLeft, 1, "COMMON_SCALE_DIRECTION_TOP_LEFT"},
    {D::topRight, 3, "COMMON_SCALE_DIRECTION_TOP_RIGHT"},
    {D::bottomLeft, 7, "COMMON_SCALE_DIRECTION_BOTTOM_LEFT"},
    {D::bottomRight, 9, "COMMON_SCALE_DIRECTION_BOTTOM_RIGHT"},
    {D::center, 5, "COMMON_SCALE_DIRECTION_CENTER"},
}};
const Row& row(D direction) noexcept { return rows[std::size_t(direction)]; }
} // namespace

int rawValue(CompositionScaleDirection direction) noexcept { return row(direction).raw; }

std::optional<CompositionScaleDirection> scaleDirectionFromRawValue(std::int64_t raw) noexcept {
    for (const auto& r : rows) {
        if (r.raw == raw) return r.direction;
    }
    return std::nullopt;
}

LocalizedStringResource title(CompositionScaleDirection direction) {
    return LocalizedStringResource::plain(row(direction).key);
}

} // namespace kestrin
