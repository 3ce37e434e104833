// What surrounds the one JSON text of a cue-feed datagram, for every family
// that reads one: blanks are allowed, a NUL or a second text is not JSON.
#include "families/absolute/model/AbsoluteMessages.h"
#include "families/emtech/model/EmtechMessages.h"
#include "families/hudson/model/HudsonMessages.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrin {
namespace {

using Refusal = CueFeedDatagram::Refusal;
using namespace std::string_literals;

struct Family {
    const char* name;
    std::string good; // a datagram the family reads
    std::function<void(std::span<const std::uint8_t>)> decode;
};

const Family families[] = {
    {"Absolute", R"({"absoluteMotionControl":"amc","currentCue":{"number":"5","label":"Open"}})",
     [](std::span<const std::uint8_t> b) { (void)AbsoluteMessages::decodeDatagram(b); }},
    {"Emtech", R"({"empireTechnicalFabricationConsole":"ETF","playbacks":[],"axes":[]})",
     [](std::span<const std::uint8_t> b) { (void)EmtechMessages::decodeDatagram(b); }},
    {"Hudson", R"({"hudsonScenic":"HS","playback":{"1":{"cue":5,"state":"Running","label":"Open"}}})",
     [](std::span<const std::uint8_t> b) { (void)HudsonMessages::decodeDatagram(b); }},
};

std::optional<Refusal> refusalOf(const Family& family, const std::string& text) {
    try {
        family.decode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return std::nullopt;
    } catch (const CueFeedDatagram::RefusedError& error) {
        return error.refusal();
    }
}

TEST(CueFeedDatagram, ADatagramHoldsOneJSONTextAndNothingElse) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& good)> datagram;
        std::optional<Refusal> refusal;
    };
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
    for (const auto& family : families) {
        for (const auto& c : cases)
            EXPECT_EQ(refusalOf(family, c.datagram(family.good)), c.refusal) << family.name << ": " << c.what;
    }
}

// The document read from a datagram, and the limits it is read under: what
// any parser could read its own way (a key given twice, numbers at the edges
// of their kinds) and each bound just within and just beyond.
TEST(CueFeedDatagram, ReadsTheDocumentUnderItsLimits) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const auto members = [](std::size_t count) {
        std::string text = "{";
        for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
        return text + "}";
    };
    const auto values = [](std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 1; i < count; ++i) text += i > 1 ? ",0" : "0";
        return text + "]";
    };
    struct Case {
        const char* what;
        std::string text;
        std::optional<stored::Json> document; // none: refused
        std::optional<Refusal> refusal;
    };
    const auto json = [](const char* text) { return stored::Json::parse(text); };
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
            ASSERT_TRUE(c.document) << "read, not refused";
            EXPECT_EQ(document, *c.document);
            EXPECT_EQ(document.dump(), c.document->dump());
        } catch (const CueFeedDatagram::RefusedError& error) {
            EXPECT_EQ(std::optional<Refusal>(error.refusal()), c.refusal) << error.what();
        }
    }
}

} // namespace
} // namespace kestrin
