// What reaches the running models from the show document: MIDI connections
// read, written, made and removed; the actions id at the OSC actions
// sources; show name and number edits at the show-info widgets.
#include "models/settings/PortableSettings.h"

#include "support/FakeComputerName.h"
#include "support/Fixtures.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/NetworkModel.h"
#include "families/midi/model/MIDIConnection.h"
#include "families/midi/model/MIDIServiceLive.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Json = stored::Json;

// Serves both as the id of the stored connection and as its entry in the show's "connections"
// list, so the two agree.
constexpr const char* deskId = "0A1B2C3D-0000-4000-8000-0000000000C1";

// A new show's stored form with one MIDI connection.
Json showWithMIDIConnection() {
    Json show = PortableSettings::makeDefault()->encode();
    // The raw string is broken in two so that the id can be put in between. The numbers in "msc"
    // come back in the reading test as device 3, format 0x7F (127) and the command go (1).
    show["midiConnections"] = Json::array({Json::parse(std::string(R"({
      "id": ")") + deskId + R"(", "name": "Desk", "enabled": true, "interface": "", "hostname": "236.11.11.11",
      "method": 1, "msc": {"deviceId": 3, "commandFormat": 127, "command": 1},
      "midiOutputIdentifier": 5, "timecodeActionsObserved": true})")});
    // Replaces the list of the default show, which names a connection of its own, so the desk is
    // the one connection read.
    show["connections"] = Json::array({deskId});
    return show;
}

TEST(PortableSettingsMIDIConnections, AreReadAsLiveConnectionsAndWrittenInFull) {
    const Json stored = showWithMIDIConnection();
    const auto document = PortableSettings::decode(stored);
    ASSERT_EQ(document->connections().size(), 1u);
    // The list holds its connections by a base type, and the cast gives null if the entry was read
    // as another kind.
    const auto midi = std::dynamic_pointer_cast<MIDIConnection>(document->connections()[0].connection);
    ASSERT_TRUE(midi) << "a stored MIDI connection must get a handler again";
    EXPECT_EQ(midi->portableSettings(), document.get());
    EXPECT_EQ(midi->msc(), (MIDIConnectionMSC{3, 0x7F, MSCCommand::go}));
    EXPECT_EQ(midi->midiOutputIdentifier(), 5);
    EXPECT_EQ(midi->info().status(), ConnectionStatus::initialized());

    const Json written = document->encode();
    // Equality covers the whole entry, so the empty interface and the timecode flag must be
    // written too, not just the members checked above.
    EXPECT_EQ(written.at("midiConnections"), stored.at("midiConnections"));
    // Compares from the written form onward: a second pass of reading and writing must change
    // nothing in the whole show.
    EXPECT_EQ(PortableSettings::decode(written)->encode(), written);

    // One connection that cannot be read fails the whole show.
    Json broken = stored;
    // Method 1 was accepted above, while 3 is refused with an error and not replaced by a default.
    broken["midiConnections"][0]["method"] = 3;
    EXPECT_THROW(PortableSettings::decode(broken), StoredValueError);
    // Starts again from the good show, so the missing "msc" alone is what makes the next decode
    // throw.
    broken = stored;
    broken["midiConnections"][0].erase("msc");
    EXPECT_THROW(PortableSettings::decode(broken), StoredValueError);
}

// The document with a network model over the JACK server of the test services.
class PortableSettingsWithNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        document = PortableSettings::makeDefault();
        // This is a copy, so the computer name set on it below takes effect only when
        // setEnvironment hands it back.
        auto environment = network.environment();
        network.provide<MIDIService>(midi);
        environment.discovery.computerName = std::make_shared<test::FakeComputerName>("Booth");
        network.setEnvironment(environment);
        // The link is made in both directions: the network model learns the document here, and the
        // next line lets the document reach the model. Without that second step addConnection and
        // addActionsConnection would refuse.
        network.setDocument(document.get());
        document->setNetworkModel(&network);
    }
    void TearDown() override {
        network.stop(true);
        // An empty task run synchronously on the serial discovery queue returns after the work
        // queued before it, so that work is done before the fixture's members are destroyed.
        SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {});
    }

    std::shared_ptr<MIDIServiceLive> midi = MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms);
    std::unique_ptr<PortableSettings> document;
    NetworkModel network;
};

