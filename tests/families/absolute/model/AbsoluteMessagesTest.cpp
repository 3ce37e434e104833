#include "families/absolute/model/AbsoluteMessages.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Refusal = CueFeedDatagram::Refusal;
using State = AbsolutePlaybackInfo::State;

std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::optional<Refusal> refusalOf(const std::string& text) {
    try {
        (void)AbsoluteMessages::decodeDatagram(bytes(text));
        return std::nullopt;
    } catch (const CueFeedDatagram::RefusedError& error) {
        return error.refusal();
    }
}

std::string withCurrent(const std::string& cue, const std::string& rest = "") {
    return R"({"absoluteMotionControl":"amc","currentCue":)" + cue + rest + "}";
}

TEST(AbsoluteMessages, RefusesWholeDatagramsThatAreNotOfTheShape) {
    const std::string cue = R"({"number":"5","label":"Open"})";
    struct Case {
        const char* what;
        std::string text;
        std::optional<Refusal> refusal;
    };
    const Case cases[] = {
        {"minimal", withCurrent(cue), std::nullopt},
        {"pending and io null", withCurrent(cue, R"(,"pendingCue":null,"io":null)"), std::nullopt},
        {"unknown members ignored", withCurrent(cue, R"(,"extra":[1,2,{"x":3}])"), std::nullopt},
        {"no current cue", R"({"absoluteMotionControl":"amc"})", Refusal::wrongShape},
        {"current cue null", withCurrent("null"), Refusal::wrongShape},
        {"controller text missing", R"({"currentCue":{"number":"5","label":"Open"}})", Refusal::wrongShape},
        {"cue number is a number", withCurrent(R"({"number":5,"label":"Open"})"), Refusal::wrongShape},
        {"pending cue without label", withCurrent(cue, R"(,"pendingCue":{"number":"6"})"), Refusal::wrongShape},
        {"state missing", withCurrent(R"({"number":"5","label":"","playback":{"1":{}}})"), Refusal::wrongShape},
        {"state a number", withCurrent(R"({"number":"5","label":"","playback":{"1":{"state":1}}})"),
         Refusal::wrongShape},
        {"skipped name, bad value", withCurrent(R"({"number":"5","label":"","playback":{"x":3}})"),
         Refusal::wrongShape},
        {"playback table an array", withCurrent(R"({"number":"5","label":"","playback":[]})"), Refusal::wrongShape},
        {"io enabled a string", withCurrent(cue, R"(,"io":[{"name":"A","enabled":"true"}])"), Refusal::wrongShape},
        {"io enabled a number", withCurrent(cue, R"(,"io":[{"name":"A","enabled":1}])"), Refusal::wrongShape},
        {"one bad io element", withCurrent(cue, R"(,"io":[{"name":"A","enabled":true},7])"), Refusal::wrongShape},
        {"top level an array", "[1,2]", Refusal::wrongShape},
        {"top level a string", R"("cue")", Refusal::wrongShape},
        {"not JSON", "{\"absoluteMotionControl\":", Refusal::notJSON},
        {"empty", "", Refusal::notJSON},
        {"invalid UTF-8", withCurrent("{\"number\":\"\xff\",\"label\":\"\"}"), Refusal::notJSON},
        {"nested deeply", withCurrent(cue, ",\"extra\":" + std::string(40, '[') + std::string(40, ']')),
         Refusal::tooDeep},
        {"a very wide object", withCurrent(cue, [] {
             std::string members;
             for (int i = 0; i < 600; ++i) members += ",\"k" + std::to_string(i) + "\":0";
             return members;
         }()),
         Refusal::tooDeep},
        {"oversized", withCurrent(cue, ",\"pad\":\"" + std::string(CueFeedDatagram::maxBytes, 'x') + "\""),
         Refusal::oversized},
    };
    for (const auto& c : cases) EXPECT_EQ(refusalOf(c.text), c.refusal) << c.what;
}

