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

} // namespace
} // namespace kestrin
