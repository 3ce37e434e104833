/*
 * Follows a change of the recording settings out of a PortableSettings document: to the attached
 * target at once, to the save handler after an interval, and to the application log. The fixture
 * ties a save counter and a target that keeps what it is given to one document. Tests edit through
 * change() and then compare the counts with those taken before. Handovers are checked straight
 * after the call, while saves need the event loop to run and are waited for. The last two tests
 * turn to values that follow the device and to storing and taking over a whole document.
 */
#include "models/settings/PortableSettings.h"

#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingSettingsTarget.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {
namespace {

// The recording model as the document sees it: what was handed over, in order.
struct RecordedTarget : RecordingSettingsTarget {
    // Grows by one with each handover, so its size is the number of calls and back() is the latest
    // value.
    std::vector<Recording> applied;
    void applyRecordingSettings(const Recording& recording) override { applied.push_back(recording); }
};

class PortableSettingsRecording : public ::testing::Test {
protected:
    void SetUp() override {
        document.setSaveHandler([this] { ++saves; });
        document.setRecordingSettingsTarget(&target);
    }
    // Edits a copy, so the document keeps its old value until setRecording brings the new one. An
    // edit that leaves the copy equal therefore still calls setRecording, which the test of equal
    // values relies on.
    void change(const std::function<void(Recording&)>& edit) {
        Recording r = document.recording();
        edit(r);
        document.setRecording(std::move(r));
    }

    PortableSettings document;
    RecordedTarget target;
    int saves = 0;
};

TEST_F(PortableSettingsRecording, ARealChangeSavesLogsAndReachesTheModel) {
    struct Case {
        const char* name;
        std::function<void(Recording&)> edit;
        // The end of the log line; empty for members that are not logged.
        std::string logged;
    };
    // The cases run in turn on one document and each touches a different member, so the left side
    // of an arrow is still the default although earlier edits stay in place.
    const std::vector<Case> cases{
        {"prevent sleep", [](Recording& r) { r.preventSleepAlways = false; }, "{Setting} Prevent sleep always: true -> false"},
        {"dim display", [](Recording& r) { r.dimDisplay = true; }, "{Setting} Dim display: false -> true"},
        {"resume", [](Recording& r) { r.resumeAfterInterruption = true; }, "{Setting} Resume after interruption: false -> true"},
        {"low storage", [](Recording& r) { r.stopWhenLowStorage = false; }, "{Setting} Stop when storage low: true -> false"},
        {"low battery", [](Recording& r) { r.stopWhenLowBattery = false; }, "{Setting} Stop when battery low: true -> false"},
        {"channel layout", [](Recording& r) { r.assignAudioChannelLayout = true; }, "{Setting} Audio channel layout: false -> true"},
        {"quality", [](Recording& r) { r.quality = RecordingQuality::ultraLow; }, "{Setting} Quality: high -> ultraLow"},
        {"video codec", [](Recording& r) { r.videoCodec = RecordingVideoCodec::proRes422Proxy; },
         "{Setting} Video codec: H.264 -> ProRes 422 Proxy"},
        {"audio codec", [](Recording& r) { r.audioCodec = RecordingAudioCodec::linearPCM; },
         "{Setting} Audio codec: AAC -> Linear PCM"},
        {"show name", [](Recording& r) { r.showName = QStringLiteral("Tosca"); }, ""},
        {"show number", [](Recording& r) { r.showNumber = 42; }, ""},
        {"components", [](Recording& r) { r.appendFileNameComponent(FileNameComponent::showNumber); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto appliedBefore = target.applied.size();
        const int savesBefore = saves;
        change(c.edit);
        // The handover happens inside setRecording, so there is no wait. ASSERT stops the test
        // before back() could be called on an empty list.
        ASSERT_EQ(target.applied.size(), appliedBefore + 1);
        EXPECT_EQ(target.applied.back().encode(), document.recording().encode());
        // Waiting here gives this edit its own save before the next case starts counting.
        EXPECT_TRUE(test::spinUntil([&] { return saves == savesBefore + 1; }));
        if (!c.logged.empty()) {
            EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), c.logged));
        }
    }
    // The audio codec was set three cases before the end, so the later edits must have carried it
    // along.
    EXPECT_EQ(target.applied.back().audioCodec, RecordingAudioCodec::linearPCM);
}

