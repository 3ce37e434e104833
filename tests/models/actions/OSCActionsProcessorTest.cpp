// The OSC actions processor's commands, with liblo's oscsend as the peer over
// a real UDP socket into an OSC actions source, and a double of the recorder,
// the show document and the application behind it.
#include "foundation/LocalizedStringResource.h"
#include "foundation/SerialQueue.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "models/actions/OSCActionsProcessor.h"
#include "support/ActionsTargetsDouble.h"
#include "support/ChildProcess.h"
#include "support/FakeComputerName.h"
#include "support/LogLines.h"
#include "support/Fixtures.h"
#include "support/NetworkModelFakes.h"
#include "app/AppCoordinator.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Calls = std::vector<std::string>;

class OSCActionsProcessorTest : public ::testing::Test {
protected:
    void SetUp() override { processor.setTargets(targets->targets(targets)); }
    void TearDown() override {
        if (handler) handler->stop();
        handler.reset();
        spinFor(20ms);
        SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {});
    }

    void listen(std::uint16_t port) {
        connection = makeOSCActionsConnection();
        connection->setPort(port);
        connection->setHostname("127.0.0.1");
        connection->setInterface("lo");
        connection->setEnabled(true);
        handler = OSCActionsConnectionHandler::make(connection, nullptr, std::nullopt, discovery,
                                                    processor.sink({connection->id(), systemCommands}));
        handler->start();
        ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 2s));
        port_ = port;
    }

    // Sends with oscsend and waits until the processor has handled it and
    // the main thread has run what it posted.
    void oscsend(const std::string& address, const std::vector<std::string>& typesAndArguments = {}) {
        // The source drops the same address again within 0.1 s on its own.
        if (address == lastSent_) std::this_thread::sleep_for(OSCActionsProcessor::repeatInterval + 20ms);
        lastSent_ = address;
        const auto before = processor.receivedCount();
        std::vector<std::string> args{"oscsend", "127.0.0.1", std::to_string(port_), address};
        args.insert(args.end(), typesAndArguments.begin(), typesAndArguments.end());
        ASSERT_EQ(test::runProgram(args).exitCode, 0);
        ASSERT_TRUE(spinUntil([&] { return processor.receivedCount() > before; }, 2s)) << address;
        settle();
    }

    void settle() {
        processor.queue()->sync([] {});
        spinFor(10ms);
    }

    const DiscoveryService::Environment discovery{std::make_shared<test::FakeComputerName>(), {}};
    std::shared_ptr<std::atomic<bool>> systemCommands = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<test::ActionsTargetsDouble> targets = test::ActionsTargetsDouble::make();
    OSCActionsProcessor processor;
    std::shared_ptr<OSCActionsConnection> connection;
    std::shared_ptr<OSCActionsConnectionHandler> handler;
    std::uint16_t port_ = 0;
    std::string lastSent_;
};

