// What surrounds the one JSON text of a cue-feed datagram, for every family
// that reads one: blanks are allowed, a NUL or a second text is not JSON.
#include "families/absolute/model/AbsoluteMessages.h"
#include "families/emtech/model/EmtechMessages.h"
#include "families/hudson/model/HudsonMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace cue_feed_datagram_test {
namespace {

using Refusal = CueFeedDatagram::Refusal;
using namespace std::string_literals;

// Pairs a datagram a family accepts with its decoder, so that one table of cases runs against
// every family. A new family needs only a row in the table below; nothing else in the first test
// names one.
struct Family {
    const char* name;
    std::string good; // a datagram the family reads
    // Returns nothing because the decoders give back different types. The only outcome a caller
    // can see is whether a RefusedError is thrown.
    std::function<void(std::span<const std::uint8_t>)> decode;
};

// Each good text must be accepted as it stands, since the first case below sends it unchanged.
// Each also opens with a brace, a quote and a letter, so a cut after three characters falls inside
// the first key, as the case with a raw NUL inside a string needs.
const Family families[] = {
    {"Absolute", R"({"absoluteMotionControl":"amc","currentCue":{"number":"5","label":"Open"}})",
     [](std::span<const std::uint8_t> b) { (void)AbsoluteMessages::decodeDatagram(b); }},
    {"Emtech", R"({"empireTechnicalFabricationConsole":"ETF","playbacks":[],"axes":[]})",
     [](std::span<const std::uint8_t> b) { (void)EmtechMessages::decodeDatagram(b); }},
    {"Hudson", R"({"hudsonScenic":"HS","playback":{"1":{"cue":5,"state":"Running","label":"Open"}}})",
     [](std::span<const std::uint8_t> b) { (void)HudsonMessages::decodeDatagram(b); }},
};

// Gives nothing when the family reads the text and the refusal when it throws one. An exception of
// another type is not caught here, so it fails the test instead of passing for a refusal.
std::optional<Refusal> refusalOf(const Family& family, const std::string& text) {
    try {
        // The length comes from size() and not from a terminator, so a NUL in the text and
        // whatever follows it reach the decoder.
        family.decode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return std::nullopt;
    } catch (const CueFeedDatagram::RefusedError& error) {
        return error.refusal();
    }
}

TEST(CueFeedDatagram, ADatagramHoldsOneJSONTextAndNothingElse) {
    struct Case {
        const char* what;
        // Builds the datagram around the family's own good text, so a case differs from an
        // accepted datagram only in what it adds or cuts.
        std::function<std::string(const std::string& good)> datagram;
        std::optional<Refusal> refusal;
    };
    // The s suffix on the literals is needed: "\0"s is a string of one byte and "\0garbage"s one
    // of eight. Without it the literal would end at its first NUL, nothing would be appended, and
    // the case would send the plain good text again.
    const Case cases[] = {
        {"the text alone", [](const std::string& g) { return g; }, std::nullopt},
        {"blanks and a line end around it", [](const std::string& g) { return " \t" + g + "\r\n"; }, std::nullopt},
        {"followed by a NUL", [](const std::string& g) { return g + "\0"s; }, Refusal::notJSON},
        {"followed by a NUL and more", [](const std::string& g) { return g + "\0garbage"s; }, Refusal::notJSON},
        {"followed by a NUL and a second text", [](const std::string& g) { return g + "\0"s + g; },
         Refusal::notJSON},
        {"a NUL before it", [](const std::string& g) { return "\0"s + g; }, Refusal::notJSON},
        {"a raw NUL inside a string", [](const std::string& g) { return g.substr(0, 3) + "\0"s + g.substr(3); },
         Refusal::notJSON},
        {"a second text after it", [](const std::string& g) { return g + g; }, Refusal::notJSON},
        {"a NUL alone", [](const std::string&) { return "\0"s; }, Refusal::notJSON},
    };
    // Runs the full cross product, three families by nine cases. EXPECT keeps going after a
    // mismatch, so one run shows every family that differs.
    for (const auto& family : families) {
        for (const auto& c : cases)
            EXPECT_EQ(refusalOf(family, c.datagram(family.good)), c.refusal) << family.name << ": " << c.what;
    }
}

// The document read from a datagram, and the limits it is read under: what
// any parser could read its own way (a key given twice, numbers at the edges
// of their kinds) and each bound just within and just beyond.
TEST(CueFeedDatagram, ReadsTheDocumentUnderItsLimits) {
    // The outermost array counts as the first level: nested(2) is [[]], and nested(8) is the
    // deepest text accepted.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The keys are the distinct numbers from 0 up, so no member replaces another and the count is
    // exact: members(2) is {"0":0,"1":0}.
    const auto members = [](std::size_t count) {
        std::string text = "{";
        for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
        return text + "}";
    };
    // The enclosing array counts as a value itself, so the loop starts at 1 and writes one zero
    // fewer than asked: values(3) is [0,0]. The largest text accepted, values(8192), therefore
    // holds 8191 zeros.
    const auto values = [](std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 1; i < count; ++i) text += i > 1 ? ",0" : "0";
        return text + "]";
    };
    // Each row sets exactly one of document and refusal. The loop below relies on this to tell a
    // wrong acceptance from a wrong refusal.
    struct Case {
        const char* what;
        std::string text;
        std::optional<stored::Json> document; // none: refused
        std::optional<Refusal> refusal;
    };
    // Builds the expected document with the plain parser, which applies none of the limits tested
    // here. It takes a C string, so a text given to it must not hold a NUL.
    const auto json = [](const char* text) { return stored::Json::parse(text); };
    // Too many members or values give the same refusal as too many levels. Nine opening brackets
    // with no end are refused as too deep, not as bad JSON, so the depth limit must act while the
    // text is being read and not after it has been parsed. The float case is 2 to the power 64,
    // one more than the largest unsigned 64-bit integer.
    const Case cases[] = {
        {"a key given twice keeps its first place and last value", R"({"a":1,"b":2,"a":3})",
         json(R"({"a":3,"b":2})"), std::nullopt},
        {"an integer without a sign is unsigned", "[5]", stored::Json::array({5u}), std::nullopt},
        {"a negative integer", "[-5]", stored::Json::array({-5}), std::nullopt},
        {"an integer past 64 bits is a float", "[18446744073709551616]",
         stored::Json::array({18446744073709551616.0}), std::nullopt},
        {"negative zero", "[-0]", json("[-0]"), std::nullopt},
        {"escapes and text beyond ASCII", R"(["a\u00e9\n\ud83d\ude00 é"])", json(R"(["a\u00e9\n\ud83d\ude00 é"])"),
         std::nullopt},
        {"8 levels", nested(8), json(nested(8).c_str()), std::nullopt},
        {"9 levels", nested(9), std::nullopt, Refusal::tooDeep},
        {"9 levels of an unfinished text", std::string(9, '['), std::nullopt, Refusal::tooDeep},
        {"512 members", members(512), json(members(512).c_str()), std::nullopt},
        {"513 members", members(513), std::nullopt, Refusal::tooDeep},
        {"8192 values", values(8192), json(values(8192).c_str()), std::nullopt},
        {"8193 values", values(8193), std::nullopt, Refusal::tooDeep},
        {"a byte that is not UTF-8", "[\"\xff\"]", std::nullopt, Refusal::notJSON},
        {"an unfinished text", "{\"a\":", std::nullopt, Refusal::notJSON},
        {"nothing", "", std::nullopt, Refusal::notJSON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const auto document = CueFeedDatagram::parse({reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()});
            // Must be an ASSERT, because the next lines dereference the optional. A text read by
            // mistake therefore ends the test here, and the rows after it are not run.
            ASSERT_TRUE(c.document) << "read, not refused";
            EXPECT_EQ(document, *c.document);
            // Equality goes by value, where -0.0 equals 0.0. The written text tells such numbers
            // apart, so both comparisons are needed.
            EXPECT_EQ(document.dump(), c.document->dump());
        } catch (const CueFeedDatagram::RefusedError& error) {
            // A text that should have been read has no refusal in its row, so reaching this line
            // with one fails the comparison and prints the reader's message.
            EXPECT_EQ(std::optional<Refusal>(error.refusal()), c.refusal) << error.what();
        }
    }
}


