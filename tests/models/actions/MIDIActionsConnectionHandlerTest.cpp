#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/MIDIActionsConnectionHandler.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "support/ActionsTargetsDouble.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/midi/MSCCommand.h"
#include "models/network/services/MIDIService.h"
#include "models/settings/PortableSettings.h"
#include "platform/RtMidiBackend.h"
#include "support/LogLines.h"
#include "support/NetworkModelFakes.h"

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace midi_actions_connection_handler_test {
namespace {

using namespace std::chrono_literals;
using Method = MIDIActionsConnection::Method;
using test::spinFor;
using test::spinUntil;

// The id of the one output the tests choose.
const std::int32_t deskOut = RtMidiBackend::uniqueIdFor("Desk Out");

// Records the inputs handlers register, can refuse them, lose them, or
// deliver a message to one.
class FakeMIDIService : public MIDIService {
public:
    struct Input {
        QString name;              // a virtual input's
        std::int32_t endpoint = 0; // the output a connection takes
        Receiver receiver;
    };

    void start() override { started_ = true; }
    bool isStarted() const override { return started_; }
    const std::shared_ptr<SerialQueue>& heartbeatQueue() const override { return queue_; }
    bool cancelHeartbeat() override { return true; }

    bool hasManagedInput(const QString& tag) const override {
        std::lock_guard lock(mutex_);
        return inputs_.contains(tag);
    }
    bool hasManagedInputConnection(const QString& tag) const override {
        std::lock_guard lock(mutex_);
        return connections_.contains(tag);
    }
    bool hasOutputEndpoint(std::int32_t endpoint) const override {
        std::lock_guard lock(mutex_);
        return outputs_.contains(endpoint);
    }
    std::optional<std::string> addManagedInput(const QString& tag, const QString& name, Receiver r) override {
        std::lock_guard lock(mutex_);
        ++adds_;
        if (refusal_) return refusal_;
        inputs_[tag] = {name, 0, std::move(r)};
        return std::nullopt;
    }
    // Gives the stored id, or the next of its own, as the live service does
    // when no other input holds it.
    std::optional<std::string> addManagedInput(const QString& tag, const QString& name,
                                               const UniqueIdPersistence& identity, Receiver r) override {
        const auto error = addManagedInput(tag, name, std::move(r));
        if (error) return error;
        const auto stored = identity.stored ? identity.stored() : std::nullopt;
        if (identity.assigned) identity.assigned(stored ? *stored : nextUniqueId_++);
        return std::nullopt;
    }
    std::optional<std::string> addManagedInputConnection(const QString& tag, std::int32_t endpoint,
                                                         Receiver r) override {
        std::lock_guard lock(mutex_);
        ++adds_;
        if (refusal_) return refusal_;
        connections_[tag] = {QString(), endpoint, std::move(r)};
        return std::nullopt;
    }
    void removeManagedInput(const QString& tag) override {
        std::lock_guard lock(mutex_);
        inputs_.erase(tag);
    }
    void removeManagedInputConnection(const QString& tag) override {
        std::lock_guard lock(mutex_);
        connections_.erase(tag);
    }

    void refuseWith(std::optional<std::string> error) {
        std::lock_guard lock(mutex_);
        refusal_ = std::move(error);
    }
    void setOutputPresent(std::int32_t endpoint, bool present) {
        std::lock_guard lock(mutex_);
        if (present)
            outputs_.insert(endpoint);
        else
            outputs_.erase(endpoint);
    }
    // As when the MIDI layer drops an input behind the handler's back.
    void lose(const QString& tag) {
        removeManagedInput(tag);
        removeManagedInputConnection(tag);
    }
    std::optional<Input> input(const QString& tag) const {
        std::lock_guard lock(mutex_);
        if (auto it = inputs_.find(tag); it != inputs_.end()) return it->second;
        if (auto it = connections_.find(tag); it != connections_.end()) return it->second;
        return std::nullopt;
    }
    std::size_t inputCount() const {
        std::lock_guard lock(mutex_);
        return inputs_.size() + connections_.size();
    }
    int adds() const {
        std::lock_guard lock(mutex_);
        return adds_;
    }
    bool deliver(const QString& tag, std::vector<std::uint8_t> bytes) const {
        auto entry = input(tag);
        if (!entry) return false;
        entry->receiver(bytes);
        return true;
    }

private:
    mutable std::mutex mutex_;
    bool started_ = false;
    std::shared_ptr<SerialQueue> queue_ = SerialQueue::make(heartbeatQueueLabel);
    std::map<QString, Input> inputs_;
    std::map<QString, Input> connections_;
    std::set<std::int32_t> outputs_;
    std::optional<std::string> refusal_;
    std::int32_t nextUniqueId_ = 1001;
    int adds_ = 0;
};

// MSC "go" for a device and cue: F0 7F <device> 02 <format> 01 <cue> F7.
std::vector<std::uint8_t> mscGo(std::uint8_t device, const std::string& cue) {
    std::vector<std::uint8_t> bytes{0xF0, 0x7F, device, 0x02, 0x01, 0x01};
    for (char c : cue) bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0xF7);
    return bytes;
}

class MIDIActionsTest : public test::NetworkModelFixture {
protected:
    void SetUp() override {
        NetworkModelFixture::SetUp();
        model->provide<MIDIService>(midi);
        midi->start();
    }

    std::shared_ptr<MIDIActionsConnection> addSource(bool enabled, Method method = Method::midiInput,
                                                    std::int32_t endpoint = 0) {
        auto c = makeMIDIActionsConnection();
        c->setEnabled(enabled);
        c->setMethod(method);
        c->setOutputEndpoint(endpoint, QStringLiteral("Desk Out"));
        auto list = document->actionsConnections();
        list.push_back(c);
        document->setActionsConnections(list);
        return c;
    }

    std::shared_ptr<MIDIActionsConnectionHandler> handler(std::size_t i = 0) const {
        const auto& all = model->handlers(ActionsConnectionKind::midi);
        return i < all.size() ? std::dynamic_pointer_cast<MIDIActionsConnectionHandler>(all[i]) : nullptr;
    }

    // Events of the actions with that text, once the posted ones are in.
    int events(const std::string& key) const {
        spinFor(1ms);
        int count = 0;
        for (const auto& e : coordinator->eventStore()->events())
            if (e.category == AppEventCategory::actions && e.message.key == key) ++count;
        return count;
    }

    std::shared_ptr<FakeMIDIService> midi = std::make_shared<FakeMIDIService>();
};

TEST_F(MIDIActionsTest, StartGivesEachSourceOneHandlerAndOnlyTheEnabledOneAnInput) {
    auto on = addSource(true);
    on->info().setName("Console");
    auto off = addSource(false);

    model->start();

    ASSERT_EQ(model->handlers(ActionsConnectionKind::midi).size(), 2u);
    EXPECT_EQ(handler(0)->connectionId(), on->id());
    EXPECT_EQ(handler(1)->connectionId(), off->id());
    EXPECT_EQ(off->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(on->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_CONNECTED"), 1);
    // One virtual input, named after the source, under the handler's tag.
    EXPECT_EQ(midi->inputCount(), 1u);
    ASSERT_TRUE(midi->input(handler(0)->inputTag()));
    EXPECT_EQ(midi->input(handler(0)->inputTag())->name, "Console Actions");

    // A second start registers nothing twice.
    model->start();
    spinFor(50ms);
    EXPECT_EQ(midi->adds(), 1);
    EXPECT_EQ(midi->inputCount(), 1u);
}

TEST_F(MIDIActionsTest, ANewSourceIsDisabledAndWaitsForAnOutput) {
    auto c = makeMIDIActionsConnection();
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(c->method(), Method::midiInputConnection);
    EXPECT_EQ(c->midiOutputIdentifier(), 0);
    EXPECT_EQ(c->msc().deviceId, MIDIActionsConnectionMSC::allDeviceId);
    EXPECT_EQ(c->info().status(), ConnectionStatus::disabled());

    auto list = document->actionsConnections();
    list.push_back(c);
    document->setActionsConnections(list);
    model->start();
    EXPECT_EQ(midi->inputCount(), 0u);
    EXPECT_EQ(c->info().status(), ConnectionStatus::disabled());

    // Enabled without an output: nothing to connect to, said once however
    // often the network model tries again.
    c->setEnabled(true);
    model->applyConnectionSettings(c);
    EXPECT_EQ(c->info().status(), ConnectionStatus::disconnected());
    for (int i = 0; i < 3; ++i) model->reviveHandlers();
    model->applyConnectionSettings(c);
    EXPECT_EQ(midi->inputCount(), 0u);
    EXPECT_EQ(midi->adds(), 0);
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), 1);
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_CONNECTED"), 0);

    // Choosing an output connects it.
    midi->setOutputPresent(deskOut, true);
    c->setOutputEndpoint(deskOut, QStringLiteral("Desk Out"));
    model->applyConnectionSettings(c);
    EXPECT_EQ(c->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(midi->input(handler()->inputTag()));
    EXPECT_EQ(midi->input(handler()->inputTag())->endpoint, deskOut);
}

// A show stored before it had MIDI actions sources gets one new source,
// which waits, disabled, for the operator: nothing is published unasked.
TEST_F(MIDIActionsTest, AShowStoredWithoutMIDIActionsSourcesPublishesNoInput) {
    auto stored = document->encode();
    ASSERT_TRUE(stored.contains("midiActionsConnections"));
    stored.erase("midiActionsConnections");
    stored.erase("actionsConnection");
    auto show = PortableSettings::decode(stored);
    ASSERT_EQ(show->actionsConnections().size(), 1u);
    auto source = std::dynamic_pointer_cast<MIDIActionsConnection>(show->actionsConnections().front());
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->enabled());
    EXPECT_EQ(source->method(), Method::midiInputConnection);
    EXPECT_EQ(source->midiOutputIdentifier(), 0);
    EXPECT_EQ(source->msc().deviceId, MIDIActionsConnectionMSC::allDeviceId);

    model->setDocument(show.get());
    model->start();
    model->reviveHandlers();
    EXPECT_EQ(source->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(midi->inputCount(), 0u);
    EXPECT_EQ(midi->adds(), 0);
    model->stop(true);
    model->setDocument(document);

    // Written back, it is stored as it is now.
    const auto written = show->encode().at("midiActionsConnections");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].at("enabled"), false);
    EXPECT_EQ(written[0].at("method"), 1);
    EXPECT_EQ(written[0].at("msc").at("deviceId"), 255);
}

