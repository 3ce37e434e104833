#pragma once

#include "foundation/ResourceNames.h"

// The actions area's image assets.
namespace kestrin::Images {

// Timecode action sources.
inline constexpr ImageResource timecode{"timecode"};

} // namespace kestrin::Images
