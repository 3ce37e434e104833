// The MIDI readers: what they take from raw bytes, what they refuse, and that
// every refusal of a message that is cut short or too long is counted.
#include "models/network/midi/MIDIMessages.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A snapshot of the decoder's two drop counters. They keep counting from one case to the next, so
// the tests compare the difference between two snapshots, never the totals.
struct DropCounts {
    std::uint64_t truncated, oversized;
    static DropCounts now() { return {midiDecodeDrops().truncated.load(), midiDecodeDrops().oversized.load()}; }
};

TEST(MIDIShowControlReader, TakesWellFormedMessagesAndCountsCutOrLongOnes) {
    Bytes longGo{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01};
    // One byte over the limit, padded with digits and then closed with F7. Header and ending are
    // well formed, so length is the one reason to refuse it.
    longGo.resize(midi::maximumSysExSize + 1, '1');
    longGo.back() = 0xF7;
    struct Case {
        const char* what;
        Bytes bytes;
        // No command means the reader must refuse the bytes.
        std::optional<MSCCommand> command;
        std::optional<Bytes> data;
        // How far each counter must rise. The default 0 matters: a message refused for its
        // content, such as an unknown command, or for being of another kind, must not be counted.
        int truncated = 0, oversized = 0;
    };
    // The bytes run F0 7F, device, 02, format, command, data, F7. In the first case that gives
    // device 05, format 10, command 01 and the data "1.5".
    const Case cases[] = {
        {"go with cue", {0xF0, 0x7F, 0x05, 0x02, 0x10, 0x01, '1', '.', '5', 0xF7}, MSCCommand::go, Bytes{'1', '.', '5'}},
        {"bare go, all-call", {0xF0, 0x7F, 0x7F, 0x02, 0x7F, 0x01, 0xF7}, MSCCommand::go, std::nullopt},
        {"device above all-call", {0xF0, 0x7F, 0x80, 0x02, 0x01, 0x01, 0xF7}, std::nullopt, std::nullopt},
        {"unknown command", {0xF0, 0x7F, 0x01, 0x02, 0x01, 0x0C, 0xF7}, std::nullopt, std::nullopt},
        {"no closing byte", {0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, '1'}, std::nullopt, std::nullopt, 1, 0},
        {"cut after the format", {0xF0, 0x7F, 0x01, 0x02, 0x01}, std::nullopt, std::nullopt, 1, 0},
        {"cut after the sub-id", {0xF0, 0x7F, 0x01, 0x02}, std::nullopt, std::nullopt, 1, 0},
        {"longer than any show control", longGo, std::nullopt, std::nullopt, 0, 1},
        {"timecode, not show control", {0xF0, 0x7F, 0x01, 0x01, 0x01, 0x20, 0, 0, 0, 0xF7}, std::nullopt, std::nullopt},
        {"note on", {0x90, 0x40, 0x7F}, std::nullopt, std::nullopt},
        {"empty", {}, std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto before = DropCounts::now();
        const auto message = midi::readShowControl(test.bytes);
        const auto after = DropCounts::now();
        EXPECT_EQ(after.truncated - before.truncated, std::uint64_t(test.truncated));
        EXPECT_EQ(after.oversized - before.oversized, std::uint64_t(test.oversized));
        // Fatal, because the lines below dereference the message when a command is expected.
        ASSERT_EQ(message.has_value(), test.command.has_value());
        if (!message) continue;
        EXPECT_EQ(message->command, *test.command);
        // A bare command has to give nullopt here, not an empty vector.
        EXPECT_EQ(message->data, test.data);
        EXPECT_EQ(message->deviceId, test.bytes[2]);
        EXPECT_EQ(message->commandFormat, test.bytes[4]);
    }
}

// A MIDI input may deliver a bare command; a message carried whole in a
// datagram has at least one byte after it.
TEST(MIDIShowControlReader, AMessageCarriedInAPacketNeedsDataAfterItsCommand) {
    const Bytes bare{0xF0, 0x7F, 0x7F, 0x02, 0x7F, 0x01, 0xF7};
    const Bytes withCue{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, '4', 0xF7};
    const Bytes highDevice{0xF0, 0x7F, 0x80, 0x02, 0x01, 0x01, '4', 0xF7};
    EXPECT_TRUE(midi::readShowControl(bare));
    // Taken after the MIDI reader has accepted the bare message, so the difference belongs to the
    // packet reader alone.
    const auto before = DropCounts::now();
    EXPECT_FALSE(midi::readShowControlData(bare));
    EXPECT_EQ(DropCounts::now().truncated - before.truncated, 1u) << "counted as cut short";
    ASSERT_TRUE(midi::readShowControlData(withCue));
    // Where there is data, both readers must give an equal message.
    EXPECT_EQ(*midi::readShowControlData(withCue), *midi::readShowControl(withCue));
    EXPECT_EQ(midi::readShowControlData(withCue)->data, Bytes{'4'});
    // Device 80 stays refused in a packet too; accepting FF there does not open the range between.
    EXPECT_FALSE(midi::readShowControlData(highDevice));
    // In a packet, FF is the no-filter id; a MIDI input names no such device.
    const Bytes toAll{0xF0, 0x7F, 0xFF, 0x02, 0x01, 0x01, '4', 0xF7};
    ASSERT_TRUE(midi::readShowControlData(toAll));
    EXPECT_EQ(midi::readShowControlData(toAll)->deviceId, 0xFF);
    EXPECT_FALSE(midi::readShowControl(toAll));
}

// Every format code of the tables reads, FF included; the no-command byte FE
// only where a packet carries it; FF is no received command.
TEST(MIDIShowControlReader, TheTablesCodesReadAndNoMessageCommandsEveryCommand) {
    struct Case {
        const char* what;
        std::uint8_t format, command;
        bool fromMIDI, fromPacket;
    };
    const Case cases[] = {
        {"format FF", 0xFF, 0x01, true, true},
        {"command FE", 0x01, 0xFE, false, true},
        {"command FF", 0x01, 0xFF, false, false},
        {"format 07", 0x07, 0x01, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Carries one data byte because the packet reader refuses a bare command; without it the
        // cases would fail for that reason and not for their codes.
        const Bytes message{0xF0, 0x7F, 0x01, 0x02, c.format, c.command, '4', 0xF7};
        EXPECT_EQ(midi::readShowControl(message).has_value(), c.fromMIDI);
        const auto read = midi::readShowControlData(message);
        ASSERT_EQ(read.has_value(), c.fromPacket);
        if (!read) continue;
        EXPECT_EQ(read->commandFormat, c.format);
        // Converts the command back to its byte, so FE must survive the way through the enum.
        EXPECT_EQ(mscCommandRaw(read->command), c.command);
    }
}

TEST(MIDIShowControlReader, CueNumbersAreDigitsAndPointsOnly) {
    struct Case {
        Bytes data;
        bool accepted;
        // Separate from `accepted`: a message can be accepted and still have no cue.
        std::optional<QString> cue;
    };
    // A zero byte ends the cue field, so 31 32 2E 35 00 33 gives "12.5" and the last digit stays
    // out. A zero at the start means an empty field, which is accepted without a cue. A letter or
    // FF inside the field refuses the message.
    const Case cases[] = {
        {{'1', '2', '.', '5', 0x00, '3'}, true, QString("12.5")},
        {{0x00, '3'}, true, std::nullopt},
        {{'1', 'A'}, false, std::nullopt},
        {{'1', 0xFF}, false, std::nullopt},
    };
    for (const auto& test : cases) {
        MIDIShowControl message;
        message.command = MSCCommand::go;
        message.data = test.data;
        std::optional<QString> cue;
        EXPECT_EQ(midi::readCueNumber(message, cue), test.accepted);
        EXPECT_EQ(cue, test.cue);
    }
    // A command without a cue field keeps its data out of the cue.
    MIDIShowControl allOff{0x01, 0x01, MSCCommand::allOff, Bytes{'x'}};
    // Filled beforehand to show that the reader clears the result instead of leaving the old value
    // in it.
    std::optional<QString> cue = QString("stale");
    EXPECT_TRUE(midi::readCueNumber(allOff, cue));
    EXPECT_EQ(cue, std::nullopt);
}

TEST(MIDITimecodeReaders, FullFramesAndQuarterFrames) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<MIDITimecode> timecode;
        int truncated = 0, oversized = 0;
    };
    MIDITimecode oneOTwo;
    oneOTwo.deviceId = 0x7F;
    oneOTwo.h = 1, oneOTwo.m = 2, oneOTwo.s = 3, oneOTwo.f = 4, oneOTwo.frameRate = TimecodeFrameRate::nd30;
    MIDITimecode at25 = oneOTwo;
    at25.frameRate = TimecodeFrameRate::fps25;
    // The sixth byte packs rate and hours: 0x61 is rate 3 (30 non-drop) in bits 5 and 6 with hour
    // 1 below, 0x21 is rate 1 (25) with the same hour. Minutes, seconds and frames follow. The
    // third case ends in F7 but lacks a byte, and still counts as truncated.
    const Case cases[] = {
        {"30 non-drop", {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0x02, 0x03, 0x04, 0xF7}, oneOTwo},
        {"25", {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 0x02, 0x03, 0x04, 0xF7}, at25},
        {"cut before the frames", {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0x02, 0x03, 0xF7}, std::nullopt, 1, 0},
        {"no closing byte", {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 0x02, 0x03, 0x04}, std::nullopt, 1, 0},
        {"user bits, not a full frame", {0xF0, 0x7F, 0x7F, 0x01, 0x02, 0, 0, 0, 0, 0xF7}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto before = DropCounts::now();
        const auto timecode = midi::readFullFrame(test.bytes);
        const auto after = DropCounts::now();
        EXPECT_EQ(after.truncated - before.truncated, std::uint64_t(test.truncated));
        EXPECT_EQ(after.oversized - before.oversized, std::uint64_t(test.oversized));
        ASSERT_EQ(timecode.has_value(), test.timecode.has_value());
        if (!timecode) continue;
        EXPECT_EQ(*timecode, *test.timecode);
        EXPECT_EQ(timecode->frameRate, test.timecode->frameRate);
        // Equality leaves the fractions out, so they are checked on their own: frame 4 is 4 / 30 ≈
        // 0.133 s or 4 / 25 = 0.16 s.
        EXPECT_DOUBLE_EQ(timecode->fractions, 4 / framesPerSecond(test.timecode->frameRate));
    }

    const auto before = DropCounts::now();
    EXPECT_EQ(midi::readQuarterFrame(Bytes{0xF1, 0x23}), std::optional<std::uint8_t>(0x23));
    EXPECT_EQ(midi::readQuarterFrame(Bytes{0xF1}), std::nullopt);
    EXPECT_EQ(midi::readQuarterFrame(Bytes{0xF1, 0x23, 0x00}), std::nullopt);
    // One byte long like the F1 case above, but not a quarter frame, so it is refused without
    // being counted. That leaves one truncated (F1 alone) and one oversized (three bytes).
    EXPECT_EQ(midi::readQuarterFrame(Bytes{0xF8}), std::nullopt);
    const auto after = DropCounts::now();
    EXPECT_EQ(after.truncated - before.truncated, 1u);
    EXPECT_EQ(after.oversized - before.oversized, 1u);
}

TEST(TimecodeFrameRate, RawValuesAndDivisors) {
    EXPECT_EQ(timecodeFrameRateFromRaw(4), std::nullopt);
    EXPECT_EQ(timecodeFrameRateFromRaw(-2), std::nullopt);
    // -1 is a known raw value meaning invalid, unlike -2 and 4, which give no rate at all.
    EXPECT_EQ(timecodeFrameRateFromRaw(-1), TimecodeFrameRate::invalid);
    EXPECT_DOUBLE_EQ(framesPerSecond(TimecodeFrameRate::df30), 29.97);
    // A divisor of 1 keeps a division by the rate defined even when the rate is invalid.
    EXPECT_DOUBLE_EQ(framesPerSecond(TimecodeFrameRate::invalid), 1.0);
    // Equality ignores device, subframes and fractions, not the rate.
    MIDITimecode a, b;
    a.frameRate = b.frameRate = TimecodeFrameRate::fps25;
    // Sets the three ignored fields apart, so the equality below holds in spite of them.
    b.deviceId = 3, b.sf = 50, b.fractions = 0.5;
    EXPECT_EQ(a, b);
    b.frameRate = TimecodeFrameRate::fps24;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace kestrin