TEST_F(MIDIActionsTest, StopAndRemovalTakeTheInputOutOfTheService) {
    auto a = addSource(true);
    auto b = addSource(true, Method::midiInputConnection, deskOut);
    midi->setOutputPresent(deskOut, true);
    model->start();
    ASSERT_EQ(midi->inputCount(), 2u);
    EXPECT_EQ(midi->input(handler(1)->inputTag())->endpoint, deskOut);

    int changes = 0;
    QObject::connect(model, qOverload<ActionsConnectionKind>(&NetworkModel::handlersChanged),
                     [&](ActionsConnectionKind kind) { changes += kind == ActionsConnectionKind::midi ? 1 : 100; });
    model->removeHandler(a);
    EXPECT_EQ(model->handlers(ActionsConnectionKind::midi).size(), 1u);
    EXPECT_EQ(midi->inputCount(), 1u);
    model->removeHandler(a);
    EXPECT_EQ(changes, 1);

    const QString tag = handler(0)->inputTag();
    model->stop(false);
    EXPECT_FALSE(midi->input(tag));
    EXPECT_EQ(midi->inputCount(), 0u);
    EXPECT_EQ(model->handlers(ActionsConnectionKind::midi).size(), 1u);
}

TEST_F(MIDIActionsTest, ARefusedInputIsShownAndReportedOnceUntilItIsAccepted) {
    for (auto method : {Method::midiInput, Method::midiInputConnection}) {
        SCOPED_TRACE(static_cast<int>(method));
        coordinator->eventStore()->clear();
        midi->setOutputPresent(deskOut, true);
        midi->refuseWith("port busy");
        auto c = makeMIDIActionsConnection();
        c->setEnabled(true);
        c->setMethod(method);
        c->setOutputEndpoint(deskOut, QStringLiteral("Out"));
        auto h = MIDIActionsConnectionHandler::make(c, model, midi);
        EXPECT_EQ(c->info().status(), ConnectionStatus::initialized());

        // The first start tells of it and leaves the status.
        h->start();
        EXPECT_EQ(c->info().status(), ConnectionStatus::initialized());
        EXPECT_FALSE(h->hasInput());
        EXPECT_TRUE(h->isStartRequired());
        ASSERT_TRUE(spinUntil([&] { return events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR") == 1; }, 2s));
        // The revival that retries shows it, told once more; the later ones
        // and a restart tell nothing new.
        for (int i = 0; i < 3; ++i) h->revive();
        h->restart();
        spinFor(50ms);
        EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 2);
        EXPECT_EQ(c->info().status(), ConnectionStatus::disconnected(QString("port busy")));

        // Once the service accepts it, a restart brings the input.
        midi->refuseWith(std::nullopt);
        h->restart();
        EXPECT_EQ(c->info().status(), ConnectionStatus::listening());
        EXPECT_TRUE(h->hasInput());
        ASSERT_TRUE(spinUntil([&] { return events("EVENT_MESSAGE_CONNECTION_CONNECTED") == 1; }, 2s));
        h->stop();
    }
}

// Outside a network model a source's handler registers nothing, keeps the
// first status and tells no one, however it is driven.
TEST_F(MIDIActionsTest, WithoutANetworkModelNothingIsRegisteredOrTold) {
    midi->setOutputPresent(deskOut, true);
    for (auto method : {Method::midiInput, Method::midiInputConnection}) {
        SCOPED_TRACE(static_cast<int>(method));
        coordinator->eventStore()->clear();
        auto c = makeMIDIActionsConnection();
        c->setEnabled(true);
        c->setMethod(method);
        c->setOutputEndpoint(deskOut, QStringLiteral("Out"));
        auto h = MIDIActionsConnectionHandler::make(c, nullptr, midi);
        h->start();
        EXPECT_TRUE(h->isStartRequired());
        EXPECT_FALSE(h->isRestartRequired());
        h->restart();
        h->revive();
        spinFor(50ms);
        EXPECT_FALSE(h->hasInput());
        EXPECT_EQ(midi->inputCount(), 0u);
        EXPECT_EQ(c->info().status(), ConnectionStatus::initialized());
        EXPECT_TRUE(coordinator->eventStore()->events().empty());
        h->stop();
    }
}

// Without a running MIDI service a virtual input fails, while a source
// with no output chosen is only disconnected, as it is with the service.
TEST_F(MIDIActionsTest, WithoutAMIDIServiceAVirtualInputShowsTheErrorAndNoOutputStaysPlainlyDisconnected) {
    auto c = makeMIDIActionsConnection();
    c->setMethod(Method::midiInput);
    c->setEnabled(true);
    auto h = MIDIActionsConnectionHandler::make(c, model, nullptr, [](MIDIShowControl) {});
    h->start();
    h->restart();
    EXPECT_EQ(c->info().status(), ConnectionStatus::disconnected(localized("COMMON_MIDI_SERVICE_NOT_STARTED")));
    EXPECT_FALSE(h->hasInput());
    // Told by the start, and once more by the restart that shows it.
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 2);

    coordinator->eventStore()->clear();
    c->setMethod(Method::midiInputConnection);
    h->restart();
    h->restart();
    EXPECT_EQ(c->info().status(), ConnectionStatus::disconnected());
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED"), 1);
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 0);
}