TEST_F(PortableSettingsWithNetwork, AMIDIConnectionMadeAndRemovedInTheShowReachesTheNetworkModel) {
    // Started here and not in SetUp, so the other tests of this fixture do not need a running JACK
    // server.
    midi->start();
    ASSERT_TRUE(midi->isStarted()) << "no JACK server (scripts/test-services starts one)";
    const auto made = std::dynamic_pointer_cast<MIDIConnection>(document->addConnection(ConnectionKind::midi));
    ASSERT_TRUE(made);
    ASSERT_EQ(network.handlers(ConnectionKind::midi).size(), 1u);
    const auto handler = network.handlers(ConnectionKind::midi).front();
    // Taken while the network model still lists the handler, because the tag is needed again after
    // the removal to check that the input is gone.
    const QString tag = midiInputTag(*handler);
    // No output chosen yet: nothing to listen to.
    ASSERT_TRUE(test::spinUntil([&] { return made->info().status() == ConnectionStatus::disconnected(); }, 2s));

    // The process id keeps this name apart from that of another test process on the same JACK
    // server.
    made->info().setName(QStringLiteral("Desk ") + QString::number(::getpid()));
    // The switch to MIDI input is what makes the managed input appear. It does so some time after
    // the call, so the test waits for up to three seconds.
    made->setMethod(MIDIConnection::Method::midiInput);
    ASSERT_TRUE(test::spinUntil([&] { return midi->hasManagedInput(tag); }, 3s));
    EXPECT_EQ(made->info().status(), ConnectionStatus::listening());
    // The virtual input's id is kept with the show.
    ASSERT_TRUE(made->midiInputIdentifier().has_value());
    // The identifier is optional and is dereferenced here, which the assertion above makes valid.
    EXPECT_EQ(document->encode().at("midiConnections").at(0).at("midiInputIdentifier"), *made->midiInputIdentifier());

    // Removal takes effect within the call: the handler, the managed input and the stored entry
    // are all checked without a wait.
    document->removeConnections({made->id()});
    EXPECT_TRUE(network.handlers(ConnectionKind::midi).empty());
    EXPECT_FALSE(midi->hasManagedInput(tag));
    EXPECT_TRUE(document->encode().at("midiConnections").empty());
}

TEST_F(PortableSettingsWithNetwork, TheActionsIdReachesEveryOSCActionsSource) {
    const std::shared_ptr<ActionsConnection> source = makeOSCActionsConnection();
    document->setActionsConnections({source});
    // The source is put in the list and given its handler in two steps here, whereas
    // addActionsConnection, used further down, brings the handler with it.
    network.addHandler(source);
    ASSERT_EQ(network.handlers(ActionsConnectionKind::osc).size(), 1u);
    const auto handler =
        std::dynamic_pointer_cast<OSCActionsConnectionHandler>(network.handlers(ActionsConnectionKind::osc).front());
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->actionsId(), std::nullopt);

    ActionsSettings edited = document->actions();
    // The id counts only while this flag is set. With the flag and 9 the handler gets 9.
    edited.useOSCActionsId = true;
    edited.oscActionsId = 9;
    document->setActions(edited);
    ASSERT_TRUE(test::spinUntil([&] { return handler->actionsId() == 9; }, 2s));
    // Never published (not started): no name and port, so nothing is announced.
    SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {});
    ASSERT_TRUE(handler->discoveryService());
    EXPECT_EQ(handler->discoveryService()->actionsId(), std::nullopt);

    // The 9 stays in the settings, yet the handler must go back to no id, because the flag
    // decides.
    edited.useOSCActionsId = false;
    document->setActions(edited);
    EXPECT_TRUE(test::spinUntil([&] { return handler->actionsId() == std::nullopt; }, 2s));
}

// An opaque widget that counts what it is asked to reconfigure.
class CountingWidget : public OpaqueWidget {
public:
    explicit CountingWidget(WidgetKind kind)
        : OpaqueWidget(kind, nlohmann::ordered_json{{"enabled", true}}, WidgetMigrationIds{}) {}
    // Counts the call and then returns the base widget's result, so the composition model gets
    // what a plain opaque widget would give it.
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override {
        ++reconfigured;
        return OpaqueWidget::makeReconfiguration(data, resolution);
    }
    int reconfigured = 0;
};

