// What the recording engine tells the operator of a capture event: the log
// line, and the event's severity, key and argument in the event log.
#include "models/capture/CaptureEvent.h"

#include "foundation/EventStore.h"
#include "foundation/Log.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/RecordingModel.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using K = CaptureEvent::Kind;

FrameRate thirty() {
    const MediaTime frame{1, 30};
    return {{frame, frame, std::nullopt}, frame, frame};
}

TEST(CaptureEventTest, EachEventIsLoggedAndPostedWithItsSeverityKeyAndArgument) {
    struct Case {
        const char* name;
        CaptureEvent event;
        AppEventSeverity severity;
        std::string key;
        std::optional<QString> argument;
        std::string logTail;
    };
    CaptureEvent noRate;
    noRate.kind = K::cameraFormatSwitched;
    noRate.videoFormat = VideoFormat{{1920, 1080}, std::nullopt};
    noRate.requestedVideoFormat = VideoFormat{{1280, 720}, std::nullopt};
    CaptureEvent unrequested;
    unrequested.kind = K::cameraFormatSwitchedUnrequested;
    unrequested.videoFormat = VideoFormat{{1280, 720}, thirty()};
    CaptureEvent preferred;
    preferred.kind = K::audioFormatSwitchFailed;
    CaptureEvent asked;
    asked.kind = K::audioFormatSwitchFailed;
    asked.requestedAudioFormat = AudioFormat{SampleRate{48000}, BitDepth{24, false}};
    CaptureEvent timecode;
    timecode.kind = K::timecodeAudioDeviceRemoved;
    timecode.uniqueId = QStringLiteral("ltc-in");
    const QString hd = Resolution::displayName(1920, 1080);
    const QString hdReady = Resolution::displayName(1280, 720) + QStringLiteral(" @ ") + thirty().label();
    const Case cases[] = {
        {"camera switched", CaptureEvent::device(K::cameraSwitched, "Desk cam", "usb-1"), AppEventSeverity::info,
         "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCHED", QStringLiteral("Desk cam"), "Switched to camera Desk cam (usb-1)"},
        {"camera switch failed", CaptureEvent::device(K::cameraSwitchFailed, "Desk cam", "usb-1"),
         AppEventSeverity::error, "EVENT_MESSAGE_CAPTURE_VIDEO_SWITCH_FAILED", QStringLiteral("Desk cam"),
         "Failed to switch to camera Desk cam (usb-1)"},
        {"camera removed while recording", CaptureEvent::removed(K::cameraRemoved, "usb-1", true),
         AppEventSeverity::error, "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED_RECORDING", std::nullopt,
         "Selected camera usb-1 has been removed while recording"},
        {"camera removed while idle", CaptureEvent::removed(K::cameraRemoved, "usb-2", false),
         AppEventSeverity::warning, "EVENT_MESSAGE_CAPTURE_VIDEO_REMOVED", std::nullopt,
         "Selected camera usb-2 has been removed"},
        {"microphone switched", CaptureEvent::device(K::audioDeviceSwitched, "Desk mic", "mic-1"),
         AppEventSeverity::info, "EVENT_MESSAGE_CAPTURE_AUDIO_SWITCHED", QStringLiteral("Desk mic"),
         "Switched to audio device Desk mic (mic-1)"},
        {"microphone removed while recording", CaptureEvent::removed(K::audioDeviceRemoved, "mic-1", true),
         AppEventSeverity::error, "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED_RECORDING", std::nullopt,
         "Selected audio device mic-1 has been removed while recording"},
        {"microphone removed while idle", CaptureEvent::removed(K::audioDeviceRemoved, "mic-2", false),
         AppEventSeverity::warning, "EVENT_MESSAGE_CAPTURE_AUDIO_REMOVED", std::nullopt,
         "Selected audio device mic-2 has been removed"},
        {"a format without a rate is its resolution alone", noRate, AppEventSeverity::info,
         "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED", hd, ""},
        {"an unrequested format names its rate", unrequested, AppEventSeverity::warning,
         "EVENT_MESSAGE_CAPTURE_VIDEO_FORMAT_CHANGED_UNEXPECTEDLY", hdReady, ""},
        {"no requested audio format reads preferred", preferred, AppEventSeverity::error,
         "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGE_FAILED", QStringLiteral("preferred"),
         "Failed to switch to audio device to format {preferred} and could not find a valid format"},
        {"a requested audio format is named", asked, AppEventSeverity::error,
         "EVENT_MESSAGE_CAPTURE_AUDIO_FORMAT_CHANGE_FAILED", asked.requestedAudioFormat->description(), ""},
        {"timecode input removed", timecode, AppEventSeverity::warning, "EVENT_MESSAGE_CAPTURE_AUDIO_TC_REMOVED",
         std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventStore store;
        EventStore::install(&store);
        RecordingModel::reportCaptureEvent(c.event);
        ASSERT_TRUE(test::spinUntil([&] { return !store.events().empty(); }, 2s));
        EventStore::install(nullptr);
        ASSERT_EQ(store.events().size(), 1u);
        const auto& posted = store.events().front();
        EXPECT_EQ(posted.category, AppEventCategory::capture);
        EXPECT_EQ(posted.severity, c.severity);
        EXPECT_EQ(posted.message.key, c.key);
        if (c.argument) {
            ASSERT_EQ(posted.message.arguments.size(), 1u);
            EXPECT_EQ(std::get<QString>(posted.message.arguments.front()), *c.argument);
        } else {
            EXPECT_TRUE(posted.message.arguments.empty());
        }
        if (!c.logTail.empty()) {
            ASSERT_TRUE(Log::flush());
            EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), c.logTail)) << c.logTail;
        }
    }
}

TEST(CaptureEventTest, WithoutAnEventLogOnlyTheLineIsWritten) {
    ASSERT_EQ(EventStore::installed(), nullptr);
    RecordingModel::reportCaptureEvent(CaptureEvent::removed(K::cameraRemoved, "usb-gone", false));
    ASSERT_TRUE(Log::flush());
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), "Selected camera usb-gone has been removed"));
}

} // namespace
} // namespace kestrin
