// Reading a capture contract's answer in a test.
#pragma once

#include "models/capture/RecordingFrameworkModel.h"

#include <optional>
#include <variant>

namespace kestrin::test {

// The error of a contract answer; none for a success.
template <typename Value, typename Error>
std::optional<Error> errorOf(const CaptureResult<Value, Error>& result) {
    if (const auto* error = std::get_if<Error>(&result)) return *error;
    return std::nullopt;
}

} // namespace kestrin::test