TEST_F(PortableSettingsRecording, AnEqualValueDoesNothing) {
    change([](Recording& r) { r.dimDisplay = true; });
    ASSERT_TRUE(test::spinUntil([&] { return saves == 1; }));
    // Taken after the first edit has been saved, so that edit's own log line is not counted
    // against the two that follow.
    const auto linesBefore = test::appLines().size();
    change([](Recording& r) { r.dimDisplay = true; });
    change([](Recording&) {});
    // A save that must not come can be ruled out only after its time has passed, hence the
    // interval plus 300 ms.
    test::spinFor(PortableSettings::persistInterval + std::chrono::milliseconds(300));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(target.applied.size(), 1u);
    EXPECT_EQ(test::appLines().size(), linesBefore);
}

TEST_F(PortableSettingsRecording, WhileLoadingNothingIsSavedButTheModelFollows) {
    document.setLoadingShow(true);
    change([](Recording& r) {
        r.showName = QStringLiteral("Loaded");
        r.videoCodec = RecordingVideoCodec::hevc;
    });
    test::spinFor(PortableSettings::persistInterval + std::chrono::milliseconds(300));
    EXPECT_EQ(saves, 0);
    // Two members changed in one setRecording call make one handover.
    ASSERT_EQ(target.applied.size(), 1u);
    EXPECT_EQ(target.applied.back().videoCodec, RecordingVideoCodec::hevc);
}

TEST_F(PortableSettingsRecording, WhatFollowsTheDeviceIsSavedButIsNoEdit) {
    DeviceSettings settings{RunningBuild{Version{1, 0, 0}, 1}};
    document.setDeviceSettings(&settings);
    // Cleared after the device is attached, so the checks below see only what the two changes do.
    settings.setNeedsSave(false);
    Recording followed = document.recording();
    followed.resolution = VideoDimensions{1920, 1080};
    document.setRecordingFollowingDevice(followed);
    EXPECT_TRUE(test::spinUntil([&] { return saves == 1; }));
    EXPECT_EQ(document.recording().resolution, (VideoDimensions{1920, 1080}));
    ASSERT_EQ(target.applied.size(), 1u);
    EXPECT_FALSE(settings.needsSave());
    // The operator's own choice of the same kind is an edit.
    change([](Recording& r) { r.resolution = VideoDimensions{1280, 720}; });
    EXPECT_TRUE(settings.needsSave());
    // The settings are a local of this test while the document belongs to the fixture and outlives
    // them, so the pointer is taken back first.
    document.setDeviceSettings(nullptr);
}

TEST_F(PortableSettingsRecording, TheDocumentStoresItsRecordingSettings) {
    change([](Recording& r) {
        r.showName = QStringLiteral("Kept");
        r.quality = RecordingQuality::medium;
    });
    auto stored = document.encode();
    // A key the recording settings do not know. The comparison of the encoded forms below holds
    // only if decoding keeps it and encoding writes it again.
    stored["recording"]["laterOption"] = 5;
    const auto read = PortableSettings::decode(stored, true);
    EXPECT_EQ(read->recording().showName, QStringLiteral("Kept"));
    EXPECT_EQ(read->recording().quality, RecordingQuality::medium);
    EXPECT_EQ(read->encode()["recording"], stored["recording"]);

    // Taking over another document hands its settings to the model without a log line.
    const auto linesBefore = test::appLines().size();
    document.apply(*read);
    EXPECT_EQ(target.applied.back().showName, QStringLiteral("Kept"));
    EXPECT_EQ(test::appLines().size(), linesBefore);

    auto broken = stored;
    // A missing member is an error and is not filled with its default.
    broken["recording"].erase("dimDisplay");
    EXPECT_ANY_THROW(PortableSettings::decode(broken, true));
}

} // namespace
} // namespace kestrin
