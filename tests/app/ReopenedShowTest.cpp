// A show saved and read again is not changed by the reading: a connection
// of every registered kind and a widget of every registered kind, saved to
// the show's file, then read by a new coordinator that runs them, leave the
// unsaved-changes flag clear.
#include "app/AppCoordinator.h"
#include "families/cuelight/model/CueLightConnection.h"
#include "families/digico/model/DiGiCoConnection.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ma3/model/MA3Connection.h"
#include "families/psn/model/PSNConnection.h"
#include "families/qlab/model/QLabConnection.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sts/model/STSConnection.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace reopened_show_test {
namespace {

using namespace std::chrono_literals;

// A lambda's template argument cannot be named in an ordinary call, so the type travels as a
// value: add(kind, name, as<LTCConnection>) lets the compiler deduce C from the last argument.
template <class C>
constexpr std::type_identity<C> as{};

// Grants each kind of media and answers inside the call itself, so a start never waits for a
// permission dialog.
class Granted : public MediaAccess {
public:
    int authorizationStatus(Media) override { return authorized; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(true); }
};

class ReopenedShowTest : public test::DesktopHomeTest {
protected:
    // Both launches of a test go through here, so the second differs from the first only in what
    // was saved. The callback, if given, runs with the device settings loaded and the models not
    // yet started.
    std::unique_ptr<AppCoordinator> launch(const std::function<void(AppCoordinator&)>& before = {}) {
        auto coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<Granted>()));
        // This is how the second launch finds the show the first one saved; it has to come before
        // the start so that the models run with that show.
        coordinator->loadDeviceSettings();
        if (before) before(*coordinator);
        coordinator->start(false);
        // A fatal assertion cannot be used in a function that returns a value. On a timeout the
        // failure is recorded and the coordinator is returned all the same.
        EXPECT_TRUE(test::spinUntil([&] { return coordinator->status() == AppCoordinator::allModelsRunning; }, 10s));
        return coordinator;
    }
    // Takes the caller's pointer by reference and leaves it empty. The coordinator is destroyed
    // only after its models have left or the wait ran out, and the last spin lets remaining posted
    // work run before another one is launched.
    static void quit(std::unique_ptr<AppCoordinator>& coordinator) {
        coordinator->stop(true);
        test::spinUntil([&] { return coordinator->status() == 0; });
        coordinator.reset();
        test::spinFor(50ms);
    }
};

TEST_F(ReopenedShowTest, ReadingEveryFamilysConnectionAndWidgetLeavesTheShowSaved) {
    auto first = launch();
    auto& document = *first->portableSettings();
    std::vector<std::shared_ptr<Connection>> added;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        // A kind that yields no connection is passed over; the minimum below makes sure that
        // enough of them remain.
        if (auto connection = document.addConnection(kind)) added.push_back(connection);
    }
    // Without this bound and the one for the widgets, an empty registry would let the test pass
    // while saving almost nothing.
    ASSERT_GT(added.size(), 10u);
    const auto composition = document.compositions().at(1);
    std::size_t widgets = 0;
    for (const auto kind : WidgetKindRegistry::shared().registeredKinds()) {
        if (composition->addWidget(kind, added)) ++widgets;
    }
    ASSERT_GT(widgets, 20u);
    // Made active so that the new widgets belong to the composition that runs; the time that
    // follows is for them to make their first changes before the save.
    document.setActiveCompositionId(composition->id());
    // The handlers settle; then the operator saves.
    test::spinFor(1500ms);
    const auto file = folder() / "Shows" / "Everything.kestrin";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(document.exportSettingsFile(file, true));
    // The flag may clear some time after the export returns, so it is waited for. The second that
    // follows is the real check: a handler that writes a value back into the show would set the
    // flag again.
    ASSERT_TRUE(test::spinUntil([&] { return !first->deviceSettings()->needsSave(); }));
    test::spinFor(1000ms);
    EXPECT_FALSE(first->deviceSettings()->needsSave()) << "running the saved show changed it";
    // Copied before the quit, because document refers into the first coordinator and is gone after
    // it.
    const std::size_t connections = document.connections().size();
    quit(first);

    auto second = launch();
    // Stops the test if another show was opened: a new, untouched show would have a clear flag too
    // and prove nothing.
    ASSERT_EQ(second->portableSettings()->connections().size(), connections) << "not the same show";
    // Checked twice, at once and after two seconds, to tell a change made by reading and starting
    // from one made later by the running handlers.
    EXPECT_FALSE(second->deviceSettings()->needsSave()) << "reading the show changed it";
    test::spinFor(2000ms);
    EXPECT_FALSE(second->deviceSettings()->needsSave()) << "running the show read again changed it";
    quit(second);
}

