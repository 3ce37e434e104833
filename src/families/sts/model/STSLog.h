#pragma once

#include "foundation/Log.h"

#include <string_view>

// The STS family's fixed log messages ("[STS] ").
namespace kestrin::Log {

void stsError(std::string_view message);

void stsParseFailed(std::string_view error);

} // namespace kestrin::Log