TEST_F(OSCActionsProcessorTest, CommandsOverUDPReachTheRecorderAndTheDocument) {
    listen(39161);
    struct Case {
        std::string address;
        std::vector<std::string> arguments; // oscsend's types, then values
        bool recording;
        Calls calls;
    };
    const Case cases[] = {
        {"/kestrin/record/start", {}, false, {"toggleRecording(osc)"}},
        {"/kestrin/record/start", {}, true, {}},
        {"/kestrin/record/start", {"f", "0"}, false, {}},
        {"/kestrin/record/start", {"f", "1"}, false, {"toggleRecording(osc)"}},
        {"/kestrin/record/start", {"i", "0"}, false, {"toggleRecording(osc)"}},
        {"/kestrin/record/start", {"s", "go"}, false, {"toggleRecording(osc)"}},
        {"/kestrin/record/stop", {}, true, {"stopRecording(osc)"}},
        {"/kestrin/record/stop", {"f", "0"}, true, {}},
        {"/kestrin/record/toggle", {}, true, {"toggleRecording(osc)"}},
        {"/kestrin/record/snapshot", {}, false, {"takeSnapshot()"}},
        {"/kestrin/record/snapshot", {"f", "0"}, false, {}},
        {"/kestrin/record/start/", {}, false, {}},
        {"/kestrin/record", {}, false, {}},
        {"/kestrin/Record/start", {}, false, {}},
        {"/kestrinx/record/start", {}, false, {}},
        {"/kestrin/showname/set", {"s", "Big\nShow\r"}, false, {"setShowName(BigShow)"}},
        {"/kestrin/showname/set", {"s", ""}, false, {}},
        {"/kestrin/showname/set", {"i", "5"}, false, {}},
        {"/kestrin/shownumber/set", {"i", "5"}, false, {"setShowNumber(5)"}},
        {"/kestrin/shownumber/set", {"f", "6"}, false, {}},
        {"/kestrin/shownumber/set", {"s", "6"}, false, {}},
        {"/kestrin/shownumber/set", {"i", "0"}, false, {}},
        {"/kestrin/shownumber/set", {"i", "1000"}, false, {}},
        {"/kestrin/shownumber/plus", {}, false, {"incrementShowNumber()"}},
        {"/kestrin/shownumber/minus", {}, false, {"decrementShowNumber()"}},
        {"/kestrin/shownumber/minus", {"f", "0"}, false, {}},
        {"/kestrin/shownumber/reset", {}, false, {"setShowNumber(1)"}},
        {"/kestrin/composition/set", {"i", "2"}, false, {"activateComposition(2)"}},
        {"/kestrin/composition/set", {}, false, {}},
        {"/kestrin/composition/set", {"f", "2"}, false, {}},
        // A source that does not enable them never quits or shuts down.
        {"/kestrin/system/quit", {}, false, {}},
        {"/kestrin/system/shutdown", {}, false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address + (test.arguments.empty() ? "" : " " + test.arguments.back()));
        targets->setRecording(test.recording);
        targets->clear();
        oscsend(test.address, test.arguments);
        EXPECT_EQ(targets->calls(), test.calls);
    }
}

TEST_F(OSCActionsProcessorTest, SystemCommandsOnlyFromASourceThatEnablesThem) {
    listen(39162);
    systemCommands->store(true);
    oscsend("/kestrin/system/quit");
    oscsend("/kestrin/system/shutdown");
    oscsend("/kestrin/system/quit", {"f", "0"});
    EXPECT_EQ(targets->calls(), (Calls{"quit()", "requestShutDown()"}));
    // Switched off again: taken effect without a restart.
    systemCommands->store(false);
    targets->clear();
    oscsend("/kestrin/system/shutdown");
    EXPECT_EQ(targets->calls(), Calls{});
    // The show connections that forward "/kestrin" hand over without rights.
    processor.sink()(OSCMessage{"/kestrin/system/quit", {}});
    settle();
    EXPECT_EQ(targets->calls(), Calls{});
}

TEST_F(OSCActionsProcessorTest, TheActionsIdIsRequiredWhileInUse) {
    listen(39163);
    processor.updateActionsId(5);
    oscsend("/kestrin/5/record/snapshot");
    oscsend("/kestrin/record/snapshot");
    oscsend("/kestrin/6/record/snapshot");
    EXPECT_EQ(targets->calls(), Calls{"takeSnapshot()"});

    struct Case {
        std::string address;
        std::optional<std::int64_t> id;
        std::optional<std::string> command;
    };
    const Case cases[] = {
        {"/kestrin/5/record/start", 5, "/record/start"},
        {"/kestrin/05/record/start", 5, "/record/start"},
        {"/kestrin/+5/record/start", 5, "/record/start"},
        {"/kestrin/-5/record/start", -5, "/record/start"},
        {"/kestrin/record/start", 5, std::nullopt},
        {"/kestrin/6/record/start", 5, std::nullopt},
        {"/kestrin/5a/record/start", 5, std::nullopt},
        {"/kestrin/+/record/start", 5, std::nullopt},
        {"/kestrin/+-5/record/start", 5, std::nullopt},
        {"/kestrin/-+5/record/start", 5, std::nullopt},
        {"/kestrin/--5/record/start", -5, std::nullopt},
        {"/kestrin/5/record/st art", 5, std::nullopt},
        {"/kestrin/5/", 5, "/5/"}, // kept: matches no command
        {"/kestrin/record/st#art", std::nullopt, "/kestrin/record/st#art"},
        {"/kestrin", std::nullopt, "/kestrin"},
        {"/kestrin//record/start", 5, std::nullopt},
        {"/kestrin/99999999999999999999/record/start", 5, std::nullopt},
        {"/kestrin/5/record/start", std::nullopt, "/5/record/start"}, // kept: matches no command
        {"/kestrin/record/start", std::nullopt, "/record/start"},
        {"/other/record/start", std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address);
        EXPECT_EQ(OSCActionsProcessor::commandAddress(test.address, test.id), test.command);
    }
}