// Values an operator types, not the defaults: the handlers run with them, and
// the timecode connection reads the sound-server source the recording takes.
TEST_F(ReopenedShowTest, ReadingConnectionsWithTypedValuesOnALiveSoundSourceLeavesTheShowSaved) {
    // The sound-server source the recording takes on its own.
    AudioCaptureDevice microphone;
    // Returns whether a source was found and leaves it in microphone, which each poll overwrites.
    // While the audio is still switching the device is not read, since it may be about to change.
    const auto takesASource = [&](AppCoordinator& coordinator) {
        return test::spinUntil(
            [&] {
                auto* recording = coordinator.recordingModel();
                if (!recording || recording->stateSnapshot().audioSwitching) return false;
                microphone = recording->screenMirror().audioCaptureDevice();
                return !microphone.uniqueId.isEmpty();
            },
            10s);
    };

    auto first = launch();
    ASSERT_TRUE(takesASource(*first)) << "the recording takes no sound (scripts/test-services starts a server)";
    // Kept as a copy, because the second launch fills microphone again and the two names are
    // compared then.
    const QString sourceName = microphone.uniqueId;
    auto& document = *first->portableSettings();
    // On a wrong type the failure is recorded and an unattached connection is returned, so the
    // setters that follow have something to work on and the test can go on to its other checks.
    const auto add = [&]<typename C>(ConnectionKind kind, const QString& name, std::type_identity<C>) {
        auto connection = std::dynamic_pointer_cast<C>(document.addConnection(kind));
        EXPECT_TRUE(connection) << name.toStdString();
        if (!connection) return std::make_shared<C>();
        connection->info().setName(name);
        connection->setEnabled(true);
        return connection;
    };
    std::vector<std::shared_ptr<Connection>> added;
    {
        auto ltc = add(ConnectionKind::linearTimecode, QStringLiteral("Stage timecode"), as<LTCConnection>);
        // This connection gets the complete device as the recording reports it, options included;
        // the next timecode connection gets only its identity. Both forms must survive saving and
        // running unchanged.
        ltc->setAudioCaptureDevice(microphone);
        ltc->setAudioChannel(2);
        added.push_back(ltc);
        // As picked from the list of sources: no options of its own yet.
        auto picked = add(ConnectionKind::linearTimecode, QStringLiteral("Band timecode"), as<LTCConnection>);
        // The options are left empty on purpose. If running the connection on the live source
        // filled them in, the show would count as changed and the checks of the flag would fail.
        picked->setAudioCaptureDevice({microphone.framework, microphone.uniqueId, false, {}});
        added.push_back(picked);
        auto ma3 = add(ConnectionKind::ma3, QStringLiteral("Lighting desk"), as<MA3Connection>);
        // Each connection below has port numbers of its own, 18011 to 18017, so no two handlers
        // compete for one when they all run together.
        ma3->setPort(18011);
        ma3->setHostname(QStringLiteral("127.0.0.1"));
        added.push_back(ma3);
        auto digico = add(ConnectionKind::digico, QStringLiteral("FOH console"), as<DiGiCoConnection>);
        digico->setHostname(QStringLiteral("127.0.0.1"));
        digico->setSendPort(18012);
        digico->setReceivePort(18013);
        added.push_back(digico);
        auto qlab = add(ConnectionKind::qLab, QStringLiteral("Playback"), as<QLabConnection>);
        qlab->setHostname(QStringLiteral("127.0.0.1"));
        qlab->setPort(18014);
        qlab->setNeedsPasscode(true);
        qlab->setPasscode(QStringLiteral("4321"));
        added.push_back(qlab);
        auto cueLight = add(ConnectionKind::cueLight, QStringLiteral("Cue lights"), as<CueLightConnection>);
        cueLight->setMethod(CueLightConnection::Method::oscUdp);
        cueLight->setPort(18015);
        added.push_back(cueLight);
        auto sts = add(ConnectionKind::sts, QStringLiteral("Stage manager"), as<STSConnection>);
        sts->setMethod(STSConnection::Method::json);
        sts->setPort(18016);
        added.push_back(sts);
        auto psn = add(ConnectionKind::psn, QStringLiteral("Trackers"), as<PSNConnection>);
        psn->setSourcePositionUnits(PSNConnection::PositionUnits::millimeters);
        psn->setPort(18017);
        added.push_back(psn);
        auto sacn = add(ConnectionKind::sACN, QStringLiteral("Stage lighting"), as<SACNConnection>);
        // The loopback interface by its Linux name, which keeps the lighting data on this machine.
        // The name is checked again after the show is read back.
        sacn->setInterface(QStringLiteral("lo"));
        sacn->setUniverse(7);
        added.push_back(sacn);
    }
    const auto composition = document.compositions().at(1);
    for (const auto kind : WidgetKindRegistry::shared().registeredKinds()) composition->addWidget(kind, added);
    document.setActiveCompositionId(composition->id());
    test::spinFor(1500ms);
    const auto file = folder() / "Shows" / "Typed.kestrin";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(document.exportSettingsFile(file, true));
    ASSERT_TRUE(test::spinUntil([&] { return !first->deviceSettings()->needsSave(); }));
    test::spinFor(1000ms);
    EXPECT_FALSE(first->deviceSettings()->needsSave()) << "running the saved show changed it";
    const std::size_t connections = document.connections().size();
    quit(first);

    auto second = launch();
    // The flag is only judged once the source is live again, since the timecode connections could
    // change themselves when it appears.
    ASSERT_TRUE(takesASource(*second));
    // With another source the saved timecode connections would refer to a device that differs from
    // the live one, and the test would be about something else.
    ASSERT_EQ(microphone.uniqueId, sourceName) << "not the same source";
    ASSERT_EQ(second->portableSettings()->connections().size(), connections) << "not the same show";
    // The typed transport is read back, not left at the defaults.
    int typed = 0;
    // Searched by type and name, not by position, so the order in which the show lists its
    // connections does not matter. The cast gives null for connections of another kind.
    for (const auto& entry : second->portableSettings()->connections()) {
        const auto qlab = std::dynamic_pointer_cast<QLabConnection>(entry.connection);
        if (qlab && qlab->info().name() == QStringLiteral("Playback")) {
            EXPECT_EQ(qlab->hostname(), QStringLiteral("127.0.0.1"));
            ++typed;
        }
        const auto sacn = std::dynamic_pointer_cast<SACNConnection>(entry.connection);
        if (sacn && sacn->info().name() == QStringLiteral("Stage lighting")) {
            EXPECT_EQ(sacn->interface(), QStringLiteral("lo"));
            ++typed;
        }
    }
    // The comparisons in the loop run only for connections that were found. The count of two, one
    // for each name, fails the test when either is missing.
    EXPECT_EQ(typed, 2) << "the typed connections are not in the show read again";
    EXPECT_FALSE(second->deviceSettings()->needsSave()) << "reading the show changed it";
    test::spinFor(2000ms);
    EXPECT_FALSE(second->deviceSettings()->needsSave()) << "running the show read again changed it";
    quit(second);
}

} // namespace
} // namespace reopened_show_test
} // namespace kestrin
