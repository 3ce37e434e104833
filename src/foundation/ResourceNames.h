#pragma once

#include <QString>

#include <string_view>

namespace kestrin {

// Names of the colour and image assets. Code names an asset only through
// these constants, so a name is spelled once. This header holds the types and
// the application's own assets; each area reopens Colors and Images in a
// header of its own for its assets (models/network/NetworkImages.h, ...).
struct ColorResource {
    std::string_view name;
    friend constexpr bool operator==(ColorResource, ColorResource) = default;
};

struct ImageResource {
    std::string_view name;
    friend constexpr bool operator==(ImageResource, ImageResource) = default;
};

namespace Colors {
inline constexpr ColorResource accentColor{"AccentColor"};
inline constexpr ColorResource contrastAccentColor{"ContrastAccentColor"};
} // namespace Colors

namespace Images {
// About window.
inline constexpr ImageResource aboutIcon{"AboutIcon"};
inline constexpr ImageResource marloLogo{"MarloLogo"};
// Camera view while no frames arrive.
inline constexpr ImageResource kestrinCamera{"KestrinCamera"};
// Sort buttons of the settings lists.
inline constexpr ImageResource arrowUpSort{"arrow.up.sort"};
inline constexpr ImageResource arrowDownSort{"arrow.down.sort"};
} // namespace Images

} // namespace kestrin
