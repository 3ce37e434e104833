// Service names and TXT records of the Bonjour advertisement.
#include "models/network/discovery/DiscoveryService.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTextBoundaryFinder>

#include <map>
#include <string>

namespace kestrin {
namespace {

using Protocol = DiscoveryService::DiscoveryProtocol;

// Works by a round trip: fromUtf8 puts U+FFFD in place of malformed bytes, so a sequence cut in
// half comes back as other bytes and the comparison fails. A lone C3 at the end returns as EF BF
// BD.
bool isValidUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString() == text;
}

// Whether `prefix` ends where a user-perceived character of `whole` ends.
bool endsAtCharacterBoundary(const std::string& whole, const std::string& prefix) {
    const QString text = QString::fromStdString(whole);
    // The finder counts in UTF-16 units, not bytes, so the prefix is converted before it is
    // measured: "é" is two bytes but one unit, an emoji four bytes and two units. The position
    // makes sense only if `prefix` really starts `whole`, which the caller checks as well.
    const qsizetype position = QString::fromStdString(prefix).size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

struct NameCase {
    const char* what;
    std::string connection;
    std::string computer;
    std::size_t expectedBytes; // 0: only "at most 63"
};

TEST(DiscoveryNaming, ServiceNameIsCutByWholeCharactersToSixtyThreeBytes) {
    // The separator " on " takes 4 bytes. With 60 letters the cut falls inside it: 60 + " on" =
    // 63, and nothing of the computer name is left. 31 two-byte characters make 62, and a 32nd
    // would need 64. The accented "e" starts after 61 bytes and its first accent already ends at
    // 64. The emoji family is 18 bytes after 54, so it cannot fit either.
    const NameCase cases[] = {
        {"short names stay whole", "Show OSC", "Stage Mac", std::string("Show OSC on Stage Mac").size()},
        {"60 ASCII + 10-character computer: exactly 63", std::string(60, 'a'), "ComputerAB", 63},
        {"two-byte characters leave 62", repeat("\xC3\xA9", 40), "X", 62},
        {"a combining accent is never split from its letter", std::string(58, 'a') + "on e\xCC\x81\xCC\x81", "", 0},
        {"an emoji family (ZWJ sequence) stays whole or goes",
         std::string(50, 'b') + "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "PC", 0},
        {"a long computer name is cut too", "A", std::string(100, 'c'), 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string full = c.connection + " on " + c.computer;
        const std::string name = DiscoveryService::composeServiceName(c.connection, c.computer);
        EXPECT_LE(name.size(), 63u);
        EXPECT_EQ(full.compare(0, name.size(), name), 0) << "not a prefix: " << name;
        EXPECT_TRUE(isValidUtf8(name));
        EXPECT_TRUE(endsAtCharacterBoundary(full, name));
        // Zero marks the cases that pin no length; the limit, prefix and boundary checks above
        // still apply to them.
        if (c.expectedBytes != 0) {
            EXPECT_EQ(name.size(), c.expectedBytes);
        }
    }
}

// Passes the limit in directly and compares whole strings, where the composed names above are
// checked by length and prefix.
TEST(DiscoveryNaming, ShortenedNameDropsTheLastWholeCharacterNotPartOfIt) {
    // 61 bytes then "é" (2 bytes) + "x": the é fits exactly, the x does not.
    EXPECT_EQ(DiscoveryService::prefixWithinBytes(std::string(61, 'a') + "\xC3\xA9x", 63),
              std::string(61, 'a') + "\xC3\xA9");
    // 62 bytes then "é": the é would need 64, so it goes entirely.
    EXPECT_EQ(DiscoveryService::prefixWithinBytes(std::string(62, 'a') + "\xC3\xA9", 63), std::string(62, 'a'));
    // "e" + combining acute straddling the limit: both go.
    EXPECT_EQ(DiscoveryService::prefixWithinBytes(std::string(62, 'a') + "e\xCC\x81", 63), std::string(62, 'a'));
}

// A map ignores the order of the entries, but it also keeps just the first of two equal keys. A
// test that cares about duplicates has to look at the record's own size.
std::map<std::string, std::string> asMap(const DiscoveryService::TXTRecord& record) {
    return {record.begin(), record.end()};
}

TEST(DiscoveryNaming, TXTRecordKeysFollowTheTransport) {
    const QUuid id = QUuid::fromString(QStringLiteral("{6f1c2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b}"));
    struct Case {
        const char* what;
        Protocol protocol;
        std::optional<std::int64_t> actionsId;
        std::optional<std::string> oscVersion;
        std::map<std::string, std::string> expected; // besides id, appver, platform, name, ver
    };
    const Case cases[] = {
        {"UDP server: no oscver, no actionsid", Protocol::oscUdp("1.0"), std::nullopt, std::nullopt, {}},
        {"TCP SLIP with an actions id", Protocol::oscTcp("1.0"), 42, "1.1", {{"actionsid", "42"}, {"oscver", "1.1"}}},
        {"TCP length-prefixed, negative id", Protocol::oscTcp("1.0"), -7, "1.0",
         {{"actionsid", "-7"}, {"oscver", "1.0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = DiscoveryService::makeTXTRecord(id, "Front of house", c.protocol, c.actionsId, c.oscVersion);
        auto expected = c.expected;
        // The id is expected in upper case and without braces, although it was parsed from lower
        // case with braces.
        expected["id"] = "6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B";
        expected["appver"] = DiscoveryService::applicationVersion();
        expected["platform"] = "Linux";
        expected["name"] = "Front of house";
        // Stays "1.0" in the case whose oscver is "1.1": the two keys are independent.
        expected["ver"] = "1.0";
        EXPECT_EQ(asMap(record), expected);
        EXPECT_EQ(record.size(), expected.size()) << "a key appears twice";
    }
    EXPECT_FALSE(DiscoveryService::applicationVersion().empty());
}

TEST(DiscoveryNaming, TXTEntriesAreCutToTwoHundredFiftyFiveBytesByWholeCharacters) {
    const QUuid id = QUuid::createUuid();
    struct Case {
        const char* what;
        std::string name;
        // Bytes of the value alone. An entry is limited to 255 bytes with its key and "=", and
        // "name=" takes 5, which leaves 250: 83 × 3 = 249 and 62 × 4 = 248 are the nearest whole
        // characters.
        std::size_t expectedValueBytes;
    };
    const Case cases[] = {
        {"a name that fits stays whole", std::string(250, 'n'), 250},
        {"300 ASCII: name=<250>", std::string(300, 'n'), 250},
        {"three-byte characters: 83 of them (249 bytes)", repeat("\xE2\x82\xAC", 100), 249},
        {"four-byte characters: 62 of them (248 bytes)", repeat("\xF0\x9F\x8E\xAC", 100), 248},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = DiscoveryService::makeTXTRecord(id, c.name, Protocol::oscTcp("1.0"), 1, "1.1");
        // The 1 is the "=" between key and value. The limit is checked on the whole record, not
        // just on the long name.
        for (const auto& [key, value] : record) EXPECT_LE(key.size() + 1 + value.size(), 255u) << key;
        const std::string value = asMap(record).at("name");
        EXPECT_EQ(value.size(), c.expectedValueBytes);
        EXPECT_EQ(c.name.compare(0, value.size(), value), 0);
        EXPECT_TRUE(isValidUtf8(value));
    }
}

} // namespace
} // namespace kestrin