TEST_F(MIDIActionsTest, RevivalReAddsALostInputAndWaitsForAMissingOutput) {
    const auto linesBefore = test::appLines().size();
    auto virtualSource = addSource(true);
    auto wired = addSource(true, Method::midiInputConnection, deskOut);
    auto off = addSource(false);
    model->start();
    EXPECT_EQ(virtualSource->info().status(), ConnectionStatus::listening());
    const auto missing = ConnectionStatus::disconnected(localized("COMMON_MIDI_SERVICE_DEVICE_MISSING"));
    // The start only tells of the missing output; the revival shows it.
    EXPECT_EQ(wired->info().status(), ConnectionStatus::initialized());
    EXPECT_TRUE(handler(1)->isStartRequired());

    midi->lose(handler(0)->inputTag());
    model->reviveHandlers();
    EXPECT_TRUE(midi->input(handler(0)->inputTag()));
    EXPECT_FALSE(midi->input(handler(1)->inputTag()));
    EXPECT_EQ(wired->info().status(), missing);

    midi->setOutputPresent(deskOut, true);
    model->reviveHandlers();
    ASSERT_TRUE(midi->input(handler(1)->inputTag()));
    EXPECT_EQ(wired->info().status(), ConnectionStatus::listening());

    // A disabled source is never given an input by the revival.
    model->reviveHandlers();
    EXPECT_FALSE(midi->input(handler(2)->inputTag()));
    EXPECT_EQ(off->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(midi->inputCount(), 2u);
    // The missing output was told at the start and once more by the first
    // revival, in the MIDI service's words: the status, the log line and the
    // event alike.
    spinFor(50ms);
    EXPECT_EQ(events("EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"), 2);
    const QString description = localized("COMMON_MIDI_SERVICE_DEVICE_MISSING");
    EXPECT_EQ(test::appLinesSince(linesBefore, "[MIDI Actions] Unable to add input connection to with: " +
                                                   description.toStdString())
                  .size(),
              2u);
    int told = 0;
    for (const auto& e : coordinator->eventStore()->events())
        if (e.message.key == "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR" && e.message.resolved().contains(description))
            ++told;
    EXPECT_EQ(told, 2);
}

TEST_F(MIDIActionsTest, SettingsReachTheHandlerWithoutARestartAndChangesOfInputDo) {
    auto c = addSource(true);
    model->start();
    ASSERT_EQ(c->info().status(), ConnectionStatus::listening());
    auto h = handler();
    const int adds = midi->adds();

    c->setMSC({5});
    c->setTimecodeActionsObserved(true);
    model->applyConnectionSettings(c);
    ASSERT_TRUE(spinUntil([&] { return h->observedDeviceID() == 5 && h->timecodeActionsObserved(); }, 2s));
    EXPECT_EQ(midi->adds(), adds);

    // A rename publishes the virtual input under the new name.
    c->info().setName("Stage Manager");
    EXPECT_TRUE(h->isRestartRequired());
    model->applyConnectionSettings(c);
    EXPECT_EQ(midi->input(h->inputTag())->name, "Stage Manager Actions");
    EXPECT_FALSE(h->isRestartRequired());

    // A new method moves the input from the virtual one to a connection.
    midi->setOutputPresent(deskOut, true);
    c->setMethod(Method::midiInputConnection);
    c->setOutputEndpoint(deskOut, QStringLiteral("Desk Out"));
    model->applyConnectionSettings(c);
    EXPECT_FALSE(midi->hasManagedInput(h->inputTag()));
    EXPECT_TRUE(midi->hasManagedInputConnection(h->inputTag()));

    // Disabling removes it.
    c->setEnabled(false);
    model->applyConnectionSettings(c);
    EXPECT_EQ(c->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(midi->inputCount(), 0u);
}

// Two devices of one model list under one name and two ids: the input takes
// the one chosen, and choosing the other moves it.
TEST_F(MIDIActionsTest, TheInputTakesTheChosenOutputOfTwoWithOneName) {
    const auto ids = RtMidiBackend::uniqueIdsFor({"USB MIDI", "USB MIDI"});
    ASSERT_NE(ids[0], ids[1]);
    for (const auto id : ids) midi->setOutputPresent(id, true);
    auto c = addSource(true, Method::midiInputConnection);
    c->setOutputEndpoint(ids[1], QStringLiteral("USB MIDI"));
    model->start();
    ASSERT_TRUE(midi->input(handler()->inputTag()));
    EXPECT_EQ(midi->input(handler()->inputTag())->endpoint, ids[1]);
    EXPECT_FALSE(handler()->isRestartRequired());

    c->setOutputEndpoint(ids[0], QStringLiteral("USB MIDI"));
    EXPECT_TRUE(handler()->isRestartRequired());
    model->applyConnectionSettings(c);
    EXPECT_EQ(midi->input(handler()->inputTag())->endpoint, ids[0]);
    // The other one gone changes nothing for this input.
    midi->setOutputPresent(ids[1], false);
    EXPECT_FALSE(handler()->isStartRequired());
}

TEST_F(MIDIActionsTest, TheVirtualInputsIdIsKeptWithTheShow) {
    auto c = addSource(true);
    c->info().setName("Desk");
    c->setMidiInputIdentifier(77);
    model->start();
    EXPECT_EQ(c->midiInputIdentifier(), 77) << "the stored id, not one made from the name";
    // Renamed: published again under the new name with the same id.
    c->info().setName("Stage");
    EXPECT_TRUE(handler()->isRestartRequired());
    model->applyConnectionSettings(c);
    EXPECT_EQ(midi->input(handler()->inputTag())->name, QStringLiteral("Stage Actions"));
    EXPECT_EQ(c->midiInputIdentifier(), 77);

    const auto stored = c->encode();
    ASSERT_TRUE(stored.contains("midiInputIdentifier"));
    EXPECT_EQ(stored["midiInputIdentifier"].get<std::int64_t>(), *c->midiInputIdentifier());
    EXPECT_EQ(MIDIActionsConnection::decode(stored)->midiInputIdentifier(), c->midiInputIdentifier());
    // A source that never published one writes none.
    EXPECT_FALSE(makeMIDIActionsConnection()->encode().contains("midiInputIdentifier"));
}

TEST_F(MIDIActionsTest, AStartForgetsTheQuarterFramesBeforeIt) {
    std::mutex mutex;
    std::vector<MIDITimecode> forwarded;
    auto c = makeMIDIActionsConnection();
    c->setMethod(Method::midiInput);
    c->setEnabled(true);
    c->setTimecodeActionsObserved(true);
    auto h = MIDIActionsConnectionHandler::make(c, model, midi, [](MIDIShowControl) {}, [&](const MIDITimecode& t) {
        std::lock_guard lock(mutex);
        forwarded.push_back(t);
    });
    h->start();
    ASSERT_TRUE(h->hasInput());
    // 01:02:03:04 at 25 fps, piece by piece.
    const std::uint8_t pieces[8] = {0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x72};
    auto send = [&](int from, int to) {
        for (int i = from; i < to; ++i) ASSERT_TRUE(midi->deliver(h->inputTag(), {0xF1, pieces[i]}));
        MIDIActionsConnectionHandler::queue()->sync([] {});
    };
    auto count = [&] {
        std::lock_guard lock(mutex);
        return forwarded.size();
    };
    send(0, 7);
    h->start(); // seven pieces before it no longer count
    send(7, 8);
    EXPECT_EQ(count(), 0u);
    send(0, 8);
    ASSERT_EQ(count(), 1u);
    std::lock_guard lock(mutex);
    EXPECT_EQ(forwarded[0].h, 1);
    EXPECT_EQ(forwarded[0].m, 2);
    EXPECT_EQ(forwarded[0].s, 3);
    h->stop();
}

TEST_F(MIDIActionsTest, EditsOfASourceReachItsHandlerThroughTheDocumentAndAreSavedOnce) {
    int saves = 0;
    document->setSaveHandler([&] { ++saves; });
    auto c = addSource(true);
    model->start();
    ASSERT_EQ(c->info().status(), ConnectionStatus::listening());
    // The virtual input's id was stored: one save for it.
    ASSERT_TRUE(spinUntil([&] { return saves == 1; }, 2s));
    auto h = handler();

    // A burst of edits, as from the settings screen: one delivery after the quiet interval.
    c->setMSC({9});
    c->setTimecodeActionsObserved(true);
    EXPECT_EQ(h->observedDeviceID(), MIDIActionsConnectionMSC::allDeviceId);
    ASSERT_TRUE(spinUntil([&] { return h->observedDeviceID() == 9 && h->timecodeActionsObserved(); }, 2s));
    ASSERT_TRUE(spinUntil([&] { return saves == 2; }, 2s));
    spinFor(PortableSettings::persistInterval + 100ms);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(c->info().connection(), c);
}

// The data bytes of a cue number as a desk sends them.
QString cueData(const std::string& cue) {
    return MIDIActionsMap::dataText(std::vector<std::uint8_t>(cue.begin(), cue.end()));
}

ActionsSettings withMaps(std::vector<MIDIActionsMap> maps) {
    ActionsSettings settings;
    for (auto& map : maps)
        for (auto& slot : settings.midiMaps)
            if (slot.target == map.target) slot = map;
    return settings;
}

TEST_F(MIDIActionsTest, ReceivedShowControlForTheObservedDeviceReachesTheMappedAction) {
    document->setActions(withMaps({
        MIDIActionsMap::make(ActionsTarget::startRecord, MSCCommand::go, cueData("1.5")),
        MIDIActionsMap::make(ActionsTarget::takeSnapshot, MSCCommand::go, cueData("2")),
    }));
    auto c = addSource(true);
    model->start();
    auto& processor = *model->service<MIDIActionsProcessor>();
    ASSERT_TRUE(spinUntil(
        [&] { return processor.target({0x7F, 0x7F, MSCCommand::go, std::vector<std::uint8_t>{'2'}}).has_value(); }, 2s));
    const QString tag = handler()->inputTag();

    constexpr std::uint8_t all = MIDIActionsConnectionMSC::allDeviceId;
    constexpr std::uint8_t allCall = MIDIActionsConnectionMSC::allCallDeviceId;
    struct Case {
        std::uint8_t observed;
        std::uint8_t device;
        std::string cue;
        bool taken;
        std::optional<ActionsTarget> target;
    };
    const Case cases[] = {
        {5, 5, "1.5", true, ActionsTarget::startRecord},
        {5, 5, "2", true, ActionsTarget::takeSnapshot},
        {5, 5, "3", true, std::nullopt},                  // no map for it
        {5, allCall, "1.5", true, ActionsTarget::startRecord},
        {5, 6, "1.5", false, std::nullopt},               // another device
        {all, 6, "2", true, ActionsTarget::takeSnapshot}, // the stored default takes every device
        {all, 0, "1.5", true, ActionsTarget::startRecord},
        {all, allCall, "2", true, ActionsTarget::takeSnapshot},
        {allCall, allCall, "2", true, ActionsTarget::takeSnapshot},
        {allCall, 6, "2", false, std::nullopt}, // all-call only
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.observed) + ": " + test.cue + "/" + std::to_string(test.device));
        handler()->setObservedDeviceID(test.observed);
        // A marker message first, so a dropped one is told from a slow one.
        processor.receive({0, 0x7F, MSCCommand::stop, std::nullopt});
        ASSERT_TRUE(spinUntil([&] { return processor.lastMSC() && processor.lastMSC()->command == MSCCommand::stop; }, 2s));
        ASSERT_TRUE(midi->deliver(tag, mscGo(test.device, test.cue)));
        handler()->queue()->sync([] {});
        processor.queue()->sync([] {});
        if (test.taken) {
            ASSERT_EQ(processor.lastMSC()->command, MSCCommand::go);
            EXPECT_EQ(processor.lastMSC()->data, std::vector<std::uint8_t>(test.cue.begin(), test.cue.end()));
            EXPECT_EQ(processor.lastTarget(), test.target);
        } else {
            EXPECT_EQ(processor.lastMSC()->command, MSCCommand::stop);
        }
    }
}

