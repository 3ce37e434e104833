/*
 * Checks the timecode message types as plain values: the texts they produce, what their equality
 * takes into account, and the conversion from a MIDI timecode. Each test builds its messages
 * directly, so no network or clock is involved.
 */
#include "models/network/timecode/TimecodeMessage.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(TimecodeMessage, TextsPadToTwoDigitsAndDropLeadingZerosOfTheFraction) {
    struct Case {
        std::uint8_t value;
        const char* padded;
    };
    // 123 shows that two digits are a minimum width and that longer values aren't cut.
    for (const auto& c : {Case{7, "07"}, Case{10, "10"}, Case{123, "123"}, Case{0, "00"}}) {
        TimecodeMessage t;
        t.h = t.m = t.s = t.f = c.value;
        EXPECT_EQ(t.hoursText(), c.padded);
        EXPECT_EQ(t.minutesText(), c.padded);
        EXPECT_EQ(t.secondsText(), c.padded);
        EXPECT_EQ(t.framesText(), c.padded);
    }
    struct Fraction {
        double fractions;
        const char* text;
    };
    // Rounding to two decimals comes before the leading zero is dropped: 0.5 gives "0.50" and then
    // ".50", while 0.999 rounds to "1.00" and keeps its 1.
    for (const auto& c : {Fraction{0, ".00"}, Fraction{0.5, ".50"}, Fraction{0.999, "1.00"}, Fraction{1.25, "1.25"},
                          Fraction{10.5, "10.50"}, Fraction{12, "12.00"}}) {
        TimecodeMessage t;
        t.fractions = c.fractions;
        EXPECT_EQ(t.fractionsDecimalText(), c.text) << c.fractions;
        EXPECT_EQ(t.fractionsText(), QStringLiteral("(") + c.text + "s)");
    }
}

TEST(TimecodeMessage, SMPTEEqualityIgnoresWhatARepeatMayChangeAndLinearComparesEveryMember) {
    ResponseSMPTETimecodeMessage a{{1, 2, 3, 4, std::nullopt, TimecodeFrameRate::fps25, 0.16, false}};
    auto b = a;
    b.sf = 50;
    b.fractions = 0.18;
    b.errorCorrected = true;
    EXPECT_EQ(a, b);
    // The frame rate does count, unlike the three members changed before it.
    b.frameRate = TimecodeFrameRate::nd30;
    EXPECT_NE(a, b);

    LinearTimecodeMessage l{{1, 2, 3, 4, std::nullopt, TimecodeFrameRate::fps25, 0.16, false}};
    auto k = l;
    EXPECT_EQ(l, k);
    k.errorCorrected = true;
    EXPECT_NE(l, k);
    // Starts again from an equal copy, so that the fractions alone cause the next difference.
    k = l;
    k.fractions = 0.2;
    EXPECT_NE(l, k);
}

// Hours, minutes, seconds and frames all differ, so two swapped members would change the joined
// text "10203012".
TEST(TimecodeMessage, AMIDITimecodeKeepsItsPosition) {
    MIDITimecode midi;
    midi.h = 10;
    midi.m = 20;
    midi.s = 30;
    midi.f = 12;
    midi.sf = 40;
    midi.frameRate = TimecodeFrameRate::df30;
    midi.fractions = 0.4;
    const auto t = timecodeMessage(midi);
    EXPECT_EQ(t.hoursText() + t.minutesText() + t.secondsText() + t.framesText(), "10203012");
    EXPECT_EQ(t.sf, std::optional<std::uint8_t>(40));
    EXPECT_EQ(t.frameRate, TimecodeFrameRate::df30);
    EXPECT_DOUBLE_EQ(t.fractions, 0.4);
}

} // namespace
} // namespace kestrin