TEST(PortableSettingsShowInfo, NameAndNumberEditsRefreshTheShowInfoWidgetsOnceQuiet) {
    auto document = PortableSettings::makeDefault();
    auto model = CompositionModel::make(nullptr, document.get());
    document->setCompositionModel(model);
    const auto active = document->compositions().front();
    // The refresh goes to the widgets of the active composition, so one has to be activated before
    // any edit.
    document->activateComposition(active->id(), std::nullopt);
    auto first = std::make_shared<CountingWidget>(WidgetKind::showInfo);
    auto second = std::make_shared<CountingWidget>(WidgetKind::showInfo);
    auto other = std::make_shared<CountingWidget>(WidgetKind::dateTime);
    // The date widget stands between the two show-info widgets, so a refresh that stopped at the
    // first match or at the first other kind would miss the second.
    active->setWidgets({first, other, second});
    auto elsewhere = std::make_shared<CountingWidget>(WidgetKind::showInfo);
    // Relies on the default show having at least two compositions. With one, back() would be the
    // active composition and this call would replace the widgets set above.
    document->compositions().back()->setWidgets({elsewhere});

    auto edit = [&](auto change) {
        Recording recording = document->recording();
        change(recording);
        document->setRecording(std::move(recording));
    };
    // Five edits, 2 to 6, follow one another without the event loop running in between. They must
    // end in a single refresh, so the count below is 1 and not 5.
    for (int number = 2; number <= 6; ++number) edit([&](Recording& r) { r.showNumber = number; });
    ASSERT_TRUE(test::spinUntil([&] { return first->reconfigured > 0; }, 2s));
    // The wait above ends at the first refresh. This one runs past another interval, so that a
    // second refresh would show in the counts.
    test::spinFor(PortableSettings::recordingCompositionInterval + 100ms);
    EXPECT_EQ(first->reconfigured, 1);
    EXPECT_EQ(second->reconfigured, 1);
    EXPECT_EQ(other->reconfigured, 0);
    EXPECT_EQ(elsewhere->reconfigured, 0) << "only the active composition's widgets";

    edit([](Recording& r) { r.showName = QStringLiteral("Hamlet"); });
    ASSERT_TRUE(test::spinUntil([&] { return first->reconfigured == 2; }, 2s));

    // An edit of another member, or while a show loads, refreshes nothing.
    edit([](Recording& r) { r.dimDisplay = !r.dimDisplay; });
    // Loading is switched on for just one edit and off again before the event loop runs. The
    // single wait at the end covers this edit, the one before it and the one after it.
    document->setLoadingShow(true);
    edit([](Recording& r) { r.showNumber = 40; });
    document->setLoadingShow(false);
    // Without an active composition nothing is refreshed.
    document->activateComposition(PortableSettings::placeholderCompositionId(), std::nullopt);
    edit([](Recording& r) { r.showNumber = 41; });
    test::spinFor(PortableSettings::recordingCompositionInterval + 200ms);
    // Still the two refreshes from the number edits and the name edit.
    EXPECT_EQ(first->reconfigured, 2);
}

// The actions page's operations on the show's sources: an added source
// runs with its kind's defaults, copies start disabled, each kind stops at
// ten, and look-ups keep list order.
TEST_F(PortableSettingsWithNetwork, ActionsSourcesAreAddedDuplicatedAndLimitedPerKind) {
    int changes = 0;
    // Connected before the first source is added, so the count of 1 below is that one addition.
    QObject::connect(document.get(), &PortableSettings::actionsConnectionsChanged, [&] { ++changes; });
    ASSERT_TRUE(document->actionsConnections().empty());
    // Gives the new source's id, or an empty result when the source is refused, as it is at the
    // limit below.
    const auto oscId = document->addActionsConnection(ActionsConnectionKind::osc);
    ASSERT_TRUE(oscId);
    const auto osc = std::dynamic_pointer_cast<OSCActionsConnection>(document->actionsConnection(*oscId));
    ASSERT_TRUE(osc);
    EXPECT_TRUE(osc->enabled());
    EXPECT_EQ(osc->info().name(), ActionsConnectionKinds::title(ActionsConnectionKind::osc));
    // The handler is there as soon as the call returns, so there is no wait. Listening comes later
    // and is waited for.
    EXPECT_EQ(network.handlers(ActionsConnectionKind::osc).size(), 1u);
    EXPECT_EQ(changes, 1);
    // The new source starts listening once its settings are applied.
    ASSERT_TRUE(test::spinUntil([&] { return osc->info().status() == ConnectionStatus::listening(); }, 3s));

    // The result is an optional set of the new ids. It is empty for an unknown id and when the
    // kind is full, as both checks further down show.
    const auto copies = document->duplicateActionsConnections({*oscId});
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    const auto copy = document->actionsConnection(*copies->begin());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), osc->info().name());
    EXPECT_EQ(network.handlers(ActionsConnectionKind::osc).size(), 2u);
    // The ids go in as a set, which sorts them by value, and the random ids may sort either way.
    // The result must still have the original first and its copy second, as in the document's
    // list.
    EXPECT_EQ(document->actionsConnections(std::set<QUuid>{copy->id(), *oscId}),
              (std::vector<std::shared_ptr<ActionsConnection>>{document->actionsConnections()[0], copy}));
    EXPECT_FALSE(document->duplicateActionsConnections({QUuid::createUuid()}));

    // Ten of one kind: no more of it, while the other kind may still be added.
    while (document->canAddActionsConnection(ActionsConnectionKind::osc))
        ASSERT_TRUE(document->addActionsConnection(ActionsConnectionKind::osc));
    // The list holds OSC sources only at this point: the first one, its copy and those added by
    // the loop. Its whole size is therefore the count of that one kind.
    EXPECT_EQ(document->actionsConnections().size(), PortableSettings::actionsConnectionsLimit);
    EXPECT_FALSE(document->addActionsConnection(ActionsConnectionKind::osc));
    // A copy counts against the limit just as a new source does.
    EXPECT_FALSE(document->duplicateActionsConnections({*oscId}));
    EXPECT_TRUE(document->canAddActionsConnection(ActionsConnectionKind::midi));
    // Removing one makes room again; the removed source's handler goes.
    document->removeActionsConnections({*oscId});
    EXPECT_FALSE(document->actionsConnection(*oscId));
    // One below the limit: the handler goes within the call, together with the source.
    EXPECT_EQ(network.handlers(ActionsConnectionKind::osc).size(), PortableSettings::actionsConnectionsLimit - 1);
    EXPECT_TRUE(document->canAddActionsConnection(ActionsConnectionKind::osc));
}

