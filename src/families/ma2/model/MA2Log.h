#pragma once

#include "models/network/NetworkLog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The grandMA2 family's fixed log messages, in its category.
namespace kestrin::Log {

void ma2Error(std::string_view message);
// The texts the MIDI inputs share, in this category.
void ma2InputConnectionAddFailed(std::string_view error);
void ma2InputAddFailed(std::string_view error);

// "Refused a grandMA2 message: <text> (from <sender>)"
void ma2MessageRefused(std::string_view text, std::string_view sender);
// A summary of the refusals not logged in full since the last line.
void ma2MessageRefusedRepeated(std::uint64_t count, std::string_view text, std::string_view sender);
// Once per handler: a sender named more executors than are kept.
void ma2ExecutorTableFull(std::size_t maximum);

} // namespace kestrin::Log
