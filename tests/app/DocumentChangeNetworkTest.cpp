// A document change through the coordinator (File > New, File > Open, a
// file handed to the program) rebuilds the network model's handlers for the
// new document: its OSC actions source listens again and a console's
// "/kestrin/record/start" records. And the show connections beyond the
// limits get no handler.
#include "app/AppCoordinator.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/MainQueue.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/NetworkModel.h"
#include "models/network/osc/OSCPacket.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/ScriptedFilePicker.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Model = AppCoordinator::ModelsRunning;

class DocumentChangeNetworkTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        auto& model = *coordinator_->recordingModel();
        model.setStartupDelay(20ms);
        model.setActiveVideoFrameRate(std::pair{30, 1});
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        AppCoordinator::ApplicationHooks hooks;
        commands_->installHooks(hooks);
        coordinator_->setApplicationHooks(std::move(hooks));
    }
    void TearDown() override {
        source_.reset();
        coordinator_->stop(true);
        coordinator_->networkModel()->stop(true);
        test::spinFor(20ms);
        commands_.reset();
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    PortableSettings& document() const { return *coordinator_->portableSettings(); }
    NetworkModel& network() const { return *coordinator_->networkModel(); }
    RecordingModel& recording() const { return *coordinator_->recordingModel(); }

    // The document's OSC actions source, listening through a handler of its own.
    bool oscActionsListen() const {
        const auto& sources = document().actionsConnections();
        if (sources.empty() || !sources.front()) return false;
        const auto& source = *sources.front();
        const auto& handlers = network().handlers(ActionsConnectionKind::osc);
        const bool handled = std::any_of(handlers.begin(), handlers.end(), [&](const auto& handler) {
            const auto held = handler->connection();
            return held && held->id() == source.id();
        });
        return handled && source.info().status().statusCase() == ConnectionStatus::Case::listening;
    }
    bool waitForButton(RecordButtonState state) {
        return test::spinUntil([&] { return recording().recordButtonState() == state; }, 8000ms);
    }
    // What a console sends, asked again until the recording model acts on it.
    bool consoleStartsARecording() {
        const auto port = static_cast<std::uint16_t>(OSCActionsConnection::defaultPort);
        return test::spinUntil(
            [&, next = std::chrono::steady_clock::now()]() mutable {
                if (recording().recordButtonState() == RecordButtonState::started) return true;
                if (std::chrono::steady_clock::now() >= next) {
                    test::sendDatagram(port, encodeOSCPacket(OSCMessage{"/kestrin/record/start", {}}));
                    next += 500ms;
                }
                return false;
            },
            10000ms);
    }
    // Asked again too: a stop that comes while the start is still under way is not taken.
    void stopRecording() {
        const auto port = static_cast<std::uint16_t>(OSCActionsConnection::defaultPort);
        ASSERT_TRUE(test::spinUntil(
            [&, next = std::chrono::steady_clock::now()]() mutable {
                if (recording().recordButtonState() == RecordButtonState::stopped) return true;
                if (std::chrono::steady_clock::now() >= next) {
                    test::sendDatagram(port, encodeOSCPacket(OSCMessage{"/kestrin/record/stop", {}}));
                    next += 500ms;
                }
                return false;
            },
            10000ms));
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<test::PacedCaptureSource> source_;
};

TEST_F(DocumentChangeNetworkTest, EveryNewOrOpenedDocumentTakesOSCActionsAgain) {
    coordinator_->start(false);
    ASSERT_TRUE(test::spinUntil([&] { return coordinator_->status() == AppCoordinator::allModelsRunning; }, 10000ms))
        << "status " << coordinator_->status();
    // A new show listens on no actions port until the operator adds a source.
    EXPECT_TRUE(document().actionsConnections().empty());
    ASSERT_TRUE(document().addActionsConnection(ActionsConnectionKind::osc));
    ASSERT_TRUE(test::spinUntil([&] { return oscActionsListen(); }, 20000ms));
    source_ = std::make_unique<test::PacedCaptureSource>(recording(), 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return recording().intake().hasCompositedFrame(); }));

    // A show file to open, written from the running show.
    const auto saved = folder() / "Show.kestrin";
    ASSERT_TRUE(document().exportSettingsFile(saved, true));
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(saved.string()));

    struct Change {
        const char* name;
        std::function<void()> run;
        // A new show has no actions source: the operator adds one.
        bool addsSource = false;
    };
    const std::vector<Change> changes{
        {"File > New", [&] { coordinator_->newSettingsFile(false); }, true},
        {"File > Open",
         [&] {
             picker_.responses.push_back(ScriptedFilePicker::confirm({url}));
             coordinator_->openSettingsFile(false);
         }},
        {"a file handed to the program",
         [&] {
             coordinator_->setOpenUrl(url);
             coordinator_->openSettingsFileWhenReady(url);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        coordinator_->deviceSettings()->setNeedsSave(false);
        const auto firstRunningId = [&] {
            const auto& sources = document().actionsConnections();
            return sources.empty() ? QUuid() : sources.front()->info().runningId();
        };
        const QUuid before = firstRunningId();
        change.run();
        // The document's content is replaced by the new one's.
        ASSERT_TRUE(test::spinUntil([&] { return firstRunningId() != before; }));
        if (change.addsSource) {
            EXPECT_TRUE(document().actionsConnections().empty());
            ASSERT_TRUE(document().addActionsConnection(ActionsConnectionKind::osc));
        }
        ASSERT_TRUE(test::spinUntil([&] { return oscActionsListen(); }, 20000ms))
            << "the new document's OSC actions source has no listening handler";
        EXPECT_TRUE(coordinator_->isModelRunning(Model::network));
        ASSERT_TRUE(consoleStartsARecording()) << "/kestrin/record/start was ignored";
        stopRecording();
    }
}

TEST_F(DocumentChangeNetworkTest, ConnectionsBeyondTheLimitsGetNoHandler) {
    // The document adds none past the limits, but a stored show may hold
    // more: appended as reading it would.
    const auto append = [&] {
        auto connection = ConnectionTypeRegistry::make(ConnectionKind::customOSC);
        auto list = document().connections();
        list.push_back({connection});
        document().setConnections(list);
        if (auto* model = document().networkModel()) model->addHandler(connection);
        return connection;
    };
    // Twelve of one kind: the first ten may run.
    std::vector<QUuid> ids;
    for (int i = 0; i < 12; ++i) {
        auto connection = append();
        ASSERT_TRUE(connection);
        connection->setEnabled(false);
        ids.push_back(connection->id());
    }
    const auto handled = [&] {
        std::vector<QUuid> found;
        for (const auto& handler : network().handlers(ConnectionKind::customOSC))
            if (auto held = handler->connection()) found.push_back(held->id());
        return found;
    };
    coordinator_->start(false);
    ASSERT_TRUE(test::spinUntil([&] { return coordinator_->isModelRunning(Model::network); }));
    EXPECT_EQ(handled(), std::vector<QUuid>(ids.begin(), ids.begin() + 10));
    EXPECT_FALSE(network().mayRun(ids[10]));

    // One of the ten goes: the eleventh may run now and gets its handler.
    document().removeConnections({ids[2]});
    ASSERT_TRUE(test::spinUntil([&] { return network().mayRun(ids[10]); }));
    auto expected = std::vector<QUuid>(ids.begin(), ids.begin() + 11);
    expected.erase(expected.begin() + 2);
    std::vector<QUuid> now = handled();
    std::sort(now.begin(), now.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(now, expected);
    EXPECT_FALSE(network().mayRun(ids[11]));

    // Another added while ten run gets none; the add menu's way refuses it.
    EXPECT_FALSE(document().canAddConnection(ConnectionKind::customOSC));
    EXPECT_EQ(document().addConnection(ConnectionKind::customOSC), nullptr);
    auto later = append();
    ASSERT_TRUE(later);
    // Whatever the change queued for the main thread has run once this has.
    bool drained = false;
    postToMain(coordinator_.get(), [&] { drained = true; });
    ASSERT_TRUE(test::spinUntil([&] { return drained; }));
    EXPECT_EQ(handled().size(), 10u);
    EXPECT_FALSE(network().mayRun(later->id()));
}

} // namespace
} // namespace kestrin