// Each copy is its own change of the list, and has its handler before the
// next copy is appended.
TEST_F(PortableSettingsWithNetwork, EachCopyIsAppendedAndGivenItsHandlerInTurn) {
    const auto first = document->addConnection(ConnectionKind::customOSC);
    const auto second = document->addConnection(ConnectionKind::customOSC);
    const auto osc = document->addActionsConnection(ActionsConnectionKind::osc);
    const auto midiSource = document->addActionsConnection(ActionsConnectionKind::midi);
    ASSERT_TRUE(first && second && osc && midiSource);

    std::vector<std::size_t> handlersAtChange;
    // Notes how many handlers exist at the moment of each signal, which shows the order of the
    // steps inside the duplication and not just its end. It is connected after the two additions,
    // so just the copies are noted.
    QObject::connect(document.get(), &PortableSettings::connectionsChanged,
                     [&] { handlersAtChange.push_back(network.handlers(ConnectionKind::customOSC).size()); });
    const auto before = network.handlers(ConnectionKind::customOSC).size();
    EXPECT_EQ(document->duplicateConnections({first->id(), second->id()}).size(), 2u);
    // The first copy is announced before it has a handler, the second once the first copy's
    // handler exists. If both copies were appended before any handler was made, this would read
    // before, before.
    EXPECT_EQ(handlersAtChange, (std::vector<std::size_t>{before, before + 1}));

    std::vector<std::size_t> actionsHandlersAtChange;
    QObject::connect(document.get(), &PortableSettings::actionsConnectionsChanged, [&] {
        // The two copies are of different kinds, so the handlers of both kinds are added up. The
        // result then does not depend on which source is copied first.
        actionsHandlersAtChange.push_back(network.handlers(ActionsConnectionKind::osc).size() +
                                          network.handlers(ActionsConnectionKind::midi).size());
    });
    const auto copies = document->duplicateActionsConnections({*osc, *midiSource});
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->size(), 2u);
    // Two handlers belong to the original sources, and the third is that of the first copy.
    EXPECT_EQ(actionsHandlersAtChange, (std::vector<std::size_t>{2, 3}));
}

// A document no application runs: no connection or source is added or copied.
TEST(PortableSettingsConnectionLists, NeedANetworkModelToAddOrCopy) {
    auto document = PortableSettings::makeDefault();
    const auto connections = document->connections().size();
    ASSERT_GT(connections, 0u); // the new show's own Eos connection
    // The id of a connection that does exist, so the refusal to copy it below cannot come from an
    // unknown id.
    const auto eos = document->connections().front().connection->id();
    // Refusal is a null connection here and an empty set for the copies. Neither may leave an
    // entry in the list, which the size check below confirms.
    EXPECT_FALSE(document->addConnection(ConnectionKind::customOSC));
    EXPECT_TRUE(document->duplicateConnections({eos}).empty());
    EXPECT_EQ(document->connections().size(), connections);

    EXPECT_FALSE(document->addActionsConnection(ActionsConnectionKind::osc));
    const std::shared_ptr<ActionsConnection> source = makeOSCActionsConnection();
    // Setting the list directly works without a network model, which provides a source that could
    // be copied.
    document->setActionsConnections({source});
    EXPECT_FALSE(document->duplicateActionsConnections({source->id()}));
    EXPECT_EQ(document->actionsConnections().size(), 1u);
}

TEST(PortableSettingsActionsSources, RemovingSavesEvenWhenNothingWasRemoved) {
    auto document = PortableSettings::makeDefault();
    int saves = 0;
    document->setSaveHandler([&] { ++saves; });
    // A fresh random id matches no source, so the list stays as it is, and still one save must
    // follow.
    document->removeActionsConnections({QUuid::createUuid()});
    EXPECT_TRUE(test::spinUntil([&] { return saves == 1; }, 3s));
}

} // namespace
} // namespace kestrin
