// Any bytes as one received MIDI message: the show-control reader either
// refuses them or gives a message whose fields come from inside the input.
#include "models/network/midi/MIDIMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto message = kestrin::midi::readShowControl(bytes);
    const auto carried = kestrin::midi::readShowControlData(bytes);
    // The carried form is the event form with data, and nothing else; only
    // a packet names the no-filter device FF and the no-command byte FE.
    if (carried && !carried->data) std::abort();
    if (carried && size >= 3 && bytes[2] == 0xFF) {
        if (message || carried->deviceId != 0xFF) std::abort();
    } else if (carried && size >= 6 && bytes[5] == 0xFE) {
        if (message || carried->command != kestrin::MSCCommand::none) std::abort();
    } else if (carried && (!message || !(*carried == *message))) {
        std::abort();
    }
    if (!message) return 0;
    if (size < 7 || size > kestrin::midi::maximumSysExSize || bytes.back() != 0xF7) std::abort();
    if (message->deviceId != bytes[2] || message->commandFormat != bytes[4]) std::abort();
    if (message->data && message->data->size() != size - 7) std::abort();
    if (!message->data && size != 7) std::abort();
    std::optional<QString> cue;
    if (kestrin::midi::readCueNumber(*message, cue) && cue) {
        for (const QChar c : *cue)
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) std::abort();
    }
    return 0;
}
