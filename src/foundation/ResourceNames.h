#pragma once

#include <QString>

#include <string_view>

namespace kestrin {

// Names of the colour and image assets. Code names an asset only through
// these constants, so a name is spelled once.
struct ColorResource {
    std::string_view name;
    QString qName() const { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
    friend constexpr bool operator==(ColorResource, ColorResource) = default;
};

struct ImageResource {
    std::string_view name;
    QString qName() const { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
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
// QLab continue mode of a cue that does not continue.
inline constexpr ImageResource qLabNoContinue{"QLab/NoContinue"};
// Connection kinds.
inline constexpr ImageResource absolute{"absolute"};
inline constexpr ImageResource cuelight{"cuelight"};
inline constexpr ImageResource digico{"digico"};
inline constexpr ImageResource disguise{"disguise"};
inline constexpr ImageResource emtech{"emtech"};
inline constexpr ImageResource eos{"eos"};
inline constexpr ImageResource etcResponse{"etc-response"};
inline constexpr ImageResource hudson{"hudson"};
inline constexpr ImageResource ltc{"ltc"};
inline constexpr ImageResource ma2{"ma2"};
inline constexpr ImageResource ma3{"ma3"};
inline constexpr ImageResource midi{"midi"};
inline constexpr ImageResource osc{"osc"};
inline constexpr ImageResource otp4{"otp-4"};
inline constexpr ImageResource prg{"prg"};
inline constexpr ImageResource psn{"psn"};
inline constexpr ImageResource qlab{"qlab"};
inline constexpr ImageResource sacn{"sacn"};
inline constexpr ImageResource showmotion{"showmotion"};
inline constexpr ImageResource sts{"sts"};
// Timecode action sources.
inline constexpr ImageResource timecode{"timecode"};
// Sort buttons of the settings lists.
inline constexpr ImageResource arrowUpSort{"arrow.up.sort"};
inline constexpr ImageResource arrowDownSort{"arrow.down.sort"};
// NDI sources.
inline constexpr ImageResource ndi{"ndi"};
inline constexpr ImageResource ndiSymbol{"ndiSymbol"};
} // namespace Images

} // namespace kestrin
