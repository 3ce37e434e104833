// The MIDI Show Control codes and texts: device ids, command formats and
// their table, the command pickers, MSC times and the printed data.
#include "foundation/LocalizedStringResource.h"
#include "foundation/LocalizedStrings.h"
#include "models/network/midi/MIDIMessages.h"
#include "models/network/midi/MSCCommandFormat.h"
#include "models/network/midi/MSCDeviceID.h"
#include "models/network/midi/MSCShowControlText.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MSCDeviceIDs, RawValuesFilterListAndTexts) {
    EXPECT_TRUE(MSCDeviceID::fromRaw(0));
    EXPECT_TRUE(MSCDeviceID::fromRaw(126));
    EXPECT_TRUE(MSCDeviceID::fromRaw(127)->isAllCall());
    EXPECT_TRUE(MSCDeviceID::fromRaw(255)->isAll());
    for (const int raw : {128, 200, 254, -1, 256}) EXPECT_FALSE(MSCDeviceID::fromRaw(raw)) << raw;

    const auto& cases = MSCDeviceID::allCases();
    ASSERT_EQ(cases.size(), 128u);
    EXPECT_TRUE(cases.front().isAll());
    EXPECT_EQ(cases[1], MSCDeviceID::device(0));
    EXPECT_EQ(cases.back(), MSCDeviceID::device(126));
    EXPECT_EQ(std::count(cases.begin(), cases.end(), MSCDeviceID::allCall()), 0);

    EXPECT_EQ(MSCDeviceID::device(111).label(), QStringLiteral("111"));
    // Device 112 is the standard's group 1.
    EXPECT_EQ(MSCDeviceID::device(112).label(), QStringLiteral("Group 1 (112)"));
    EXPECT_EQ(MSCDeviceID::device(126).label(), QStringLiteral("Group 15 (126)"));
    EXPECT_EQ(MSCDeviceID::all().label(), localized("COMMON_MSC_NO_FILTER"));
    EXPECT_EQ(MSCDeviceID::allCall().label(), localized("COMMON_MSC_DEVICE_ID_ALL_LABEL"));

    EXPECT_EQ(MSCDeviceID::device(10).displayText(true), QStringLiteral("0x0A"));
    EXPECT_EQ(MSCDeviceID::allCall().displayText(true), QStringLiteral("0x7F"));
    EXPECT_EQ(MSCDeviceID::all().displayText(true), localized("COMMON_MSC_DEVICE_ID_NONE"));
    EXPECT_EQ(MSCDeviceID::device(10).displayText(false), QStringLiteral("10"));
    EXPECT_EQ(MSCDeviceID::device(113).displayText(false), QStringLiteral("Group 2, device 113"));
    EXPECT_EQ(MSCDeviceID::allCall().displayText(false), localized("COMMON_MSC_DEVICE_ID_TEXT_ALL"));
}

