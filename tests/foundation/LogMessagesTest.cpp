/*
 * Pins the exact wording of the log helpers, so that a change in escaping, number parsing,
 * rounding or punctuation shows up as a failing row. The escaping, launch and memory tests walk a
 * table of inputs and expected strings and call a Log function directly on each row. The last test
 * instead passes actions to a shared helper, together with the level and text each one should log.
 * The tests share no state and can run in any order.
 */
#include "foundation/Formatters.h"
#include "foundation/Log.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace kestrin {
namespace {
namespace fs = std::filesystem;

// ---- Escaping outside text ----

struct EscapeCase {
    std::string input;
    // Limits the escaped output in bytes, not the input or the character count: "a\" becomes three
    // bytes once the backslash is doubled, so it just fits a cap of 3.
    std::size_t maxBytes;
    std::string expected;
};

TEST(LogEscapedTest, EscapesControlsAndCutsAtCharacterBoundaries) {
    // The cut marker is itself three bytes and counts towards the cap. With a cap of 8,
    // "abcdefghi" keeps five letters plus the marker, while five two-byte characters keep only
    // two, since a third would need six of the five bytes left. A cap of 2 cannot hold the marker,
    // so the result is empty. Some literals are split in two because a hex escape would otherwise
    // swallow following letters or digits that are also hex digits.
    const std::vector<EscapeCase> cases = {
        {"plain text", 512, "plain text"},
        {"a\r\nb", 512, "a\\r\\nb"},
        {"tab\there", 512, "tab\\there"},
        {"\x1b[31mred", 512, "\\x1b[31mred"},
        {std::string("nul\0end", 7), 512, "nul\\x00end"},
        {"del\x7f", 512, "del\\x7f"},
        {"caf\xC3\xA9 \xE2\x9C\x93", 512, "caf\xC3\xA9 \xE2\x9C\x93"},             // UTF-8 kept
        {"bad\xFFutf\xC3", 512, "bad\\xffutf\\xc3"},                              // broken bytes escaped
        {"\xED\xA0\x80", 512, "\\xed\\xa0\\x80"},                                 // surrogate is not UTF-8
        {"csi\xC2\x9B" "31m", 512, "csi\\u009b31m"},                               // C1 control
        {"\xC2\x85next", 512, "\\u0085next"},                                      // C1 next line
        {"abc\xE2\x80\xAE" "cba", 512, "abc\\u202ecba"},                          // right-to-left override
        {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xE2\x80\xA8", 512, "\\u2066x\\u2069\\u200f\\u2028"}, // isolates, mark, separator
        {"\xC2\xA0\xE2\x80\x83", 512, "\xC2\xA0\xE2\x80\x83"},                     // visible spaces kept
        // Characters that draw nothing: zero-width space, non-joiner and joiner,
        // word joiner, byte order mark, soft hyphen, Mongolian vowel separator.
        {"a\xE2\x80\x8B" "b\xE2\x80\x8C" "c\xE2\x80\x8D" "d", 512, "a\\u200bb\\u200cc\\u200dd"},
        {"\xE2\x81\xA0\xEF\xBB\xBF\xC2\xAD\xE1\xA0\x8E", 512, "\\u2060\\ufeff\\u00ad\\u180e"},
        {"tag\xF3\xA0\x80\x81\xF3\xA0\x81\xBF", 512, "tag\\U000e0001\\U000e007f"}, // tag characters
        {"\xF0\x9F\x8E\xAD", 512, "\xF0\x9F\x8E\xAD"},                                // other astral text kept
        // A backslash is doubled: a peer's literal "\n" stays two characters.
        {"C:\\show\\n", 512, "C:\\\\show\\\\n"},
        {"a\\", 3, "a\\\\"},
        {"ab\\", 3, "\xE2\x80\xA6"},                                                 // never half an escape
        {"abcdefgh", 8, "abcdefgh"},                                               // fits exactly
        {"abcdefghi", 8, "abcde\xE2\x80\xA6"},                                     // cut, marked, within the cap
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"}, // never half a character
        {"ab\ncdef", 6, "ab\xE2\x80\xA6"},                                         // never half an escape
        {"abcdef", 2, ""},
        {"", 512, ""},
    };
    for (const auto& c : cases) {
        const std::string result = Log::escaped(c.input, c.maxBytes);
        // The label is escaped too, so a failing row prints its control characters visibly instead
        // of sending them to the terminal.
        EXPECT_EQ(result, c.expected) << "input: " << Log::escaped(c.input, 4096);
        EXPECT_LE(result.size(), c.maxBytes);
    }
}

// ---- Launch message ----

struct LaunchCase {
    const char* version;
    // Kept as text because the parsing of it is under test, including signs, blanks and values out
    // of range.
    const char* build;
    const char* channel;
    std::int64_t beta;
    const char* date;
    const char* expected;
};

TEST(LogLaunchMessageTest, FollowsBuildTextChannelAndDate) {
    // The whole build text must parse as a signed 64-bit integer, otherwise even the version is
    // dropped: "12a", " 123" and 9223372036854775808 all leave the bare name. The number is
    // printed from its parsed value, so "+0123" appears as 123. It is shown with the beta number
    // on the beta channel only, yet a bad build shortens the release message as well.
    const std::vector<LaunchCase> cases = {
        {"2.1.0", "123", "release", 0, "", "Launched Kestrin 2.1.0"},
        {"2.1.0", "123", "beta", 4, "", "Launched Kestrin 2.1.0 Beta 4 (123)"},
        {"2.1.0", "12a", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "12a", "beta", 4, "", "Launched Kestrin"},
        {"2.1.0", "", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "+", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", " 123", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "+0123", "beta", 4, "", "Launched Kestrin 2.1.0 Beta 4 (123)"},
        {"2.1.0", "-5", "beta", 1, "", "Launched Kestrin 2.1.0 Beta 1 (-5)"},
        {"2.1.0", "9223372036854775807", "beta", 2, "", "Launched Kestrin 2.1.0 Beta 2 (9223372036854775807)"},
        {"2.1.0", "-9223372036854775808", "beta", 2, "", "Launched Kestrin 2.1.0 Beta 2 (-9223372036854775808)"},
        {"2.1.0", "9223372036854775808", "release", 0, "", "Launched Kestrin"},
        {"2.1.0", "123", "release", 0, "2024-05-01", "Launched Kestrin 2.1.0 [2024-05-01]"},
        {"2.1.0", "123", "beta", 4, "2024-05-01", "Launched Kestrin 2.1.0 Beta 4 (123) [2024-05-01]"},
        {"", "7", "release", 0, "", "Launched Kestrin "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::launchMessage(c.version, c.build, c.channel, c.beta, c.date), c.expected)
            << c.build << " " << c.channel;
    }
}

// ---- Device description ----

TEST(LogDeviceDescriptionTest, MemoryInDecimalGigabytesWithFixedForm) {
    // Bytes are divided by 1,000,000,000, rounded to two decimals and stripped of trailing zeros:
    // 4,994,999,999 gives 4.99, while 4,995,000,000 rounds up to 5.00 and prints as 5. The last
    // row adds 1 after the cast to unsigned, because adding it to the signed maximum would
    // overflow.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {17'179'869'184ull, "17.18 GB"},
        {16'000'000'000ull, "16 GB"},
        {1'500'000'000ull, "1.5 GB"},
        {4'994'999'999ull, "4.99 GB"},
        {4'995'000'000ull, "5 GB"},
        {0, "0 GB"},
        {std::uint64_t(std::numeric_limits<std::int64_t>::max()), "9223372036.85 GB"},
        {std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1, "unknown"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(Log::physicalMemoryText(bytes), expected) << bytes;

    // The expected uptime comes from the formatter itself, so this checks where the text is placed
    // and not how it is worded.
    EXPECT_EQ(Log::deviceSystemDescription("Debian GNU/Linux 12 (bookworm)", 8, 17'179'869'184ull, 90061),
              "Device OS: Debian GNU/Linux 12 (bookworm), CPU Count: 8, Memory: 17.18 GB, System Uptime: " +
                  TimeInterval::uptimeText(90061).toStdString());
}

// ---- Catalogue texts ----

TEST(LogCatalogueTest, WritesTheFixedTexts) {
    // Each action is a lambda, so nothing is logged while the table is being built. The braces in
    // the first text are expected literally in the output. In the second, the path becomes a file
    // URL with its space encoded as %20 and a closing slash that the input lacks.
    test::expectLoggedMessages({
        {"setting changed", [] { Log::settingChanged("Zoom", "1.0", "2.5"); }, "Info",
         "[Recording] {Setting} Zoom: 1.0 -> 2.5"},
        {"directory url", [] { Log::directoryCreateFailed(fs::path("/tmp/show files")); }, "Error",
         "[Settings] Failed to create directory at file:///tmp/show%20files/"},
    });
}

} // namespace
} // namespace kestrin
