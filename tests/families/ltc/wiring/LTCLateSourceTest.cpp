// A linear-timecode connection whose sound-server source is loaded only after
// the application started it: the source is taken up when it appears, and
// no failure is logged or posted on the way.
#include "app/AppCoordinator.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "foundation/EventStore.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/LogLines.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using test::GrantedAccess;

class LTCLateSourceTest : public test::EndToEndHomeTest {};

TEST_F(LTCLateSourceTest, ASourceLoadedAfterTheConnectionStartedIsTakenUpWithoutAFailure) {
    const std::string prefix = "kestrin_ltc_late";
    // The name the source will have once loaded.
    const QString name = QString::fromStdString(prefix + "_" + std::to_string(::getpid()));
    // Declared before the coordinator, which is handed its address, so that it is destroyed after
    // it.
    DeviceSettings deviceSettings;
    AppCoordinator coordinator;
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
    coordinator.setDeviceSettings(&deviceSettings);
    auto connection = std::dynamic_pointer_cast<LTCConnection>(
        coordinator.portableSettings()->addConnection(ConnectionKind::linearTimecode));
    ASSERT_TRUE(connection);
    connection->setAudioCaptureDevice({CaptureFramework::avFoundation, name, false, {}});
    // Channels count from 1 here and from 0 in the feed's callback below, so channel 2 is the one
    // the callback knows as 1.
    connection->setAudioChannel(2);
    connection->setEnabled(true);
    connection->interactionDebouncer().cancel();

    // Taken before the start, so that the log checks at the end cover everything from the start
    // on.
    const auto before = test::appLines().size();
    coordinator.start(false);
    std::shared_ptr<LTCConnectionHandler> handler;
    // A filled device list shows that capture devices have been looked up while the source was
    // still absent. Loading the source before this point would test an ordinary start instead of a
    // late one.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            const auto handlers = coordinator.networkModel()->handlers(ConnectionKind::linearTimecode);
            if (handlers.size() == 1) handler = std::dynamic_pointer_cast<LTCConnectionHandler>(handlers.front());
            return handler && coordinator.networkModel()->isRunning() && coordinator.recordingModel() &&
                   !coordinator.recordingModel()->view().audioCaptureDevicesList().empty();
        },
        10s))
        << "the connection never started";
    EXPECT_NE(connection->info().status(), ConnectionStatus::listening());

    test::OwnPipeSource source(prefix, "s16le", test::ltcSampleRate, 2);
    ASSERT_TRUE(source.loaded()) << "no sound server (scripts/test-services starts one)";
    // The connection waits for the name worked out above; had the source been loaded under
    // another, the waits below would time out without telling why.
    ASSERT_EQ(QString::fromStdString(source.name()), name);
    // Twelve seconds counted from hour 4. The callback shares the samples and gives silence once
    // they run out, as it does throughout on the other channel.
    const auto ltc = std::make_shared<std::vector<double>>(test::encodedTimecode(25, LTC_TV_625_50, 12, 4));
    test::PacedPipeFeed feed(source.name(), 2, test::ltcSampleRate, [ltc](std::int64_t frame, int channel) {
        const auto i = static_cast<std::size_t>(frame);
        return channel == 1 && i < ltc->size() ? (*ltc)[i] : 0.0;
    });
    ASSERT_TRUE(feed.isOpen());
    // Not fatal: if the status never changes, the checks below still tell whether timecode arrived
    // and what was logged.
    EXPECT_TRUE(test::spinUntil([&] { return connection->info().status() == ConnectionStatus::listening(); }, 10s))
        << plainText(connection->info().status());
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const auto message = handler->timecodeMessage();
            // Hour 4 and 25 fps are both properties of the encoded signal, so it is not enough
            // that some message is there.
            return message && message->h == 4 && message->frameRate == TimecodeFrameRate::fps25;
        },
        8s))
        << "no timecode from the source loaded late";

    // A failure could show in the log or in the event store, so both are searched.
    EXPECT_TRUE(test::appLinesSince(before, "Stopped listening for Linear Timecode with error").empty());
    ASSERT_TRUE(coordinator.eventStore());
    const auto& events = coordinator.eventStore()->events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const AppEvent& e) { return e.message.key == "EVENT_MESSAGE_CONNECTION_DISCONNECTED_ERROR"; }),
              0);
    // Exactly one line: none would mean that listening was never reported, two that it was begun
    // again.
    EXPECT_EQ(test::appLinesSince(before, "Listening for Linear Timecode for connection").size(), 1u);

    coordinator.stop(true);
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
