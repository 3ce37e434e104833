// The gateway datagram reader over cases written from the wire format: the
// prefix, each line end, the SMPTE full-frame pattern with its rate code,
// show control and quarter frames over the MIDI gateway, and hostile input
// (bad UTF-8, no hex, oversize bodies) that must give the right error.
#include "families/etcresponse/model/ResponseMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace kestrin {
namespace {

using G = ResponseGateway;
using T = ResponseTerminator;
using E = ResponseParserError;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

ResponseDatagram read(const std::string& text, G format, T terminator) {
    const auto b = bytes(text);
    return readResponseDatagram(b, format, terminator);
}

struct ErrorCase {
    const char* name;
    std::string datagram;
    G format;
    T terminator;
    E error;
};

TEST(ResponseMessages, UnusableDatagramsGiveTheirError) {
    const std::string longBody(65000, 'a');
    const std::vector<ErrorCase> cases{
        {"three bytes", "MID", G::smpte, T::none, E::unrecognizedData},
        {"empty", "", G::midi, T::none, E::unrecognizedData},
        {"lower-case prefix", "midi f0 7f 7f 1 1 61 2 3 4 f7\r", G::smpte, T::carriageReturn, E::unrecognizedData},
        {"prefix without blank", "MIDIf0 7f 7f 1 1 61 2 3 4 f7\r", G::smpte, T::carriageReturn, E::unrecognizedData},
        {"CR where LF is expected", "MIDI f0 7f 7f 1 1 61 2 3 4 f7\r", G::smpte, T::lineFeed, E::incorrectTerminator},
        {"LF alone where CR LF is expected", "MIDI f0 7f 7f 1 1 61 2 3 4 f7\n", G::smpte,
         T::carriageReturnLineFeed, E::incorrectTerminator},
        {"no terminator at all", "MIDI f0 7f 1 2 1 1 31 f7", G::midi, T::carriageReturn, E::incorrectTerminator},
        {"prefix alone with a terminator expected", "MIDI ", G::midi, T::carriageReturnLineFeed,
         E::incorrectTerminator},
        {"bad UTF-8", "MIDI f0 \xff\xfe 7f\r", G::midi, T::carriageReturn, E::unableToDecodeString},
        {"cut UTF-8 sequence", "MIDI f1 3a \xe2\x82", G::midi, T::none, E::unableToDecodeString},
        {"sub-IDs with leading zeros", "MIDI f0 7f 7f 01 01 1 2 3 4 f7\r", G::smpte, T::carriageReturn,
         E::unableToDecodeSMPTE},
        {"three-digit token", "MIDI f0 7f 7f 1 1 612 2 3 4 f7\r", G::smpte, T::carriageReturn,
         E::unableToDecodeSMPTE},
        {"line break after f7", "MIDI f0 7f 7f 1 1 61 2 3 4 f7\n\r", G::smpte, T::carriageReturn,
         E::unableToDecodeSMPTE},
        {"SMPTE body too short", "MIDI f0 7f 7f 1 1 61 2 3 f7\r", G::smpte, T::carriageReturn,
         E::unableToDecodeSMPTE},
        {"MSC over the SMPTE gateway", "MIDI f0 7f 1 2 1 1 31 f7\r", G::smpte, T::carriageReturn,
         E::unableToDecodeSMPTE},
        {"no hex token", "MIDI xyz ! ?", G::midi, T::none, E::unableToDecodeMIDI},
        {"empty body", "MIDI ", G::midi, T::none, E::unableToDecodeMIDI},
        {"quarter frame with a third token", "MIDI f1 3a 00", G::midi, T::none, E::unableToDecodeMIDI},
        {"full frame over the MIDI gateway", "MIDI f0 7f 7f 1 1 61 2 3 4 f7", G::midi, T::none,
         E::unableToDecodeMIDI},
        {"MSC without its closing byte", "MIDI f0 7f 1 2 1 1 31", G::midi, T::none, E::unableToDecodeMIDI},
        {"MSC without data", "MIDI f0 7f 1 2 1 1 f7", G::midi, T::none, E::unableToDecodeMIDI},
        {"64 KB of hex", "MIDI f0 7f 1 2 1 1 " + longBody + " f7", G::midi, T::none, E::unableToDecodeMIDI},
        {"64 KB of text", "MIDI " + std::string(65000, 'z'), G::smpte, T::none, E::unableToDecodeSMPTE},
    };
    for (const auto& c : cases) {
        const auto result = read(c.datagram, c.format, c.terminator);
        ASSERT_TRUE(std::holds_alternative<E>(result)) << c.name;
        EXPECT_EQ(std::get<E>(result), c.error) << c.name;
    }
}

struct SMPTECase {
    const char* name;
    std::string datagram;
    T terminator;
    std::uint8_t h, m, s, f;
    TimecodeFrameRate rate;
    double fractions;
};

TEST(ResponseMessages, SMPTEFullFramesGiveTheirPositionAndRate) {
    const std::vector<SMPTECase> cases{
        {"30 fps, CR", "MIDI f0 7f 7f 1 1 61 2 3 4 f7\r", T::carriageReturn, 1, 2, 3, 4, TimecodeFrameRate::nd30,
         4.0 / 30},
        {"24 fps, upper case, no terminator", "MIDI F0 7F 7F 1 1 17 3B 3B 17 F7", T::none, 23, 59, 59, 23,
         TimecodeFrameRate::fps24, 23.0 / 24},
        {"25 fps, CR LF", "MIDI f0 7f 7f 1 1 2a 0 0 c f7\r\n", T::carriageReturnLineFeed, 10, 0, 0, 12,
         TimecodeFrameRate::fps25, 12.0 / 25},
        {"drop frame, text after f7 on the line", "MIDI f0 7f 7f 1 1 40 1 1 1 f7 tail\n", T::lineFeed, 0, 1, 1, 1,
         TimecodeFrameRate::df30, 1 / 29.97},
        {"rate code above 3 is invalid", "MIDI f0 7f 7f 1 1 81 2 3 4 f7", T::none, 1, 2, 3, 4,
         TimecodeFrameRate::invalid, 4.0},
        // Minutes, seconds and frames are taken whole, as the gateway wrote them.
        {"values beyond their range are kept", "MIDI f0 7f 7f 1 1 1 ff 80 7f f7", T::none, 1, 255, 128, 127,
         TimecodeFrameRate::fps24, 127.0 / 24},
    };
    for (const auto& c : cases) {
        const auto result = read(c.datagram, G::smpte, c.terminator);
        ASSERT_TRUE(std::holds_alternative<ResponseSMPTETimecodeMessage>(result)) << c.name;
        const auto& t = std::get<ResponseSMPTETimecodeMessage>(result);
        EXPECT_EQ(t.h, c.h) << c.name;
        EXPECT_EQ(t.m, c.m) << c.name;
        EXPECT_EQ(t.s, c.s) << c.name;
        EXPECT_EQ(t.f, c.f) << c.name;
        EXPECT_EQ(t.frameRate, c.rate) << c.name;
        EXPECT_DOUBLE_EQ(t.fractions, c.fractions) << c.name;
        EXPECT_FALSE(t.sf) << c.name;
        EXPECT_FALSE(t.errorCorrected) << c.name;
    }
}

TEST(ResponseMessages, TheMIDIGatewayGivesShowControlAndQuarterFrames) {
    const auto go = read("MIDI f0 7f 1 2 1 1 31 f7\r\n", G::midi, T::carriageReturnLineFeed);
    ASSERT_TRUE(std::holds_alternative<MIDIShowControl>(go));
    const auto& message = std::get<MIDIShowControl>(go);
    EXPECT_EQ(message.deviceId, 1);
    EXPECT_EQ(message.commandFormat, 0x01);
    EXPECT_EQ(message.command, MSCCommand::go);
    EXPECT_EQ(message.data, (std::vector<std::uint8_t>{0x31}));

    const auto quarter = read("MIDI f1 3a", G::midi, T::none);
    ASSERT_TRUE(std::holds_alternative<ResponseQuarterFrame>(quarter));
    EXPECT_EQ(std::get<ResponseQuarterFrame>(quarter).data, 0x3A);
    const auto upper = read("MIDI F1 A\r", G::midi, T::carriageReturn);
    ASSERT_TRUE(std::holds_alternative<ResponseQuarterFrame>(upper));
    EXPECT_EQ(std::get<ResponseQuarterFrame>(upper).data, 0x0A);
}

TEST(ResponseMessages, TerminatorsRoundTripTheirStoredText) {
    for (const auto t : ResponseTerminators::allCases())
        EXPECT_EQ(ResponseTerminators::fromRawText(ResponseTerminators::rawText(t)), t);
    EXPECT_EQ(ResponseTerminators::rawText(T::carriageReturnLineFeed), "\r\n");
    EXPECT_FALSE(ResponseTerminators::fromRawText("\n\r"));
    EXPECT_FALSE(ResponseTerminators::fromRawText(" "));
}

} // namespace
} // namespace kestrin
