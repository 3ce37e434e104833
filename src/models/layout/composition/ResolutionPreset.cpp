#include "models/layout/composition/ResolutionPreset.h"

namespace kestrin {

const std::vector<ResolutionPreset>& allResolutionPresets() {
    static const std::vector<ResolutionPreset> all{
        ResolutionPreset::hd720p,         ResolutionPreset::hd1080p,         ResolutionPreset::hd4k,
        ResolutionPreset::hd720pPortrait, ResolutionPreset::hd1080pPortrait, ResolutionPreset::hd4kPortrait,
        ResolutionPreset::custom,
    };
    return all;
}

std::optional<ResolutionPreset> resolutionPresetFromRawValue(std::int64_t raw) noexcept {
    if (raw < 0 || raw > 6) return std::nullopt;
    return static_cast<ResolutionPreset>(raw);
}

QSizeF presetSize(ResolutionPreset preset) noexcept {
    switch (preset) {
    case ResolutionPreset::hd720p: return {1280, 720};
    case ResolutionPreset::hd1080p: return {1920, 1080};
    case ResolutionPreset::hd4k: return {3840, 2160};
    case ResolutionPreset::hd720pPortrait: return {720, 1280};
    case ResolutionPreset::hd1080pPortrait: return {1080, 1920};
    case ResolutionPreset::hd4kPortrait: return {2160, 3840};
    case ResolutionPreset::custom: return {1280, 720};
    }
    return {1280, 720};
}

ResolutionPreset presetMatching(QSizeF size) noexcept {
    for (auto preset : allResolutionPresets()) {
        if (preset != ResolutionPreset::custom && presetSize(preset) == size) return preset;
    }
    return ResolutionPreset::custom;
}

LocalizedStringResource title(ResolutionPreset preset) {
    switch (preset) {
    case ResolutionPreset::hd720p: return LocalizedStringResource::plain("COMMON_RESOLUTION_720P_LANDSCAPE");
    case ResolutionPreset::hd1080p: return LocalizedStringResource::plain("COMMON_RESOLUTION_1080P_LANDSCAPE");
    case ResolutionPreset::hd4k: return LocalizedStringResource::plain("COMMON_RESOLUTION_4K_LANDSCAPE");
    case ResolutionPreset::hd720pPortrait: return LocalizedStringResource::plain("COMMON_RESOLUTION_720P_PORTRAIT");
    case ResolutionPreset::hd1080pPortrait: return LocalizedStringResource::plain("COMMON_RESOLUTION_1080P_PORTRAIT");
    case ResolutionPreset::hd4kPortrait: return LocalizedStringResource::plain("COMMON_RESOLUTION_4K_PORTRAIT");
    case ResolutionPreset::custom: return LocalizedStringResource::plain("COMMON_RESOLUTION_CUSTOM");
    }
    return LocalizedStringResource::plain("COMMON_RESOLUTION_CUSTOM");
}

LegacyPresetLayout legacyLayout(ResolutionPreset preset) noexcept {
    double scale = 1;
    switch (preset) {
    case ResolutionPreset::hd1080p:
    case ResolutionPreset::hd1080pPortrait: scale = 1.5; break;
    case ResolutionPreset::hd4k:
    case ResolutionPreset::hd4kPortrait: scale = 3; break;
    default: break;
    }
    return {presetSize(preset), scale, QSizeF(320 * scale, 160 * scale)};
}

} // namespace kestrin
