#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The output format a composition is made for; stored as its raw value.
enum class ResolutionPreset : int {
    custom = 0,
    hd720p = 1,
    hd1080p = 2,
    hd4k = 3,
    hd720pPortrait = 4,
    hd1080pPortrait = 5,
    hd4kPortrait = 6,
};

// hd720p ... hd4kPortrait, then custom.
const std::vector<ResolutionPreset>& allResolutionPresets();
std::optional<ResolutionPreset> resolutionPresetFromRawValue(std::int64_t raw) noexcept;
// The preset's size; custom gives 1280 x 720, the size of a custom composition
// made from the preset alone.
QSizeF presetSize(ResolutionPreset preset) noexcept;
// The preset whose size is exactly this one, else custom.
ResolutionPreset presetMatching(QSizeF size) noexcept;
LocalizedStringResource title(ResolutionPreset preset);

// The layout of the oldest overlay form at a preset: the frame it was laid out
// on, the scale of its text and the box every widget had.
struct LegacyPresetLayout {
    QSizeF frame;
    double scale;
    QSizeF box;
};
LegacyPresetLayout legacyLayout(ResolutionPreset preset) noexcept;

} // namespace kestrin