TEST(MSCCommandFormats, TheTableItsKeysAndItsSections) {
    const auto& cases = MSCCommandFormats::allCases();
    ASSERT_EQ(cases.size(), 57u);
    EXPECT_EQ(cases[0], MSCCommandFormat::all);
    EXPECT_EQ(cases[1], MSCCommandFormat::allTypes);
    // Every code accepted is in the table, and only those; the same list the
    // stored and received formats are checked against.
    int accepted = 0;
    for (int raw = 0; raw <= 255; ++raw) {
        const auto format = MSCCommandFormats::fromRaw(raw);
        EXPECT_EQ(format.has_value(), isMSCCommandFormat(std::uint8_t(raw))) << raw;
        if (format) {
            ++accepted;
            EXPECT_EQ(MSCCommandFormats::raw(*format), raw);
        }
    }
    EXPECT_EQ(accepted, 57);
    struct Case {
        MSCCommandFormat format;
        const char* key;
    };
    const Case keys[] = {
        {MSCCommandFormat::all, "COMMON_MSC_NO_FILTER"},
        {MSCCommandFormat::allTypes, "COMMON_MSC_COMMAND_FORMAT_ALL"},
        {MSCCommandFormat::lightingGeneral, "COMMON_MSC_COMMAND_FORMAT_LIGHTING_GENERAL"},
        {MSCCommandFormat::audioEffectsDevices, "COMMON_MSC_COMMAND_FORMAT_AUDIO_EFFECTS_DEVICES"},
        {MSCCommandFormat::h2O, "COMMON_MSC_COMMAND_FORMAT_H2O"},
        {MSCCommandFormat::co2, "COMMON_MSC_COMMAND_FORMAT_CO2"},
        {MSCCommandFormat::smokePots, "COMMON_MSC_COMMAND_FORMAT_SMOKE_POTS"},
    };
    for (const auto& c : keys) EXPECT_STREQ(MSCCommandFormats::labelKey(c.format), c.key);
    for (const auto format : cases) {
        SCOPED_TRACE(MSCCommandFormats::labelKey(format));
        EXPECT_NE(MSCCommandFormats::label(format), QString::fromLatin1(MSCCommandFormats::labelKey(format)));
    }
    const auto& sections = MSCCommandFormats::filterSections();
    ASSERT_EQ(sections.size(), 8u);
    EXPECT_EQ(sections[0], (std::vector{MSCCommandFormat::all, MSCCommandFormat::allTypes}));
    EXPECT_EQ(sections[1].front(), MSCCommandFormat::lightingGeneral);
    EXPECT_EQ(sections[1].back(), MSCCommandFormat::chasers);
    EXPECT_EQ(sections[7].back(), MSCCommandFormat::smokePots);
    std::size_t total = 0;
    for (const auto& section : sections) total += section.size();
    EXPECT_EQ(total, 57u);
}

TEST(MSCCommands, PickerSectionsAndLabels) {
    const auto& actions = MSCCommands::actionSections();
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0], std::vector{MSCCommand::none});
    EXPECT_EQ(actions[1].size(), 11u);
    EXPECT_EQ(actions[1].front(), MSCCommand::go);
    EXPECT_EQ(actions[1].back(), MSCCommand::goOff);
    EXPECT_EQ(actions[2].size(), 15u);
    EXPECT_EQ(actions[2].front(), MSCCommand::goJamClock);
    EXPECT_EQ(MSCCommands::filterSections()[0], std::vector{MSCCommand::all});
    EXPECT_EQ(mscCommandLabel(MSCCommand::goJamClock), QStringLiteral("GO/JAM_CLOCK"));
    EXPECT_EQ(mscCommandLabel(MSCCommand::standbyMinus), QStringLiteral("STANDBY_-"));
    EXPECT_EQ(mscCommandLabel(MSCCommand::closeCuePath), QStringLiteral("CLOSE_CUE_PATH"));
    EXPECT_EQ(mscCommandLabel(MSCCommand::none), localized("COMMON_MSC_COMMAND_NONE"));
}

TEST(MSCTimes, ParsedFromFourOrFiveBytes) {
    EXPECT_FALSE(parseMSCTime(Bytes{0x01, 0x02, 0x03}));
    const auto four = parseMSCTime(Bytes{0x61, 0x02, 0x03, 0x0F});
    ASSERT_TRUE(four);
    EXPECT_EQ(four->h, 1);
    EXPECT_EQ(four->frameRate, TimecodeFrameRate::nd30);
    EXPECT_EQ(four->sf, std::nullopt);
    EXPECT_DOUBLE_EQ(four->fractions, 15.0 / 30.0);
    EXPECT_EQ(four->deviceId, MIDITimecode::allCallDeviceId);
    const auto five = parseMSCTime(Bytes{0x21, 0x02, 0x03, 0x05, 0x32});
    ASSERT_TRUE(five);
    EXPECT_EQ(five->frameRate, TimecodeFrameRate::fps25);
    EXPECT_EQ(five->sf, 50);
    EXPECT_DOUBLE_EQ(five->fractions, 5.5 / 25.0);

    EXPECT_EQ(TimecodeTexts::fractionsDecimalText(0.0), QStringLiteral(".00"));
    EXPECT_EQ(TimecodeTexts::fractionsDecimalText(0.5), QStringLiteral(".50"));
    EXPECT_EQ(TimecodeTexts::fractionsDecimalText(0.999), QStringLiteral("1.00"));
    EXPECT_EQ(TimecodeTexts::fractionsDecimalText(10.5), QStringLiteral("10.50"));
    MIDITimecode t;
    t.h = 7;
    t.m = 123;
    t.fractions = 0.5;
    EXPECT_EQ(TimecodeTexts::hoursText(t), QStringLiteral("07"));
    EXPECT_EQ(TimecodeTexts::minutesText(t), QStringLiteral("123"));
    EXPECT_EQ(TimecodeTexts::fractionsText(t), QStringLiteral("(.50s)"));
    EXPECT_EQ(timecodeFrameRateLabel(TimecodeFrameRate::df30), localized("COMMON_TIMECODE_FRAME_RATE_30"));
    EXPECT_EQ(timecodeFrameRateLabel(TimecodeFrameRate::nd30), localized("COMMON_TIMECODE_FRAME_RATE_30_ND"));
}

