/*
 * Checks how 80 linear timecode bits become a frame, how a frame is found in a longer run of bits,
 * and how a frame rate is derived from successive frame numbers. Valid input comes from ltcBits();
 * rawBits() builds the out-of-range fields by hand from the same bit table that the texts are
 * checked against. A frame carries its data in bits 0 to 63 and its sync word in bits 64 to 79,
 * and most index arithmetic here follows from that split.
 */
#include "TamselTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tamsel::test {
namespace {

using Bit = BiphaseAudioDecoder::Bit;
using Meaning = LinearTimecodeFrame::Bit::Meaning;

// Bits of a frame whose fields carry raw sums the encoder would refuse.
std::vector<Bit> rawBits(int frame, int seconds, int minutes, int hours) {
    // Everything not filled below stays zero, including flags and user fields.
    std::vector<Bit> bits(80, Bit::zero);
    const auto& table = bitDefinitions();
    // Sets a field greedily from its highest bit down, which relies on weights growing with the
    // index. 45 frames becomes 20 + 10 + 8 + 4 + 2 + 1. Going upwards would fail for 60 seconds:
    // 1, 2, 4, 8, 10 and 20 would be taken first, leaving 15, too little for the 40. A remainder
    // that no bit can hold is dropped silently.
    auto fill = [&](Meaning::Case kind, int value) {
        for (int index = 79; index >= 0; --index) {
            const auto& definition = table[static_cast<std::size_t>(index)];
            if (definition.meaning.kind == kind && definition.weight <= value) {
                bits[static_cast<std::size_t>(index)] = Bit::one;
                value -= definition.weight;
            }
        }
    };
    fill(Meaning::Case::frame, frame);
    fill(Meaning::Case::seconds, seconds);
    fill(Meaning::Case::minutes, minutes);
    fill(Meaning::Case::hours, hours);
    const auto& sync = syncWord();
    // Without a valid sync word fromBits() would refuse the bits for that reason, and the field
    // checks would not be reached.
    std::copy(sync.begin(), sync.end(), bits.begin() + 64);
    return bits;
}

TEST(LinearTimecodeFrameTest, ReadsTheFramesLibltcWrites) {
    const std::pair<Timecode, bool> cases[] = {
        {{0, 0, 0, 0}, false}, {{23, 59, 59, 29}, false}, {{10, 27, 43, 17}, true}, {{1, 2, 3, 4}, false}};
    for (const auto& [time, drop] : cases) {
        SCOPED_TRACE(toString(time));
        // The bits come from libltc's encoder, so reading them back tests against an independent
        // implementation and not against this test's own idea of the layout.
        const auto frame = LinearTimecodeFrame::fromBits(ltcBits(time, drop));
        EXPECT_EQ(timecodeOf(frame), time);
        EXPECT_EQ(frame.dropFrame, drop);
        EXPECT_FALSE(frame.errorCorrected);
    }
}

TEST(LinearTimecodeFrameTest, ChecksTheFieldsInOrder) {
    // An empty `error` means that the bits must parse; `text` is then not looked at.
    struct Bounds {
        const char* name;
        std::vector<Bit> bits;
        std::optional<SMPTEError> error;
        const char* text;
    };
    auto meaning = [](Meaning::Case kind) {
        Meaning m;
        m.kind = kind;
        return m;
    };
    const Bounds cases[] = {
        {"all six frame bits give 45 and pass", rawBits(45, 0, 0, 0), std::nullopt, ""},
        {"seconds of 75", rawBits(3, 75, 0, 0), SMPTEError::valueOutOfBounds(meaning(Meaning::Case::seconds), 75),
         "Linear timecode value out of bounds for seconds: 75"},
        {"minutes of 60", rawBits(3, 10, 60, 0), SMPTEError::valueOutOfBounds(meaning(Meaning::Case::minutes), 60),
         "Linear timecode value out of bounds for minutes: 60"},
        {"seconds are checked before minutes", rawBits(0, 60, 61, 0),
         SMPTEError::valueOutOfBounds(meaning(Meaning::Case::seconds), 60),
         "Linear timecode value out of bounds for seconds: 60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            LinearTimecodeFrame::fromBits(c.bits);
            // Reached only if nothing was thrown, so a case that expects an error fails here.
            EXPECT_FALSE(c.error.has_value());
        } catch (const SMPTEError& error) {
            // Must stop the test on failure, since the next line dereferences the optional.
            ASSERT_TRUE(c.error.has_value()) << error.localizedDescription();
            EXPECT_EQ(error, *c.error);
            EXPECT_EQ(error.localizedDescription(), c.text);
        }
    }
    EXPECT_EQ(LinearTimecodeFrame::fromBits(rawBits(45, 0, 0, 0)).frame, 45);
    // Hours are not refused when too large but wrap round the day: 27 - 24 = 3.
    EXPECT_EQ(LinearTimecodeFrame::fromBits(rawBits(0, 0, 0, 27)).hours, 3);
}

TEST(LinearTimecodeFrameTest, RefusesWrongLengthsAndBrokenSyncWords) {
    try {
        // These zeros contain no sync word either, so the expected text also shows that the length
        // is checked first.
        LinearTimecodeFrame::fromBits(std::vector<Bit>(79, Bit::zero));
        ADD_FAILURE();
    } catch (const SMPTEError& error) {
        EXPECT_EQ(error.localizedDescription(), "Unexpected number of bits in frame: 79");
    }
    auto bits = ltcBits({1, 2, 3, 4});
    // Bit 70 is the seventh bit of the sync word and is normally one; clearing it breaks the word
    // and leaves the time fields intact.
    bits[70] = Bit::zero;
    try {
        LinearTimecodeFrame::fromBits(bits);
        ADD_FAILURE();
    } catch (const SMPTEError& error) {
        EXPECT_EQ(error, SMPTEError::of(SMPTEError::Case::unexpectedBitValuesInSyncWord));
        EXPECT_EQ(error.localizedDescription(), "Unexpected bit values where the linear timecode sync word should appear");
    }
}

TEST(LinearTimecodeFrameTest, NamesEveryMeaningInItsTexts) {
    const auto& table = bitDefinitions();
    // Stops here on a shorter table, because the lines below index it up to 64.
    ASSERT_EQ(table.size(), 80u);
    EXPECT_EQ(table[5].meaning.text(), "user field 1");
    EXPECT_EQ(table[10].meaning.text(), "flag dropFrame");
    EXPECT_EQ(table[11].meaning.text(), "flag colorFrame");
    // What this bit flags depends on the frame rate in the LTC standard, so its text gives the
    // bit's index and not a fixed name.
    EXPECT_EQ(table[27].meaning.text(), "flag varies(27)");
    EXPECT_EQ(table[58].meaning.text(), "flag clock");
    EXPECT_EQ(table[63].meaning.text(), "user field 8");
    EXPECT_EQ(table[64].meaning.text(), "sync word");
    EXPECT_EQ(table[9].meaning.text(), "frames");
    EXPECT_EQ(table[57].meaning.text(), "hours");
}

TEST(FindFrameTest, FindsTheFrameBeforeTheFirstSyncWordPastBit64) {
    // The frame starts at bit 37 and its sync word at 37 + 64 = 101. The end index is one past the
    // frame, 117, and leaves the 5 trailing zeros out.
    std::vector<Bit> backlog(37, Bit::one);
    const auto frame = ltcBits({12, 34, 56, 7});
    backlog.insert(backlog.end(), frame.begin(), frame.end());
    backlog.insert(backlog.end(), 5, Bit::zero);
    const auto found = findFrame(backlog);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(timecodeOf(found->frame), (Timecode{12, 34, 56, 7}));
    EXPECT_EQ(found->endIndex, 37u + 80u);

    // A sync word that starts before bit 64 is never used.
    std::vector<Bit> early(frame.begin() + 64, frame.end());
    early.insert(early.end(), 60, Bit::zero);
    // The sync word is intact but starts at 0, with no room for 64 data bits before it.
    EXPECT_FALSE(indexOfSyncWord(early).has_value());
    // 79 bits that end in a sync word hold no whole frame.
    EXPECT_FALSE(findFrame(std::span(frame).subspan(1)).has_value());
    // The data bits alone, with the whole sync word cut off.
    EXPECT_FALSE(findFrame(std::span(frame).first(64)).has_value());
    // The reversed sync word of backwards timecode is not sought.
    std::vector<Bit> reversed(frame.rbegin(), frame.rend());
    // Pads the front so that the reversed sync word starts at bit 64, where a forward one would be
    // accepted. It is therefore refused for its pattern and not for its position.
    reversed.insert(reversed.begin(), 64, Bit::zero);
    EXPECT_FALSE(indexOfSyncWord(reversed).has_value());
}

// `dropFrames`, when given, needs a flag for each frame number, as both are read with the same
// index. A default TestRate as `expected` means that no rate has been found.
struct RateCase {
    const char* name;
    std::vector<int> frameNumbers;
    std::vector<bool> dropFrames; // empty: all false
    TestRate expected;
};

TEST(FrameRateCalculatorTest, TakesTheRateFromTheFrameNumbersOnceTheyWrap) {
    // Both ends are included: sequence(0, 24) is one whole second at 25 fps.
    auto sequence = [](int from, int to) {
        std::vector<int> numbers;
        for (int i = from; i <= to; ++i) {
            numbers.push_back(i);
        }
        return numbers;
    };
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // The rate is the highest number before the wrap plus one: 23 then 0 gives 24, even if the
    // second began at 20. In the dropout case a second ending at 20 would suggest 21, but the 25
    // already found stands.
    const RateCase cases[] = {
        {"25 after the wrap", join({sequence(10, 24), sequence(0, 3)}), {}, TestRate(25, false)},
        {"frame 24 before any wrap sets nothing", sequence(0, 24), {}, TestRate()},
        {"24 from a partial first second", join({sequence(20, 23), sequence(0, 1)}), {}, TestRate(24, false)},
        {"30 drop-frame", join({sequence(25, 29), sequence(0, 2)}), std::vector<bool>(8, true), TestRate(30, true)},
        // Once the count is known, each frame brings its own drop-frame flag.
        {"the last frame's flag", join({sequence(25, 29), sequence(0, 2)}),
         {true, true, true, true, true, true, true, false}, TestRate(30, false)},
        // A misread frame number beyond any rate is ignored.
        {"a misread 40 does not spoil 25", join({sequence(0, 10), {40}, sequence(11, 24), sequence(0, 24), sequence(0, 3)}), {},
         TestRate(25, false)},
        // A second that lost its last frames changes nothing alone.
        {"a dropout at the end of a second", join({sequence(0, 24), sequence(0, 24), sequence(0, 20), sequence(0, 5)}), {},
         TestRate(25, false)},
        // A new rate is taken once two whole seconds agree.
        {"25 then 30", join({sequence(0, 24), sequence(0, 24), sequence(0, 29), sequence(0, 29), sequence(0, 1)}), {},
         TestRate(30, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new calculator for each case, as it carries what it has learnt from one update to the
        // next.
        FrameRateCalculator<TestRate> calculator;
        for (std::size_t i = 0; i < c.frameNumbers.size(); ++i) {
            calculator.update(static_cast<std::uint8_t>(c.frameNumbers[i]), c.dropFrames.empty() ? false : c.dropFrames[i]);
        }
        // Compared after the last number only, so a case says nothing about the rates reported on
        // the way.
        EXPECT_EQ(calculator.frameRate(), c.expected);
    }
}

} // namespace
} // namespace tamsel::test
