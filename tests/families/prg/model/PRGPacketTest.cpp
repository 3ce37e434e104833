// The PRG datagram reader against datagrams laid out by the test console.
#include "families/prg/model/PRGPacket.h"

#include "support/peers/PRGConsolePeer.h"

#include <gtest/gtest.h>

#include <climits>

namespace kestrin {
namespace {

using test::PRGConsoleDatagram;
using Case = PRGError::Case;

std::variant<PRGInfo, PRGError> decode(const std::string& bytes) {
    return PRGPacket::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

PRGInfo decoded(const PRGConsoleDatagram& datagram) {
    const auto result = decode(datagram.bytes());
    if (const auto* error = std::get_if<PRGError>(&result)) ADD_FAILURE() << error->text().toStdString();
    return std::holds_alternative<PRGInfo>(result) ? std::get<PRGInfo>(result) : PRGInfo{};
}

TEST(PRGPacket, LengthsDecideWhetherADatagramIsRead) {
    const struct {
        std::size_t length;
        std::optional<PRGError> error;
    } cases[] = {
        {0, PRGError{Case::packetTooSmall, 0}},
        {138, PRGError{Case::packetTooSmall, 138}},
        {139, PRGError{Case::couldNotParseCueInfo}},
        {142, PRGError{Case::couldNotParseCueInfo}},
        {143, std::nullopt},
        {1400, std::nullopt},
    };
    for (const auto& c : cases) {
        PRGConsoleDatagram datagram;
        datagram.length = c.length;
        datagram.filler = 0xAB;
        const auto result = decode(datagram.bytes());
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<PRGError>(result)) << c.length;
            EXPECT_EQ(std::get<PRGError>(result), *c.error) << c.length;
        } else {
            ASSERT_TRUE(std::holds_alternative<PRGInfo>(result)) << c.length;
            EXPECT_EQ(std::get<PRGInfo>(result).cue.number, QStringLiteral("1"));
        }
    }
    EXPECT_EQ(PRGError({Case::packetTooSmall, 138}).text(), QStringLiteral("The packet length 138 is too small."));
    EXPECT_EQ(PRGError{Case::couldNotParseCueInfo}.text(), QStringLiteral("The cue information could not be parsed."));
}

TEST(PRGPacket, FieldsAreLittleEndianSignedAndTheCueNumberIsInHundredths) {
    PRGConsoleDatagram datagram;
    datagram.primarySecondary = -1;
    datagram.showNumber = 0x01020304;
    datagram.versionNumber = INT32_MIN;
    const auto info = decoded(datagram);
    EXPECT_EQ(info.primarySecondary, -1);
    EXPECT_EQ(info.showNumber, 0x01020304);
    EXPECT_EQ(info.versionNumber, INT32_MIN);

    const std::pair<std::int32_t, const char*> numbers[] = {
        {1050, "10.5"}, {1025, "10.25"}, {1000, "10"}, {5, "0.05"}, {0, "0"},
        {-250, "-2.5"}, {INT32_MAX, "21474836.47"}, {INT32_MIN, "-21474836.48"},
    };
    for (const auto& [hundredths, text] : numbers) {
        datagram.cueHundredths = hundredths;
        EXPECT_EQ(decoded(datagram).cue.number, QString::fromLatin1(text)) << hundredths;
    }
}

TEST(PRGPacket, HoldToRunIsBitThreeOfTheOptions) {
    const std::pair<std::uint8_t, bool> options[] = {{0x08, true}, {0xFF, true}, {0x00, false}, {0xF7, false}};
    for (const auto& [raw, hold] : options) {
        PRGConsoleDatagram datagram;
        datagram.systemOptions = raw;
        const auto info = decoded(datagram);
        EXPECT_EQ(info.systemOptions.rawValue, raw);
        EXPECT_EQ(info.systemOptions.holdToRun(), hold) << int(raw);
    }
}

TEST(PRGPacket, TextsLoseTheirPaddingAndBadUTF8RefusesTheDatagram) {
    const struct {
        std::string conditional, description, wantConditional, wantDescription;
    } cases[] = {
        {"", std::string("  Act 1 opener"), "", "Act 1 opener"},
        {"  Wait", "\tTab\xC2\xA0", "  Wait", "Tab"},              // only NULs go from the conditional; NBSP is a space
        {std::string("A\0B", 3), "Line\n", std::string("A\0B", 3), "Line\n"},       // inner NUL and line breaks stay
        {"", std::string(50, 'x'), "", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const auto& c : cases) {
        PRGConsoleDatagram datagram;
        datagram.conditional = c.conditional;
        datagram.description = c.description;
        const auto info = decoded(datagram);
        EXPECT_EQ(info.cue.conditional, QString::fromStdString(c.wantConditional));
        EXPECT_EQ(info.cue.description, QString::fromStdString(c.wantDescription));
    }
    for (const auto& bad : {std::string("\xFF\xFE"), std::string("Cut \xE2\x82")}) {
        PRGConsoleDatagram inDescription;
        inDescription.description = bad;
        PRGConsoleDatagram inConditional;
        inConditional.conditional = bad;
        for (const auto& datagram : {inDescription, inConditional}) {
            const auto result = decode(datagram.bytes());
            ASSERT_TRUE(std::holds_alternative<PRGError>(result));
            EXPECT_EQ(std::get<PRGError>(result).error, Case::couldNotParseCueInfo);
        }
    }
}

TEST(PRGPacket, BytesOutsideTheLayoutAreNotRead) {
    PRGConsoleDatagram a;
    PRGConsoleDatagram b;
    b.filler = 0x5A;
    b.length = 200;
    EXPECT_EQ(decoded(a), decoded(b));
}

} // namespace
} // namespace kestrin