TEST(MSCFormattedData, ByCommandHexAndContextLabels) {
    const auto message = [](MSCCommand command, std::optional<Bytes> data) {
        MIDIShowControl m;
        m.command = command;
        m.data = std::move(data);
        return m;
    };
    const QString rate25 = localized("COMMON_TIMECODE_FRAME_RATE_25");
    struct Case {
        const char* name;
        MIDIShowControl message;
        bool hex;
        bool labels;
        QString expected;
    };
    const Case cases[] = {
        {"no data", message(MSCCommand::go, std::nullopt), false, true, QString()},
        {"hex", message(MSCCommand::go, Bytes{0x0A, 0x1B}), true, false, QStringLiteral("0A1B")},
        {"go fields", message(MSCCommand::go, Bytes{0x31, 0x2E, 0x35, 0x00, 0x32}), false, false, QStringLiteral("1.5 2")},
        {"go labelled", message(MSCCommand::go, Bytes{0x31, 0x2E, 0x35, 0x00, 0x32}), false, true,
         QStringLiteral("Q #: 1.5 Q List: 2")},
        {"go not ASCII", message(MSCCommand::go, Bytes{0x31, 0x00, 0xC3}), false, false, QStringLiteral("1")},
        {"go not ASCII labelled", message(MSCCommand::go, Bytes{0x31, 0x00, 0xC3}), false, true,
         QStringLiteral("Q #: 1 Q List: ")},
        {"set", message(MSCCommand::set, Bytes{0x05, 0x01, 0x7F, 0x7F}), false, false, QStringLiteral("133 16383")},
        {"set labelled", message(MSCCommand::set, Bytes{0x05, 0x01, 0x7F, 0x7F}), false, true,
         QStringLiteral("Ctrl #: 133 Ctrl Value: 16383")},
        {"set short", message(MSCCommand::set, Bytes{0x05, 0x01, 0x7F}), false, false, QString()},
        {"timed go, time only", message(MSCCommand::timedGo, Bytes{0x21, 0x02, 0x03, 0x04, 0x05}), false, false,
         QString()},
        {"timed go", message(MSCCommand::timedGo, Bytes{0x21, 0x02, 0x03, 0x04, 0x05, 0x37}), false, true,
         QStringLiteral("Time: 01:02:03.04/05 ") + rate25 + QStringLiteral(" Q #: 7")},
        {"fire", message(MSCCommand::fire, Bytes{0x0C}), false, true, QStringLiteral("Macro: 12")},
        {"reset", message(MSCCommand::reset, Bytes{0x01, 0xFF}), false, true, QStringLiteral("01FF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formattedData(c.message, c.hex, c.labels), c.expected);
    }
}

TEST(MSCReading, AFormatOutsideTheTableIsRefused) {
    // F0 7F <device> 02 <format> <command> <data> F7
    const Bytes known{0xF0, 0x7F, 0x01, 0x02, 0x01, 0x01, 0x31, 0xF7};
    ASSERT_TRUE(midi::readShowControl(known));
    for (const std::uint8_t format : {std::uint8_t(0x07), std::uint8_t(0x19), std::uint8_t(0x65), std::uint8_t(0x00)}) {
        Bytes unknown = known;
        unknown[4] = format;
        EXPECT_FALSE(midi::readShowControl(unknown)) << int(format);
    }
}

} // namespace
} // namespace kestrin
