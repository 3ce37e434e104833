// A linear-timecode connection on the source the recording itself records:
// the handler reads the recording's capture and never asks the sound server
// for the source a second time.
#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTestSupport.h"
#include "foundation/SerialQueue.h"
#include "models/capture/AVFModel.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "support/ChildProcess.h"
#include "support/FakeWidgetFeeds.h"
#include "support/Fixtures.h"
#include "support/TestSoundServer.h"

#include <brellow/CaptureSession.h>
#include <gtest/gtest.h>

#include <sstream>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// The record streams the sound server has open on the named source.
int recordStreams(const std::string& source) {
    // The server lists record streams by the number of their source, not its name, so the first
    // listing turns the name into a number and the second counts the streams that carry it.
    std::string index;
    std::istringstream sources(test::runProgram({"pactl", "list", "short", "sources"}).output);
    for (std::string line; std::getline(sources, line);) {
        std::istringstream fields(line);
        std::string number, name;
        fields >> number >> name;
        if (name == source) index = number;
    }
    // A source the server does not list gives -1, which keeps it apart from a listed source that
    // nothing records, which gives 0.
    if (index.empty()) return -1;
    int streams = 0;
    std::istringstream outputs(test::runProgram({"pactl", "list", "short", "source-outputs"}).output);
    for (std::string line; std::getline(outputs, line);) {
        std::istringstream fields(line);
        std::string number, onSource;
        fields >> number >> onSource;
        if (onSource == index) ++streams;
    }
    return streams;
}

TEST(LTCRecordingSource, TheRecordingsOwnSourceIsReadFromItsCaptureAndOpenedOnce) {
    test::OwnPipeSource source("kestrin_ltc_shared", "s16le", test::ltcSampleRate, 2);
    ASSERT_TRUE(source.loaded()) << "no sound server (scripts/test-services starts one)";
    const QString id = QString::fromStdString(source.name());
    RecordingModel model;
    auto engine = std::make_shared<CaptureSourceEngine>(model);
    AVFModel::Environment environment;
    environment.catalog = std::make_shared<SystemCaptureDeviceCatalog>();
    environment.makeCamera = [] { return std::make_shared<brellow::CaptureSession>(); };
    environment.rates = std::make_shared<SoundServerDeviceRates>();
    environment.captureQueue = videoCaptureQueue();
    auto capture = AVFModel::make(std::move(environment));
    engine->setSource(capture);
    capture->setRecordingModel(engine);
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, id, false, {}});
    capture->start();
    // The capture takes the source some time after start(), so the streams are counted only once
    // it records the sound. The one stream found then is the recording's own.
    ASSERT_TRUE(test::spinUntil([&] { return capture->recordsAudioOf(id); }, 5s));
    ASSERT_EQ(recordStreams(source.name()), 1);

    auto services = std::make_shared<test::FakeLTCServices>();
    // Through this pointer the handler can find the capture, so it is set before the handler is
    // made and started.
    services->recordingSources = capture.get();
    auto feeds = std::make_shared<test::FakeWidgetFeeds>();
    auto connection = makeLTCConnection();
    connection->setEnabled(true);
    connection->setAudioCaptureDevice({CaptureFramework::avFoundation, id, false, {}});
    connection->setAudioChannel(2);
    connection->interactionDebouncer().cancel();
    auto handler = LTCConnectionHandler::make(connection, nullptr, services, feeds);
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    // The two identifiers tell the ways of reading apart: this one is set while the handler reads
    // the recording's capture, openDeviceId() while it has the source open itself. Exactly one of
    // them holds the id at each step of this test.
    EXPECT_EQ(handler->recordingAudioDeviceId(), id);
    EXPECT_FALSE(handler->openDeviceId());
    EXPECT_FALSE(handler->isStartRequired());
    EXPECT_FALSE(handler->isRestartRequired());

    // Ten seconds at 25 frames per second from hour 3, the hour the wait below looks for.
    const auto ltc = std::make_shared<std::vector<double>>(test::encodedTimecode(25, LTC_TV_625_50, 10, 3));
    test::PacedPipeFeed feed(source.name(), 2, test::ltcSampleRate, [ltc](std::int64_t frame, int channel) {
        const auto i = static_cast<std::size_t>(frame);
        // The feed counts channels from 0, so channel 1 here is the connection's channel 2.
        // Channel 0 and everything past the last sample are silence.
        return channel == 1 && i < ltc->size() ? (*ltc)[i] : 0.0;
    });
    ASSERT_TRUE(feed.isOpen());
    EXPECT_TRUE(test::spinUntil(
        [&] {
            const auto message = handler->timecodeMessage();
            return message && message->h == 3 && message->frameRate == TimecodeFrameRate::fps25;
        },
        8s))
        << "no timecode from the recording's capture";
    // Timecode has arrived by now and the count is still 1, so it cannot have come over a second
    // stream.
    EXPECT_EQ(recordStreams(source.name()), 1);

    // The recording lets the source go: the revival opens it for the timecode alone.
    capture->deselectAudioDevice();
    // The handler only reports that it has lost its capture; the switch to a stream of its own
    // happens in revive().
    EXPECT_TRUE(handler->isStartRequired());
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(handler->openDeviceId(), id);
    EXPECT_FALSE(handler->recordingAudioDeviceId());

    // The recording takes the source again: the timecode moves back to its capture.
    engine->selectAudioCaptureDevice({CaptureFramework::avFoundation, id, false, {}});
    // The selection takes effect later, and until the capture records the source again the handler
    // has nothing to move back to.
    ASSERT_TRUE(test::spinUntil([&] { return capture->recordsAudioOf(id); }, 5s));
    EXPECT_TRUE(handler->isStartRequired());
    handler->revive();
    EXPECT_EQ(connection->info().status(), ConnectionStatus::listening());
    EXPECT_EQ(handler->recordingAudioDeviceId(), id);
    EXPECT_FALSE(handler->openDeviceId());
    // The server may still list the handler's own stream for a moment after it is closed, so the
    // count is polled down to 1 and not read once.
    EXPECT_TRUE(test::spinUntil([&] { return recordStreams(source.name()) == 1; }, 5s))
        << "the source is still opened twice";

    // The reader stops before the capture it reads from. The empty block then waits for work
    // already on the capture queue, before the locals it may use are destroyed.
    handler->stop();
    capture->stop();
    videoCaptureQueue()->sync([] {});
}

} // namespace
} // namespace kestrin
