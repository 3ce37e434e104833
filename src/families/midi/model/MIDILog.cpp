// The MIDI family's fixed log messages.
#include "families/midi/model/MIDILog.h"

#include "foundation/LogText.h"
#include "models/network/NetworkLog.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

// Defines midiError, whose address the two input messages hand to helpers that take the logging
// function as an argument. The start failure formats its own sentence and runs the error text
// through e first.
KESTRIN_LOG_CATEGORY(midiError, logger, error, "[MIDI] ")

void Log::midiInputConnectionAddFailed(std::string_view error) { inputConnectionAddFailed(error, &Log::midiError); }
void Log::midiInputAddFailed(std::string_view error) { inputAddFailed(error, &Log::midiError); }
void Log::midiServiceStartFailed(std::string_view error) {
    midiError(fmt::format("Unable to start MIDI service with: {}", e(error)));
}

} // namespace kestrin