// What each family reads from documents any two JSON readers could read
// differently: a key given twice, numbers at the edges of their kinds,
// nesting and width at their limits, text that is not UTF-8.
TEST(CueFeedDatagram, FamiliesReadTheEdgesOfJSONAsTheCheckedReaderDoes) {
    // The span only borrows the string. A temporary passed in lives to the end of the full
    // expression, which covers the decode call it is an argument of, but the span must not be kept
    // in a variable beyond that.
    const auto bytes = [](const std::string& text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    // What was read, or the refusal with its detail.
    const auto outcome = [](const std::function<std::string()>& read) -> std::string {
        try {
            return read();
        } catch (const CueFeedDatagram::RefusedError& error) {
            // nlohmann's own words and position are left out.
            const std::string detail = error.what();
            // Cuts the detail where the library's text begins, so the expected strings do not
            // depend on its wording. A detail without that mark is kept whole, because find then
            // gives npos and substr takes everything.
            return std::string("refused ") + CueFeedDatagram::refusalText(error.refusal()) + ": " +
                   detail.substr(0, detail.find("[json."));
        }
    };
    // Flattens what was read into one line: number, label, then each playback as number=state in
    // the order held. "5|Open|2=1|1=1" thus shows that playback 2 kept its place before 1 and took
    // the state given last.
    const auto absolute = [&](const std::string& text) {
        return outcome([&] {
            const auto info = AbsoluteMessages::decodeDatagram(bytes(text));
            std::string read = info.currentCue.number.toStdString() + "|" + info.currentCue.label.toStdString();
            if (info.currentCue.playback)
                for (const auto& [number, playback] : info.currentCue.playback->playbacks)
                    read += fmt::format("|{}={}", number, int(playback.state));
            // Optional parts add text only when present, so a plain "5|Open" also proves that
            // there is no pending cue and no io.
            if (info.pendingCue) read += "|pending " + info.pendingCue->number.toStdString();
            if (info.io) read += fmt::format("|{} io", info.io->size());
            return read;
        });
    };
    // Pastes the argument unquoted as the value of ID, so a case can pass any JSON value, such as
    // true or 1e3. Printing the integer that results shows each digit, which matters at the 64-bit
    // edges.
    const auto emtech = [&](const std::string& id) {
        return outcome([&] {
            const auto info = EmtechMessages::decodeDatagram(bytes(
                R"({"empireTechnicalFabricationConsole":"ETF","playbacks":[{"ID":)" + id +
                R"(,"cue":"1","label":"a","active":true}],"axes":[]})"));
            return std::to_string(info.playbacks.at(0).id);
        });
    };
    // The argument is the whole playback object, braces included, so a case can repeat a key or
    // choose any cue number.
    const auto hudson = [&](const std::string& playback) {
        return outcome([&] {
            const auto info = HudsonMessages::decodeDatagram(bytes(R"({"hudsonScenic":"HS","playback":)" + playback + "}"));
            // fmt writes a double in the shortest form that reads back to the same value and keeps
            // the sign of zero, so comparing text here checks the cue exactly: -0.0 prints as -0.
            std::string read;
            for (const auto& [name, playback] : info.playback.playbacks)
                read += fmt::format("{}={}/{};", name.toStdString(), playback.cue, playback.label.toStdString());
            return read;
        });
    };
    // Inserts the text after label, inside currentCue, so a second label there is a repeated key.
    // The text may also close currentCue itself, provided it opens another object for the final
    // braces to close, as the case with null members does. The root and currentCue are levels one
    // and two, so six nested arrays in a member reach level eight and seven reach nine.
    const auto cue = [](const std::string& rest) {
        return R"({"absoluteMotionControl":"amc","currentCue":{"number":"5","label":"Open")" + rest + "}}";
    };
    // The wide object sits beside number and label in currentCue. As 512 members are still
    // accepted there, the limit must count each object on its own and not the whole document.
    const auto wide = [](std::size_t count) {
        std::string text = "{";
        for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
        return text + "}";
    };
    // What is expected is either the flattened reading or a line starting with "refused", so one
    // string comparison covers both outcomes.
    struct Case {
        const char* what;
        std::function<std::string()> read;
        std::string expected;
    };
    // The expected text with a NUL gives its length, 8: one byte for the NUL, one for the bar, two
    // for the accented letter and four for the emoji. Without the length the string would end at
    // the NUL and be empty. For ID what counts is the value and not the spelling: 2.0 and 1e3 are
    // whole and are read, 1.5 is not.
    const Case cases[] = {
        {"a key given twice: its last value", [&] { return absolute(cue(R"(,"label":"Close")")); }, "5|Close"},
        {"a playback given twice: its first place, its last value",
         [&] { return absolute(cue(R"(,"playback":{"2":{"state":"running"},"1":{"state":"stopped"},"2":{"state":"stopped"}})")); },
         "5|Open|2=1|1=1"},
        {"a required member given twice, null the second time", [&] { return absolute(cue(R"(,"label":null)")); },
         "refused wrong shape: The key \"label\" is missing."},
        {"a null optional member is absent", [&] { return absolute(cue(R"(},"pendingCue":null,"io":null,"x":{)")); },
         "5|Open"},
        {"a member of the wrong kind", [&] { return absolute(R"({"absoluteMotionControl":"amc","currentCue":5})"); },
         "refused wrong shape: The value of \"currentCue\" is not an object."},
        {"a string given as a number", [&] { return absolute(R"({"absoluteMotionControl":"amc","currentCue":{"number":5,"label":""}})"); },
         "refused wrong shape: The value of \"number\" is not a string."},
        {"an escaped NUL and text beyond ASCII",
         [&] { return absolute(R"({"absoluteMotionControl":"amc","currentCue":{"number":"\u0000","label":"\u00e9\ud83d\ude00"}})"); },
         std::string("\0|\xc3\xa9\xf0\x9f\x98\x80", 8)},
        {"a byte that is not UTF-8", [&] { return absolute(cue(",\"x\":\"\xff\"")); }, "refused not JSON: The data is not valid JSON: "},
        {"an overlong UTF-8 form", [&] { return absolute(cue(",\"x\":\"\xc0\xaf\"")); }, "refused not JSON: The data is not valid JSON: "},
        {"a lone surrogate escape", [&] { return absolute(cue(R"(,"x":"\ud800")")); }, "refused not JSON: The data is not valid JSON: "},
        {"8 levels", [&] { return absolute(cue(R"(,"x":[[[[[[]]]]]])")); }, "5|Open"},
        {"9 levels", [&] { return absolute(cue(R"(,"x":[[[[[[[]]]]]]])")); }, "refused nested too deeply or too wide: The data is nested deeper than 8 levels."},
        {"512 members", [&] { return absolute(cue(",\"x\":" + wide(512))); }, "5|Open"},
        {"513 members", [&] { return absolute(cue(",\"x\":" + wide(513))); }, "refused nested too deeply or too wide: The data has an object of more than 512 members."},
        {"the largest integer", [&] { return emtech("9223372036854775807"); }, "9223372036854775807"},
        {"the smallest integer", [&] { return emtech("-9223372036854775808"); }, "-9223372036854775808"},
        {"an integer past 63 bits", [&] { return emtech("9223372036854775808"); }, "refused wrong shape: The value of \"ID\" is out of range."},
        {"an integer past 64 bits", [&] { return emtech("18446744073709551616"); }, "refused wrong shape: The value of \"ID\" is out of range."},
        // Read as the double nearest, which is the smallest integer.
        {"a negative integer past 64 bits", [&] { return emtech("-9223372036854775809"); }, "-9223372036854775808"},
        {"a whole number with a fraction", [&] { return emtech("2.0"); }, "2"},
        {"negative zero", [&] { return emtech("-0"); }, "0"},
        {"negative zero with a fraction", [&] { return emtech("-0.0"); }, "0"},
        {"a fraction", [&] { return emtech("1.5"); }, "refused wrong shape: The value of \"ID\" is not an integer."},
        {"an exponent", [&] { return emtech("1e3"); }, "1000"},
        {"a boolean for a number", [&] { return emtech("true"); }, "refused wrong shape: The value of \"ID\" is not an integer."},
        {"a number too large for a double", [&] { return emtech("1e400"); }, "refused not JSON: The data is not valid JSON: "},
        {"cue numbers at the edges",
         [&] { return hudson(R"({"1":{"cue":1.7976931348623157e308,"state":"Running","label":"a"},"2":{"cue":-0.0,"state":"x","label":"b"},"3":{"cue":5e-324,"state":"x","label":"c"}})"); },
         "1=1.7976931348623157e+308/a;2=-0/b;3=5e-324/c;"},
        {"a playback given twice in a table", [&] { return hudson(R"({"1":{"cue":1,"state":"x","label":"a"},"1":{"cue":2,"state":"x","label":"b"}})"); },
         "1=2/b;"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
}

} // namespace
} // namespace cue_feed_datagram_test
} // namespace kestrin
