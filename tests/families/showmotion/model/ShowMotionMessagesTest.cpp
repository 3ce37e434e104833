// The ShowMotion datagram reader against datagrams of the test controller
// and hand-written hostile ones.
#include "families/showmotion/model/ShowMotionMessages.h"

#include "models/network/cuefeed/CueFeedDatagram.h"
#include "support/peers/ShowMotionControllerPeer.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace show_motion_messages_test {
namespace {

using State = ShowMotionPlayback::State;
using test::showMotionDatagram;

ShowMotionInfo read(const std::string& text) {
    return ShowMotionMessages::decodeDatagram({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(ShowMotionMessages, ADatagramGivesItsPlaybackAndUnknownStatesAreFaults) {
    const struct {
        std::string state;
        State want;
    } states[] = {{"Running", State::running},   {"Completed", State::completed}, {"Loaded", State::loaded},
                  {"System Fault", State::systemFault}, {"Paused", State::systemFault}, {"running", State::systemFault}};
    for (const auto& [text, want] : states) {
        const auto info = read(showMotionDatagram("12.5", text, "Fly in", "Rig A"));
        EXPECT_EQ(info.showMotion, QStringLiteral("Rig A"));
        EXPECT_EQ(info.playback.cue, 12.5);
        EXPECT_EQ(info.playback.state, want) << text;
        EXPECT_EQ(info.playback.label, QStringLiteral("Fly in"));
    }
    // 5 and 5.0 are the same cue.
    EXPECT_EQ(read(showMotionDatagram("5", "Running", "A")), read(showMotionDatagram("5.0", "Running", "A")));
    const std::pair<double, const char*> numbers[] = {{5, "5.0"}, {12.5, "12.5"}, {0.1, "0.1"}, {-0.0, "-0.0"},
                                                      {1e308, "1.0e+308"}};
    for (const auto& [cue, text] : numbers) EXPECT_EQ(CueFeedDatagram::cueNumberText(cue), QString::fromLatin1(text));
}

TEST(ShowMotionMessages, MalformedDatagramsAreRefusedWithTheirReason) {
    using Refusal = CueFeedDatagram::Refusal;
    const std::pair<std::string, Refusal> refused[] = {
        {R"({"showMotion":"SM","playback":{"cue":1,"state":"Running"}})", Refusal::wrongShape},          // no label
        {R"({"showMotion":"SM","playback":{"cue":"1","state":"Running","label":""}})", Refusal::wrongShape},
        {R"({"showMotion":7,"playback":{"cue":1,"state":"Running","label":""}})", Refusal::wrongShape},
        {R"({"showMotion":"SM","playback":[1]})", Refusal::wrongShape},
        {R"({"playback":{"cue":1,"state":"Running","label":""}})", Refusal::wrongShape},
        {showMotionDatagram("1e400", "Running", "Huge"), Refusal::notJSON},                         // past a double
        {showMotionDatagram("1", "Running", "A") + " {}", Refusal::notJSON},                           // trailing text
        {"{\"showMotion\":\"\xFF\",\"playback\":{}}", Refusal::notJSON},                              // bad UTF-8
        {std::string(64, '[') + std::string(64, ']'), Refusal::tooDeep},
        {std::string(CueFeedDatagram::maxBytes + 1, ' '), Refusal::oversized},
    };
    for (const auto& [text, reason] : refused) {
        try {
            read(text);
            ADD_FAILURE() << "read: " << text.substr(0, 80);
        } catch (const CueFeedDatagram::RefusedError& error) {
            EXPECT_EQ(error.refusal(), reason) << text.substr(0, 80) << ": " << error.what();
        }
    }
}

} // namespace
} // namespace show_motion_messages_test
} // namespace kestrin