TEST(MIDIActionsDecode, OnlyWellFormedShowControlIsTaken) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<MSCCommand> command;
        std::optional<Bytes> data;
    };
    const Case cases[] = {
        {"go with cue and list", {0xF0, 0x7F, 1, 0x02, 0x01, 0x01, '1', '2', '.', '5', 0x00, '3', 0xF7},
         MSCCommand::go, Bytes{'1', '2', '.', '5', 0x00, '3'}},
        {"go without cue", {0xF0, 0x7F, 1, 0x02, 0x01, 0x01, 0xF7}, MSCCommand::go, std::nullopt},
        {"close cue path", {0xF0, 0x7F, 1, 0x02, 0x01, 0x1E, 0xF7}, MSCCommand::closeCuePath, std::nullopt},
        {"unknown command", {0xF0, 0x7F, 1, 0x02, 0x01, 0x0C, 0xF7}, std::nullopt, std::nullopt},
        {"not show control", {0xF0, 0x7F, 1, 0x01, 0x01, 0x01, 0xF7}, std::nullopt, std::nullopt},
        {"no end byte", {0xF0, 0x7F, 1, 0x02, 0x01, 0x01, '1'}, std::nullopt, std::nullopt},
        {"too short", {0xF0, 0x7F, 1, 0x02, 0xF7}, std::nullopt, std::nullopt},
        {"note on", {0x90, 0x40, 0x7F}, std::nullopt, std::nullopt},
        {"empty", {}, std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto message = MIDIActionsConnectionHandler::decodeMSC(test.bytes);
        ASSERT_EQ(message.has_value(), test.command.has_value());
        if (!message) continue;
        EXPECT_EQ(message->command, *test.command);
        EXPECT_EQ(message->data, test.data);
        EXPECT_EQ(message->deviceId, 1);
    }
}

