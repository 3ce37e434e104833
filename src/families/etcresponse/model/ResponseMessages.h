#pragma once

#include "models/network/midi/MIDIMessages.h"
#include "models/network/timecode/TimecodeMessage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// What an ETC Response gateway puts on the wire: SMPTE full frames, or the
// bytes of MIDI messages (show control and quarter frames). Stored as its
// raw value.
enum class ResponseGateway : int { smpte = 1, midi = 2 };

// The line end the gateway writes after each message.
enum class ResponseTerminator { none, carriageReturn, lineFeed, carriageReturnLineFeed };

namespace ResponseGateways {
const std::vector<ResponseGateway>& allCases();
const char* labelKey(ResponseGateway gateway);
QString label(ResponseGateway gateway);
} // namespace ResponseGateways

namespace ResponseTerminators {
const std::vector<ResponseTerminator>& allCases();
// The bytes on the wire, also the stored text: "", "\r", "\n", "\r\n".
std::string_view rawText(ResponseTerminator terminator);
// None for a text that is none of the four.
std::optional<ResponseTerminator> fromRawText(std::string_view text);
const char* labelKey(ResponseTerminator terminator);
QString label(ResponseTerminator terminator);
} // namespace ResponseTerminators

// Why a datagram was not usable; each with its fixed English message.
enum class ResponseParserError {
    noTracker,
    unrecognizedData,
    incorrectTerminator,
    unableToDecodeString,
    unableToDecodeMIDI,
    unableToDecodeMIDITimecode,
    unableToDecodeSMPTE,
    unableToDecodeSMPTETimecode,
};
const char* message(ResponseParserError error);

// A quarter-frame data byte, for the tracker that assembles the position.
struct ResponseQuarterFrame {
    std::uint8_t data = 0;
    friend bool operator==(const ResponseQuarterFrame&, const ResponseQuarterFrame&) = default;
};

using ResponseDatagram =
    std::variant<MIDIShowControl, ResponseSMPTETimecodeMessage, ResponseQuarterFrame, ResponseParserError>;

// Reads one datagram: "MIDI ", hexadecimal byte tokens separated by blanks,
// then the terminator. Pure; every input gives a result (any length, any
// bytes), and the work is bounded by the datagram's length.
ResponseDatagram readResponseDatagram(std::span<const std::uint8_t> datagram, ResponseGateway format,
                                      ResponseTerminator terminator);

} // namespace kestrin
