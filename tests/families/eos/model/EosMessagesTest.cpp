#include "families/eos/model/EosMessages.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace eos_messages_test {
namespace {

using namespace EosMessages;
using A = CuePhotoCueListTrigger::Action;

OSCArgument s(const char* text) { return OSCArgument(std::string(text)); }
OSCArgument i(std::int32_t value) { return OSCArgument(value); }

OSCMessage report(std::string bank, const char* cue, std::int32_t duration, std::int32_t remaining,
                  const char* label = "Label", const char* note = "") {
    return OSCMessage{"/eos/out/cuelist/" + bank + "/0", {s("0"), s(cue), s(label), s(note), i(0), i(0), i(duration), i(remaining)}};
}

TEST(EosMessages, ClassifiesByLinkAndPrefix) {
    struct Case {
        const char* what;
        OSCMessage message;
        Link link;
        std::size_t kind; // index in Received
    };
    const Case cases[] = {
        {"show name, main", {"/eos/out/show/name", {s("Gala")}}, Link::main, 1},
        {"show name, controls", {"/eos/out/show/name", {s("Gala")}}, Link::controls, 1},
        {"ping, main", {"/eos/out/ping", {}}, Link::main, 2},
        {"ping, controls", {"/eos/out/ping", {}}, Link::controls, 2},
        {"log message", {"/eos/out/event/logmessage", {s("Saved")}}, Link::main, 3},
        {"log message without text", {"/eos/out/event/logmessage", {i(3)}}, Link::main, 0},
        {"log message on controls", {"/eos/out/event/logmessage", {s("Saved")}}, Link::controls, 0},
        {"cue report, main", report("1001", "12 Go", 3000, 3000), Link::main, 4},
        {"cue report on controls", report("1001", "12 Go", 3000, 3000), Link::controls, 0},
        {"exactly the prefix", {"/eos/out", {}}, Link::main, 0},
        {"prefix without slash", {"/eos/outside", {}}, Link::main, 0},
        {"own command, controls", {"/kestrin/record/snapshot", {}}, Link::controls, 5},
        {"own command, main", {"/kestrin/record/snapshot", {}}, Link::main, 0},
        {"own command behind the prefix", {"/eos/out/kestrin/record/snapshot", {}}, Link::controls, 0},
        {"other", {"/eos/in/ping", {}}, Link::main, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(c.message, c.link).index(), c.kind) << c.what;
    EXPECT_EQ(std::get<LogMessage>(classify(OSCMessage{"/eos/out/event/logmessage", {s("Saved")}}, Link::main)).text,
              "Saved");
    const OSCPacket bundle{OSCBundle{OSCTimeTag{}, {OSCPacket{OSCMessage{"/eos/out/show/name", {}}}}}};
    EXPECT_TRUE(std::holds_alternative<Ignored>(classify(bundle, Link::main)));
}

TEST(EosMessages, CueListReportsAreCheckedWhole) {
    const auto good = std::get<CueListReport>(classify(report("1001", "12 Go now", 3000, 2500, "Up", "n"), Link::main));
    EXPECT_EQ(good.listNumber, 1);
    EXPECT_EQ(good.cueNumber, QStringLiteral("12"));
    EXPECT_EQ(good.label, QStringLiteral("Up"));
    EXPECT_EQ(good.note, QStringLiteral("n"));
    EXPECT_EQ(good.duration, 3000);
    EXPECT_EQ(good.remaining, 2500);
    EXPECT_EQ(std::get<CueListReport>(classify(report("+1001", "1", 0, 0), Link::main)).listNumber, 1);
    EXPECT_EQ(std::get<CueListReport>(classify(report("1000", "1", 0, 0), Link::main)).listNumber, 0);
    EXPECT_EQ(std::get<CueListReport>(classify(report("-5", "1", 0, 0), Link::main)).listNumber, -1005);

    auto floatRemaining = report("1001", "1", 0, 0);
    floatRemaining.arguments[7] = OSCArgument(1.5f);
    auto stringLabel = report("1001", "1", 0, 0);
    stringLabel.arguments[2] = i(4);
    auto short7 = report("1001", "1", 0, 0);
    short7.arguments.pop_back();
    const OSCMessage refused[] = {
        report("1001x", "1", 0, 0), report("", "1", 0, 0), report("+-1", "1", 0, 0),
        report("99999999999999999999", "1", 0, 0), report("-9223372036854775807", "1", 0, 0),
        {"/eos/out/cuelist/1001/0/extra", report("1001", "1", 0, 0).arguments},
        {"/eos/out/cuelist/1001", report("1001", "1", 0, 0).arguments},
        floatRemaining, stringLabel, short7,
    };
    for (const auto& message : refused) {
        EXPECT_TRUE(std::holds_alternative<Ignored>(classify(message, Link::main))) << message.address;
    }
}

TEST(EosMessages, ProgressText) {
    struct Case {
        std::int64_t duration, remaining;
        const char* text;
    };
    for (const auto& c : {Case{0, 0, "0.0s 100%"}, Case{5000, 5000, "0.0s 0%"}, Case{5000, 0, "5.0s 100%"},
                          Case{5000, 2500, "2.5s 50%"}, Case{3000, 1000, "2.0s 67%"}}) {
        EosCue cue;
        cue.duration = c.duration;
        cue.timeRemaining = c.remaining;
        EXPECT_EQ(cue.progressText(), QString::fromLatin1(c.text));
    }
}

class Tracker : public ::testing::Test {
protected:
    void SetUp() override { EXPECT_EQ(tracker_.setCueLists({1}), std::vector<std::int64_t>{1}); }
    std::optional<CueTracker::Outcome> send(const char* cue, std::int32_t duration, std::int32_t remaining,
                                            const char* label = "Label", std::string bank = "1001") {
        now_ = now_.addMSecs(100);
        return tracker_.handle(std::get<CueListReport>(classify(report(bank, cue, duration, remaining, label), Link::main)), now_);
    }
    CueTracker tracker_;
    QDateTime t0_ = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    QDateTime now_ = t0_;
};

TEST_F(Tracker, OneCueFromExecuteToComplete) {
    auto first = send("12 Go", 3000, 3000);
    ASSERT_TRUE(first && first->cue);
    EXPECT_EQ(first->cue->number, QStringLiteral("12"));
    const QDateTime received = first->cue->received;
    EXPECT_EQ(first->deferred, std::vector{A::execute});
    EXPECT_EQ(first->stompCueNumber, std::nullopt);

    auto running = send("12", 3000, 1500);
    ASSERT_TRUE(running && running->cue);
    EXPECT_EQ(running->cue->received, received);
    EXPECT_EQ(running->cue->timeRemaining, 1500);
    EXPECT_TRUE(running->deferred.empty());
    EXPECT_EQ(send("12", 9000, 1500), std::nullopt) << "a change of duration alone is not taken";

    auto done = send("12", 3000, 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->deferred, std::vector{A::complete});
    EXPECT_TRUE(tracker_.previousTransitions().empty());
}

TEST_F(Tracker, ANewCueStompsARunningOneAndKeepsTheTransition) {
    send("12", 3000, 3000);
    send("12", 3000, 1500);
    auto next = send("5", 2000, 2000);
    ASSERT_TRUE(next && next->cue);
    EXPECT_EQ(next->stompCueNumber, std::optional<QString>(QStringLiteral("12")));
    EXPECT_EQ(next->deferred, std::vector{A::execute});
    const auto& transition = tracker_.previousTransitions().at(1);
    EXPECT_EQ(transition.previousCue.number, QStringLiteral("12"));
    EXPECT_EQ(transition.transitionedAt, next->cue->received);
    // Active from the first report (+100 ms) to the new cue (+300 ms).
    EXPECT_DOUBLE_EQ(transition.previousRunSeconds(), 0.2);

    // A finished cue is replaced without a stomp; a new cue already at its end completes too.
    send("5", 2000, 0);
    auto ended = send("6", 0, 0);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->stompCueNumber, std::nullopt);
    EXPECT_EQ(ended->deferred, (std::vector{A::execute, A::complete}));
}

TEST_F(Tracker, ClearingAndUnobservedLists) {
    auto empty = send("1", 0, -1);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->cue, std::nullopt);
    EXPECT_TRUE(tracker_.previousTransitions().empty());