TEST(AbsoluteMessages, ReadsCuesPlaybacksAndVariables) {
    const auto info = AbsoluteMessages::decodeDatagram(bytes(
        R"({"io":[{"name":"A","enabled":true},{"name":"B","enabled":false}],"pendingCue":{"number":"6","label":"Next",)"
        R"("playback":{"9":{"state":"running"}}},"absoluteMotionControl":"amc 2",)"
        R"("currentCue":{"number":"5.5","label":"Open","playback":{"1":{"state":"Running"},"2":{"state":"stopped"}}}})"));
    EXPECT_EQ(info.absoluteMotionControl, QStringLiteral("amc 2"));
    EXPECT_EQ(info.currentCue.number, QStringLiteral("5.5"));
    EXPECT_EQ(info.currentCue.label, QStringLiteral("Open"));
    ASSERT_TRUE(info.currentCue.playback);
    EXPECT_EQ(info.currentCue.playback->playbacks,
              (std::vector<std::pair<std::int64_t, AbsolutePlaybackInfo>>{{1, {State::running}}, {2, {State::stopped}}}));
    ASSERT_TRUE(info.pendingCue);
    EXPECT_EQ(info.pendingCue->number, QStringLiteral("6"));
    EXPECT_EQ(info.io, (std::vector<AbsoluteIOVariable>{{QStringLiteral("A"), true}, {QStringLiteral("B"), false}}));

    const auto empty = AbsoluteMessages::decodeDatagram(bytes(withCurrent(R"({"number":"1","label":""})", R"(,"io":[])")));
    ASSERT_TRUE(empty.io);
    EXPECT_TRUE(empty.io->empty());
    EXPECT_FALSE(empty.currentCue.playback);
}

// A text the same as in the last datagram is that one, shared; any other is
// read anew, and what is read never depends on the last datagram.
TEST(AbsoluteMessages, TextsTheSameAsInTheLastDatagramAreShared) {
    const auto read = [](const std::string& text, const AbsoluteInfo* previous) {
        return CueFeedDatagram::decodeWith(
            bytes(text), [&](const CueFeedDatagram::Value& json) { return AbsoluteMessages::decode(json, previous); });
    };
    const auto last = read(R"({"absoluteMotionControl":"amc","currentCue":{"number":"5","label":"Open é"},)"
                           R"("io":[{"name":"A","enabled":true},{"name":"B","enabled":false}]})",
                           nullptr);
    const auto next = R"({"absoluteMotionControl":"amc","currentCue":{"number":"5","label":"Open éa"},)"
                      R"("pendingCue":{"number":"5","label":"Next"},)"
                      R"("io":[{"name":"B","enabled":true},{"name":"B","enabled":true},{"name":"C","enabled":true}]})";
    const auto info = read(next, &last);
    EXPECT_EQ(info, read(next, nullptr));
    const auto shared = [](const QString& a, const QString& b) { return a.constData() == b.constData(); };
    EXPECT_TRUE(shared(info.absoluteMotionControl, last.absoluteMotionControl));
    EXPECT_TRUE(shared(info.currentCue.number, last.currentCue.number));
    // A text that begins with the last one is another.
    EXPECT_EQ(info.currentCue.label, QStringLiteral("Open éa"));
    // The pending cue is matched with the last pending cue only.
    ASSERT_TRUE(info.pendingCue);
    EXPECT_FALSE(shared(info.pendingCue->number, last.currentCue.number));
    // Variables are matched by place: the first is now B where A was, the
    // second is B at B's place, the third had none.
    ASSERT_TRUE(info.io);
    ASSERT_EQ(info.io->size(), 3u);
    EXPECT_EQ((*info.io)[0].name, QStringLiteral("B"));
    EXPECT_TRUE(shared((*info.io)[1].name, (*last.io)[1].name));
    EXPECT_EQ((*info.io)[2].name, QStringLiteral("C"));
}

