#pragma once

#include "models/network/NetworkLog.h"

#include <cstdint>
#include <string_view>

// The ETC Response family's fixed log messages, in its category.
namespace kestrin::Log {

void etcResponseError(std::string_view message);

// "Failed to parse ETC Response message with error: <text>"
void etcResponseParseFailed(std::string_view text);
// A summary of the refusals not logged in full since the last line, naming
// the sender they were held back for.
void etcResponseParseFailedRepeated(std::uint64_t count, std::string_view text, std::string_view sender);

} // namespace kestrin::Log