// An address heard by an actions source over UDP and handed on by a show
// connection (an Eos console forwards "/kestrin" addresses) acts once.
TEST_F(OSCActionsProcessorTest, TheSameAddressFromAnActionsSourceAndAShowConnectionActsOnce) {
    listen(39166);
    const auto showConnection = processor.sink();
    oscsend("/kestrin/record/snapshot");
    showConnection(OSCMessage{"/kestrin/record/snapshot", {}});
    settle();
    EXPECT_EQ(targets->calls(), Calls{"takeSnapshot()"});
    // Later than a tenth of a second, it acts again.
    std::this_thread::sleep_for(OSCActionsProcessor::repeatInterval + 20ms);
    showConnection(OSCMessage{"/kestrin/record/snapshot", {}});
    settle();
    EXPECT_EQ(targets->calls(), (Calls{"takeSnapshot()", "takeSnapshot()"}));
}

// Straight into the processor, so that only its own repeat rule is at work.
TEST_F(OSCActionsProcessorTest, RepeatsWithinATenthOfASecondAreDroppedByAddressWhateverTheSource) {
    const OSCActionsOrigin desk{QUuid::createUuid(), nullptr};
    const OSCActionsOrigin other{QUuid::createUuid(), nullptr};
    // What a show connection (an Eos console) hands on.
    const auto showConnection = processor.sink();
    const auto snapshot = OSCMessage{"/kestrin/record/snapshot", {}};
    const auto plus = OSCMessage{"/kestrin/shownumber/plus", {}};

    processor.receive(snapshot, desk);
    processor.receive(snapshot, desk);  // repeat: dropped
    showConnection(snapshot);           // the same address from a show connection: dropped
    processor.receive(snapshot, other); // and from another actions source: dropped
    processor.receive(plus, other);
    processor.receive(snapshot, desk);  // A, B, A: taken
    settle();
    EXPECT_EQ(targets->calls(), (Calls{"takeSnapshot()", "incrementShowNumber()", "takeSnapshot()"}));

    // A refused message still counts as the last one of its address.
    targets->clear();
    processor.receive(OSCMessage{"/kestrin/shownumber/set", {OSCArguments::float32(5)}}, desk);
    processor.receive(OSCMessage{"/kestrin/shownumber/set", {OSCArguments::int32(7)}}, desk);
    settle();
    EXPECT_EQ(targets->calls(), Calls{});
    std::this_thread::sleep_for(150ms);
    processor.receive(OSCMessage{"/kestrin/shownumber/set", {OSCArguments::int32(7)}}, desk);
    // A carriage return after the method name is the same command.
    processor.receive(OSCMessage{"/kestrin/record/toggle\r", {}}, desk);
    settle();
    EXPECT_EQ(targets->calls(), (Calls{"setShowNumber(7)", "toggleRecording(osc)"}));

    // An address that is not valid after the root names no command, but is
    // the last address all the same.
    targets->clear();
    std::this_thread::sleep_for(150ms);
    for (const char* address : {"/kestrin/record/snap shot", "/kestrin/record/snapshot#", "/kestrin/record/snapshot\xC3\xA9"}) {
        processor.receive(snapshot, desk);
        processor.receive(OSCMessage{address, {}}, desk);
    }
    settle();
    EXPECT_EQ(targets->calls(), Calls(3, "takeSnapshot()"));
}

