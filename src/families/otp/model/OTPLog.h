#pragma once

#include "foundation/Log.h"

#include <string_view>

// The OTP family's fixed log messages ("[OTP] ").
namespace kestrin::Log {

void otpError(std::string_view message);

void otpParseFailed(std::string_view error);

} // namespace kestrin::Log
