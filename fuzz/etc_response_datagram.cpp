// Any bytes as one datagram from an ETC Response gateway, read in both
// gateway formats with every line end: the reader gives a message or an
// error, never reads past the datagram, takes nothing without the "MIDI "
// prefix, and only gives what its format can carry.
#include "families/etcresponse/model/ResponseMessages.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <variant>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> datagram(data, size);
    const bool prefixed = size >= 5 && std::memcmp(data, "MIDI ", 5) == 0;
    for (const auto format : ResponseGateways::allCases()) {
        for (const auto terminator : ResponseTerminators::allCases()) {
            const auto result = readResponseDatagram(datagram, format, terminator);
            if (const auto* error = std::get_if<ResponseParserError>(&result)) {
                if (!prefixed && *error != ResponseParserError::unrecognizedData) std::abort();
                if (std::strlen(message(*error)) == 0) std::abort();
                continue;
            }
            if (!prefixed) std::abort();
            if (const auto* smpte = std::get_if<ResponseSMPTETimecodeMessage>(&result)) {
                if (format != ResponseGateway::smpte || smpte->h > 0x1F || !std::isfinite(smpte->fractions))
                    std::abort();
            } else if (const auto* msc = std::get_if<MIDIShowControl>(&result)) {
                // FF is the no-filter id a gateway may name; 80 to FE are none.
                if (format != ResponseGateway::midi || (msc->deviceId > 0x7F && msc->deviceId != 0xFF)) std::abort();
                // A gateway's message always carries data after its command.
                if (!msc->data || msc->data->size() > midi::maximumSysExSize) std::abort();
            } else if (format != ResponseGateway::midi) {
                std::abort(); // a quarter frame is MIDI only
            }
        }
    }
    return 0;
}