// A burst handed over in one post has the effects of the same messages
// handed over one by one: in order, each through the root, the id, the
// repeat rule and the argument checks. Messages that come alone and the
// bursts of due bundles mix on one source.
TEST(OSCActionsProcessorBurstTest, ABurstHasTheEffectsOfItsMessagesOneByOne) {
    using namespace OSCArguments;
    const std::vector<OSCMessage> messages{
        {"/kestrin/record/start", {}},
        {"/kestrin/record/start", {}}, // repeat: dropped
        {"/kestrin/showname/set", {string("Act\n1")}},
        {"/kestrin/shownumber/set", {float32(5)}}, // refused, but counts as the last address
        {"/kestrin/shownumber/set", {int32(7)}},   // repeat of it: dropped
        {"/other/record/stop", {}},
        {"/kestrin/5/record/stop", {}}, // no id in use: matches nothing
        {"/kestrin/record/toggle\r", {}},
        {"/kestrin/composition/set", {int32(3)}},
        {"/kestrin/shownumber/plus", {float32(0)}}, // a button's release
        {"/kestrin/shownumber/minus", {}},
        {"/kestrin/record/snapshot", {}},
        {"/kestrin/system/quit", {}}, // the source has no system commands
    };
    const Calls expected{"toggleRecording(osc)", "setShowName(Act1)", "toggleRecording(osc)",
                         "activateComposition(3)", "decrementShowNumber()", "takeSnapshot()"};

    // How the messages are handed over: the sizes of consecutive bursts; with
    // loneByReceive a burst of one is a lone message through receive.
    struct Case {
        const char* name;
        std::vector<std::size_t> bursts;
        bool loneByReceive;
    };
    const std::vector<std::size_t> ones(messages.size(), 1);
    const Case cases[] = {
        {"one by one", ones, true},
        {"one burst", {messages.size()}, false},
        {"lone messages and bursts", {1, 3, 1, 1, 4, 3}, true},
        {"bursts of one", ones, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto targets = test::ActionsTargetsDouble::make();
        OSCActionsProcessor processor;
        processor.setTargets(targets->targets(targets));
        const OSCActionsOrigin desk{QUuid::createUuid(), nullptr};
        processor.sink(desk).burst({}); // nothing to take: no effect
        std::size_t at = 0;
        for (const auto size : c.bursts) {
            ASSERT_LE(at + size, messages.size());
            if (size == 1 && c.loneByReceive)
                processor.receive(messages[at], desk);
            else
                processor.sink(desk).burst({messages.begin() + at, messages.begin() + at + size});
            at += size;
        }
        ASSERT_EQ(at, messages.size());
        processor.queue()->sync([] {});
        ASSERT_TRUE(spinUntil([&] { return targets->calls().size() >= expected.size(); }, 2s));
        spinFor(10ms);
        EXPECT_EQ(targets->calls(), expected);
        EXPECT_EQ(processor.receivedCount(), messages.size());
        EXPECT_EQ(processor.lastMessage(), std::optional<OSCMessage>(messages.back()));
    }

    // A sink made from a function of one message takes a burst in order.
    std::vector<std::string> taken;
    const OSCActionsProcessor::Sink recorder = [&](OSCMessage message) { taken.push_back(message.address); };
    recorder.burst({messages.begin(), messages.begin() + 3});
    EXPECT_EQ(taken, (std::vector<std::string>{"/kestrin/record/start", "/kestrin/record/start", "/kestrin/showname/set"}));

    // What a handler may leave in its datagram: the processor's sink takes
    // what acceptance reads past the root test, a recorder takes everything.
    OSCActionsProcessor processor;
    const auto sink = processor.sink();
    const std::pair<const char*, bool> addresses[] = {
        {"/kestrin/record/start", true}, {"/kestrin", true}, {"/kestrinx/record/start", true},
        {"/kestri", false},              {"/eos/out/event/cue/1/2/fire", false}, {"", false},
        {"/Kestrin/record/start", false},
    };
    for (const auto& [address, takes] : addresses) {
        EXPECT_EQ(sink.takes(address), takes) << address;
        EXPECT_TRUE(recorder.takes(address)) << address;
    }
}

TEST_F(OSCActionsProcessorTest, WithoutTargetsCommandsDoNothingAndLineBreaksAreRemoved) {
    OSCActionsProcessor bare;
    bare.receive(OSCMessage{"/kestrin/record/start", {}});
    bare.queue()->sync([] {});
    spinFor(10ms);
    EXPECT_EQ(bare.receivedCount(), 1u);

    const QString breaks = QString::fromUtf8("A\nB\vC\fD\rE") + QChar(0x85) + "F" + QChar(0x2028) + "G" +
                           QChar(0x2029) + "H\tI";
    EXPECT_EQ(OSCActionsProcessor::removeLineBreaks(breaks), QString("ABCDEFGH\tI"));
}

// The application's own wiring: the coordinator's processor and targets, a
// source made by the network model, its setting edited in the document.
class OSCActionsWiringTest : public test::NetworkModelFixture {};

TEST_F(OSCActionsWiringTest, TheSourcesSettingDecidesWhetherSystemCommandsAreCarriedOut) {
    auto env = model->environment();
    env.discovery = {std::make_shared<test::FakeComputerName>(), {}};
    model->setEnvironment(env);
    auto targets = test::ActionsTargetsDouble::make();
    coordinator->setActionsTargets(targets->targets(targets));
    auto source = makeOSCActionsConnection();
    source->setPort(39164);
    source->setInterface("lo");
    source->setEnabled(true);
    document->setActionsConnections({source});
    model->start();
    ASSERT_TRUE(spinUntil([&] { return source->info().status() == ConnectionStatus::listening(); }, 3s));

    auto send = [&](const std::string& address) {
        std::this_thread::sleep_for(OSCActionsProcessor::repeatInterval + 20ms);
        const auto before = coordinator->oscActionsProcessor().receivedCount();
        ASSERT_EQ(test::runProgram({"oscsend", "127.0.0.1", "39164", address}).exitCode, 0);
        ASSERT_TRUE(spinUntil([&] { return coordinator->oscActionsProcessor().receivedCount() > before; }, 2s));
        coordinator->oscActionsProcessor().queue()->sync([] {});
        spinFor(10ms);
    };
    send("/kestrin/system/quit");
    send("/kestrin/record/start");
    EXPECT_EQ(targets->calls(), Calls{"toggleRecording(osc)"});

    targets->clear();
    source->setSystemCommandsEnabled(true);
    // The edit reaches the running handler after the quiet interval, without a restart.
    spinFor(ConnectionBase::interactionInterval + 200ms);
    send("/kestrin/system/quit");
    EXPECT_EQ(targets->calls(), Calls{"quit()"});
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

TEST(OSCActionsCommandHelp, AddressesCarryTheIdInUseAndEveryKeyHasAText) {
    const auto withId = OSCActionsProcessor::recordCommandHelp(12);
    ASSERT_FALSE(withId.empty());
    EXPECT_EQ(withId.front().method, "/kestrin/12/record/start");
    EXPECT_EQ(OSCActionsProcessor::recordCommandHelp(std::nullopt).front().method, "/kestrin/record/start");
    // Examples keep the bare root.
    const auto show = OSCActionsProcessor::showCommandHelp(12);
    EXPECT_EQ(show.at(1).method, "/kestrin/12/shownumber/set");
    EXPECT_EQ(show.at(1).example, std::optional<std::string>("/kestrin/shownumber/set=5"));
    EXPECT_EQ(show.at(1).argumentType, OSCActionsCommandHelpRow::ArgumentType::integer);

    // Every address of the help is one the processor carries out.
    std::vector<OSCActionsCommandHelpRow> all;
    for (const auto& section : {OSCActionsProcessor::recordCommandHelp(std::nullopt),
                                OSCActionsProcessor::showCommandHelp(std::nullopt),
                                OSCActionsProcessor::compositionCommandHelp(std::nullopt),
                                OSCActionsProcessor::systemCommandHelp(std::nullopt)})
        all.insert(all.end(), section.begin(), section.end());
    EXPECT_EQ(all.size(), 12u);
    for (const auto& row : all) {
        SCOPED_TRACE(row.method);
        EXPECT_TRUE(OSCActionsProcessor::commandAddress(row.method, std::nullopt).has_value());
        for (const auto& key : {row.argumentKey, row.notesKey}) {
            if (key) {
                EXPECT_NE(localized(key->c_str()), QString::fromStdString(*key));
            }
        }
    }
}

// The reference is read from the table the processor dispatches on: each
// method it lists, sent with an argument of its type, does something.
TEST_F(OSCActionsProcessorTest, EveryMethodTheReferenceListsActs) {
    systemCommands->store(true);
    const OSCActionsOrigin origin{QUuid::createUuid(), systemCommands};
    for (const auto group : {OSCActionsCommandGroup::recording, OSCActionsCommandGroup::show,
                             OSCActionsCommandGroup::composition, OSCActionsCommandGroup::system}) {
        for (const auto& row : OSCActionsProcessor::commandHelp(group, std::nullopt)) {
            SCOPED_TRACE(row.method);
            targets->clear();
            std::vector<OSCArgument> arguments;
            if (row.argumentType == OSCActionsCommandHelpRow::ArgumentType::string)
                arguments.emplace_back(std::string("Tech Day"));
            if (row.argumentType == OSCActionsCommandHelpRow::ArgumentType::integer)
                arguments.emplace_back(std::int32_t(3));
            processor.receive(OSCMessage{row.method, std::move(arguments)}, origin);
            settle();
            EXPECT_FALSE(targets->calls().empty()) << "listed but does nothing";
        }
    }
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// A peer's flood must not fill memory or hold up the main thread: what waits
// for the main thread stays bounded whatever the peer sends, every show name
// and number set is applied, nothing changes order, and what finds no room
// is dropped, counted and logged.
class OSCActionsFloodTest : public ::testing::Test {
protected:
    void SetUp() override { processor.setTargets(targets->targets(targets)); }

    // Posted quickly, with the main thread kept away until all is taken.
    void flood(const std::vector<OSCMessage>& messages) {
        for (const auto& message : messages) processor.receive(message, desk);
        processor.queue()->sync([] {});
    }

    std::shared_ptr<test::ActionsTargetsDouble> targets = test::ActionsTargetsDouble::make();
    OSCActionsProcessor processor;
    const OSCActionsOrigin desk{QUuid::createUuid(), nullptr};
};

TEST_F(OSCActionsFloodTest, EveryShowNameAndNumberSetIsAppliedAndLoggedInOrder) {
    using namespace OSCArguments;
    // All of it reaches the queue before the main thread takes any.
    const auto before = test::appLines().size();
    flood({
        {"/kestrin/showname/set", {string("A")}},
        {"/kestrin/shownumber/set", {int32(3)}},
        {"/kestrin/showname/set", {string("B")}},
        {"/kestrin/shownumber/set", {int32(4)}},
        {"/kestrin/record/toggle", {}},
        {"/kestrin/showname/set", {string("C")}},
        {"/kestrin/shownumber/plus", {}},
        {"/kestrin/shownumber/set", {int32(9)}},
    });
    ASSERT_TRUE(spinUntil([&] { return processor.pendingMainWork() == 0 && targets->calls().size() >= 8; }, 2s));
    EXPECT_EQ(targets->calls(), (Calls{"setShowName(A)", "setShowNumber(3)", "setShowName(B)", "setShowNumber(4)",
                                       "toggleRecording(osc)", "setShowName(C)", "incrementShowNumber()",
                                       "setShowNumber(9)"}));
    std::vector<std::string> names;
    for (const auto& line : test::appLinesSince(before, "[OSC Actions] Set show name to "))
        names.push_back(line.substr(line.find("Set show name to ") + 17));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(test::appLinesSince(before, "[OSC Actions] Set show number to ").size(), 3u);
}

TEST_F(OSCActionsFloodTest, AFloodOfAlternatingSetsIsBoundedLikeAnyCommand) {
    using namespace OSCArguments;
    // 1 KB names alternating with numbers: the alternation passes the repeat rule.
    constexpr int count = 100'000;
    std::vector<OSCMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0)
            messages.push_back({"/kestrin/showname/set", {string(std::string(1000, 'a') + std::to_string(i))}});
        else
            messages.push_back({"/kestrin/shownumber/set", {int32(i % 999 + 1)}});
    }
    flood(messages);
    constexpr auto bound = OSCActionsProcessor::maximumPendingMainWork;
    EXPECT_EQ(processor.receivedCount(), std::uint64_t(count));
    EXPECT_EQ(processor.pendingMainWork(), bound);
    EXPECT_EQ(processor.droppedCount(), count - bound);
    ASSERT_TRUE(spinUntil([&] { return targets->calls().size() >= bound; }, 5s));
    // The sets that found room were all applied, the last of them last.
    const std::string lastName = std::string(1000, 'a') + std::to_string(bound - 2);
    EXPECT_EQ(targets->calls()[bound - 2], "setShowName(" + lastName + ")");
    EXPECT_EQ(targets->showName.toStdString(), lastName);
}

TEST_F(OSCActionsFloodTest, CommandsBeyondTheBoundAreDroppedCountedAndLogged) {
    constexpr int count = 100'000;
    std::vector<OSCMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i)
        messages.push_back({i % 2 == 0 ? "/kestrin/shownumber/plus" : "/kestrin/shownumber/minus", {}});
    const auto before = test::appLines().size();
    const auto began = std::chrono::steady_clock::now();
    flood(messages);
    const auto flooded = std::chrono::steady_clock::now() - began;
    constexpr auto bound = OSCActionsProcessor::maximumPendingMainWork;
    EXPECT_EQ(processor.pendingMainWork(), bound);
    EXPECT_EQ(processor.droppedCount(), count - bound);

    // The first commands went through, in order; the main thread takes them in one go.
    ASSERT_TRUE(spinUntil([&] { return targets->calls().size() >= bound; }, 5s));
    const auto calls = targets->calls();
    ASSERT_EQ(calls.size(), bound);
    for (std::size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i], i % 2 == 0 ? "incrementShowNumber()" : "decrementShowNumber()") << i;
    // With room again, the next command is taken.
    processor.receive(OSCMessage{"/kestrin/record/snapshot", {}}, desk);
    ASSERT_TRUE(spinUntil([&] { return targets->calls().size() == bound + 1; }, 2s));
    EXPECT_EQ(targets->calls().back(), "takeSnapshot()");

    // A line a second at most says how many were dropped since the last one
    // (one line here, unless the flood itself took over a second).
    const std::string tail = " OSC actions commands: too many were waiting for the main thread";
    const auto dropLines = [&] { return test::appLinesSince(before, tail); };
    const auto reported = [&] {
        std::uint64_t sum = 0;
        for (const auto& line : dropLines()) {
            const auto at = line.find("Dropped ");
            if (at != std::string::npos) sum += std::stoull(line.substr(at + 8));
        }
        return sum;
    };
    ASSERT_TRUE(spinUntil([&] { return reported() == count - bound; }, 4s)) << reported();
    EXPECT_LE(dropLines().size(), std::size_t(1 + flooded / 1s));
}

} // namespace
} // namespace kestrin