    auto first = send("1", 0, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->deferred, std::vector{A::complete});
    auto cleared = send("1", 0, -1);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->cue, std::nullopt);
    EXPECT_TRUE(cleared->deferred.empty());
    EXPECT_EQ(tracker_.previousTransitions().at(1).previousCue.number, QStringLiteral("1"));
    EXPECT_FALSE(tracker_.activeCues().at(1).has_value());

    EXPECT_EQ(send("3", 0, 0, "L", "1002"), std::nullopt) << "list 2 is not observed";
    EXPECT_EQ(tracker_.setCueLists({2, 1}), std::vector<std::int64_t>{2});
    EXPECT_TRUE(send("3", 0, 0, "L", "1002").has_value());
    EXPECT_EQ(tracker_.setCueLists({2}), std::vector<std::int64_t>{});
    EXPECT_FALSE(tracker_.previousTransitions().count(1));
    EXPECT_EQ(send("1", 0, 0), std::nullopt) << "list 1 was removed";
}

TEST(EosMessages, LabelOrNoteChangesOfTheSameCueArePushedWithoutPhotos) {
    CueTracker tracker;
    tracker.setCueLists({1});
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    const auto parse = [](const OSCMessage& m) { return std::get<CueListReport>(classify(m, Link::main)); };
    ASSERT_TRUE(tracker.handle(parse(report("1001", "4", 1000, 500, "A")), t));
    const auto relabelled = tracker.handle(parse(report("1001", "4", 1000, 500, "B")), t.addSecs(1));
    ASSERT_TRUE(relabelled && relabelled->cue);
    EXPECT_EQ(relabelled->cue->label, QStringLiteral("B"));
    EXPECT_EQ(relabelled->cue->received, t);
    EXPECT_TRUE(relabelled->deferred.empty());
    const auto renoted = tracker.handle(parse(report("1001", "4", 1000, 500, "B", "note")), t.addSecs(2));
    ASSERT_TRUE(renoted && renoted->cue);
    EXPECT_EQ(renoted->cue->note, QStringLiteral("note"));
}

} // namespace
} // namespace eos_messages_test
} // namespace kestrin
