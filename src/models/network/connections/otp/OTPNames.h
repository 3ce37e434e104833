#pragma once

#include <cstddef>

namespace kestrin {

// The component name field of an OTP packet holds 32 bytes.
inline constexpr std::size_t otpMaxComponentNameBytes = 32;

} // namespace kestrin