TEST(MIDIActionsMapTest, DataTextsReadAsTheirBytes) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* text;
        std::optional<Bytes> bytes;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"F0 7f", Bytes{0xF0, 0x7F}},
        {"1 23 456", Bytes{0x01, 0x23, 0x45, 0x06}},
        {"abc", Bytes{0xAB, 0x0C}},
        {"31.35", Bytes{0x31, 0x35}},
        {"xyz", Bytes{}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(MIDIActionsMap::dataBytes(QString::fromLatin1(test.text)), test.bytes);
    }
    EXPECT_EQ(MIDIActionsMap::dataText({0x0A, 0x1B}), QStringLiteral("0a1b"));
}

TEST(MIDIActionsProcessorTest, TheFirstMapWithTheMessagesCommandAndDataRuns) {
    using Bytes = std::vector<std::uint8_t>;
    MIDIActionsProcessor processor;
    processor.updateMaps({
        MIDIActionsMap::make(ActionsTarget::startRecord, MSCCommand::go, "01"),
        MIDIActionsMap::make(ActionsTarget::stopRecord, MSCCommand::go, "01"), // later: never wins
        MIDIActionsMap::make(ActionsTarget::toggleRecord, MSCCommand::go, ""),
        MIDIActionsMap::make(ActionsTarget::takeSnapshot, MSCCommand::none, "02"),
        MIDIActionsMap::make(ActionsTarget::showNumberPlus, MSCCommand::stop, "zz"), // no digit
        MIDIActionsMap::make(ActionsTarget::showNumberMinus, MSCCommand::all, ""),
    });
    processor.queue()->sync([] {});
    struct Case {
        const char* what;
        MSCCommand command;
        std::optional<Bytes> data;
        std::optional<ActionsTarget> target;
    };
    const Case cases[] = {
        {"exact data", MSCCommand::go, Bytes{0x01}, ActionsTarget::startRecord},
        {"longer data", MSCCommand::go, Bytes{0x01, 0x02}, std::nullopt},
        {"no data", MSCCommand::go, std::nullopt, ActionsTarget::toggleRecord},
        {"command none", MSCCommand::none, Bytes{0x02}, std::nullopt},
        {"text without digits", MSCCommand::stop, std::nullopt, std::nullopt},
        {"no wildcard", MSCCommand::resume, std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Device id and command format take no part.
        EXPECT_EQ(processor.target({0x12, 0x34, test.command, test.data}), test.target);
    }
}

TEST(MIDIActionsProcessorTest, WhileAMapLearnsMessagesGoToTheCaptureHandlerAndNothingRuns) {
    auto targets = test::ActionsTargetsDouble::make();
    MIDIActionsProcessor processor;
    processor.setTargets(targets->targets(targets));
    std::vector<MIDIShowControl> captured;
    processor.setCaptureHandler([&](const MIDIShowControl& message) { captured.push_back(message); });
    processor.updateMaps({MIDIActionsMap::make(ActionsTarget::toggleRecord, MSCCommand::go, "")});
    processor.setCapturing(true);
    const MIDIShowControl go{1, 1, MSCCommand::go, std::nullopt};
    processor.receive(go);
    ASSERT_TRUE(spinUntil([&] { return captured.size() == 1; }));
    spinFor(50ms);
    EXPECT_TRUE(targets->calls().empty());
    EXPECT_EQ(processor.lastMSC(), std::nullopt);

    processor.setCapturing(false);
    processor.receive(go);
    ASSERT_TRUE(spinUntil([&] { return !targets->calls().empty(); }));
    EXPECT_EQ(captured.size(), 1u);
}

} // namespace
} // namespace midi_actions_connection_handler_test
} // namespace kestrin
