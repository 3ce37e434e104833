#pragma once

#include "foundation/ResourceNames.h"

// The network area's image assets: one per connection kind, and QLab's.
namespace kestrin::Images {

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

} // namespace kestrin::Images
