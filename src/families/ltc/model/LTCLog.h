#pragma once

#include "foundation/Log.h"

#include <string_view>

// The linear-timecode family's log category ("[LTC] ").
namespace kestrin::Log {

void ltcInfo(std::string_view message);
void ltcError(std::string_view message);

} // namespace kestrin::Log
