#pragma once

#include "foundation/ResourceNames.h"

// The capture area's image assets.
namespace kestrin::Images {

// NDI sources.
inline constexpr ImageResource ndi{"ndi"};
inline constexpr ImageResource ndiSymbol{"ndiSymbol"};

} // namespace kestrin::Images
