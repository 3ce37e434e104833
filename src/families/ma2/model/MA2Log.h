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

// Once per handler: a sender named more executors than are kept.
void ma2ExecutorTableFull(std::size_t maximum);

} // namespace kestrin::Log