TEST(AbsoluteMessages, StateTextsOutsideTheFourReadAsStopped) {
    const std::pair<const char*, State> cases[] = {
        {"running", State::running}, {"Running", State::running}, {"stopped", State::stopped},
        {"Stopped", State::stopped}, {"RUNNING", State::stopped},  {"STOPPED", State::stopped},
        {"paused", State::stopped},  {"", State::stopped},
    };
    for (const auto& [text, state] : cases) {
        const auto info = AbsoluteMessages::decodeDatagram(bytes(withCurrent(
            std::string(R"({"number":"1","label":"","playback":{"4":{"state":")") + text + R"("}}})")));
        ASSERT_TRUE(info.currentCue.playback) << text;
        EXPECT_EQ(info.currentCue.playback->playbacks.at(0).second.state, state) << text;
    }
}

TEST(AbsoluteMessages, PlaybackNamesAreSignedDecimalNumbers) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"7", 7}, {"+7", 7}, {"007", 7}, {"-3", -3}, {"-0", 0},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"+-3", std::nullopt}, {"7a", std::nullopt}, {" 7", std::nullopt}, {"7 ", std::nullopt},
        {"0x7", std::nullopt}, {"٣", std::nullopt},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(AbsoluteMessages::playbackNumber(name), number) << name;

    // One entry for the three spellings of 7, at the first's place, holding the last.
    const auto info = AbsoluteMessages::decodeDatagram(bytes(withCurrent(
        R"({"number":"1","label":"","playback":{"7":{"state":"running"},"-3":{"state":"running"},)"
        R"("x":{"state":"running"},"+7":{"state":"stopped"},"007":{"state":"stopped"}}})")));
    EXPECT_EQ(info.currentCue.playback->playbacks,
              (std::vector<std::pair<std::int64_t, AbsolutePlaybackInfo>>{{7, {State::stopped}}, {-3, {State::running}}}));
}

AbsoluteInfo cueInfo(const char* number, std::vector<std::pair<std::int64_t, State>> playbacks,
                     bool withTable = true) {
    AbsoluteInfo info;
    info.currentCue.number = QString::fromLatin1(number);
    if (withTable) {
        AbsolutePlayback table;
        for (const auto& [n, s] : playbacks) table.playbacks.emplace_back(n, AbsolutePlaybackInfo{s});
        info.currentCue.playback = table;
    }
    return info;
}

TEST(AbsoluteCueProvider, RunningPlaybacksKeepTheirStartWhileTheCueStays) {
    const AbsoluteTime t0{1s};
    const AbsoluteTime now{5s};
    AbsoluteCueProvider previous = AbsoluteCueProvider::make(cueInfo("5", {{1, State::running}}), nullptr, t0);
    ASSERT_EQ(previous.received(1), t0);

    const auto same = AbsoluteCueProvider::make(cueInfo("5", {{1, State::running}, {2, State::running}}), &previous, now);
    EXPECT_EQ(same.received(1), t0);
    EXPECT_EQ(same.received(2), now);

    const auto other = AbsoluteCueProvider::make(cueInfo("6", {{1, State::running}, {2, State::running}}), &previous, now);
    EXPECT_EQ(other.received(1), now);
    EXPECT_EQ(other.received(2), now);

    const auto stopped = AbsoluteCueProvider::make(cueInfo("5", {{1, State::stopped}}), &previous, now);
    EXPECT_FALSE(stopped.received(1));

    const auto noTable = AbsoluteCueProvider::make(cueInfo("5", {}, false), &previous, now);
    EXPECT_TRUE(noTable.playbacks.empty());
    EXPECT_TRUE(noTable.playbacksReceived.empty());

    // Times take no part in equality; order does.
    EXPECT_EQ(AbsoluteCueProvider::make(cueInfo("5", {{1, State::running}}), nullptr, now), previous);
    EXPECT_NE(AbsoluteCueProvider::make(cueInfo("5", {{2, State::running}, {1, State::running}}), nullptr, now),
              AbsoluteCueProvider::make(cueInfo("5", {{1, State::running}, {2, State::running}}), nullptr, now));
}

TEST(AbsoluteCueProvider, StatesTextFollowsTheAskedOrder) {
    const auto provider = AbsoluteCueProvider::make(cueInfo("5", {{1, State::running}, {-2, State::stopped}}), nullptr,
                                                    AbsoluteTime{});
    const QString running = localized("WIDGET_ABSOLUTE_PLAYBACK_STATE_RUNNING_LABEL");
    const QString stopped = localized("WIDGET_ABSOLUTE_PLAYBACK_STATE_STOPPED_LABEL");
    EXPECT_EQ(provider.playbackStatesText({1, 3}), QStringLiteral("1: ") + running + QStringLiteral(", 3: Unknown"));
    EXPECT_EQ(provider.playbackStatesText({-2, 1, 1}),
              QStringLiteral("-2: ") + stopped + QStringLiteral(", 1: ") + running + QStringLiteral(", 1: ") + running);
    EXPECT_EQ(provider.playbackStatesText({}), QString());
    EXPECT_NE(running, QStringLiteral("WIDGET_ABSOLUTE_PLAYBACK_STATE_RUNNING_LABEL"));
}

} // namespace
} // namespace kestrin
