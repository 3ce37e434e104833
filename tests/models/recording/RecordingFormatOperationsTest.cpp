// The requested-format operations of the recording settings: what each does
// to the stored choice, and how the document's form of them asks the device
// exactly once, whether the choice changed or was stored already.
#include "models/recording/Recording.h"
#include "models/recording/RecordingSettingsDocument.h"

#include "support/FakeCaptureFrameworks.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrin {
namespace {

using test::fixedRate;

TEST(RecordingFormatOperations, EachOperationChangesTheChoiceOnlyWhenItDiffers) {
    const FrameRate ntsc = fixedRate(1001, 30000);
    struct Case {
        const char* name;
        std::function<void(Recording&)> before;
        std::function<bool(Recording&)> operation;
        bool changed;
        VideoDimensions resolution;
        std::optional<RecordingFrameRate> frameRate;
    };
    const auto chosenNtsc = RecordingFrameRate::from(ntsc);
    const auto withNtsc = [&](Recording& r) {
        r.resolution = {1920, 1080};
        r.frameRate = chosenNtsc;
    };
    const Case cases[] = {
        {"select takes resolution and rate", [](Recording&) {},
         [&](Recording& r) { return r.selectVideoFormat({{1920, 1080}, ntsc}); }, true, {1920, 1080},
         RecordingFrameRate{ntsc.range, 30000, 1001}},
        {"select of the stored choice", withNtsc,
         [&](Recording& r) { return r.selectVideoFormat({{1920, 1080}, ntsc}); }, false, {1920, 1080}, chosenNtsc},
        {"select without a rate drops the rate", withNtsc,
         [](Recording& r) { return r.selectVideoFormat({{1920, 1080}, std::nullopt}); }, true, {1920, 1080},
         std::nullopt},
        {"clear gives up resolution and rate", withNtsc, [](Recording& r) { return r.clearVideoFormat(); }, true,
         {0, 0}, std::nullopt},
        {"clear twice acts once",
         [](Recording& r) {
             r.resolution = {1920, 1080};
             r.clearVideoFormat();
         },
         [](Recording& r) { return r.clearVideoFormat(); }, false, {0, 0}, std::nullopt},
        {"reset gives up the rate only", withNtsc, [](Recording& r) { return r.resetFrameRate(); }, true,
         {1920, 1080}, std::nullopt},
        {"reset without a rate", [](Recording&) {}, [](Recording& r) { return r.resetFrameRate(); }, false,
         {1280, 720}, std::nullopt},
        {"adopt another frame size", withNtsc, [](Recording& r) { return r.adoptResolution({1280, 720}); }, true,
         {1280, 720}, chosenNtsc},
        {"adopt the stored size", withNtsc, [](Recording& r) { return r.adoptResolution({1920, 1080}); }, false,
         {1920, 1080}, chosenNtsc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recording r;
        c.before(r);
        EXPECT_EQ(c.operation(r), c.changed);
        EXPECT_EQ(r.resolution, c.resolution);
        EXPECT_EQ(r.frameRate, c.frameRate);
    }

    Recording audio;
    audio.audioFormat = RecordingAudioFormat{SampleRate{48000}, BitDepth{24, false}};
    EXPECT_TRUE(audio.clearAudioFormat());
    EXPECT_FALSE(audio.audioFormat);
    EXPECT_FALSE(audio.clearAudioFormat());
}

// The document as the screen edits it: every write and every apply call.
struct RecordedDocument : RecordingSettingsDocument {
    Recording stored;
    std::vector<Recording> writes;
    std::vector<VideoFormat> videoApplications;
    std::vector<std::optional<AudioFormat>> audioApplications;
    int saves = 0;
    const Recording& recording() const override { return stored; }
    void setRecording(Recording recording) override {
        stored = recording;
        writes.push_back(std::move(recording));
    }
    void applyRecordingVideoChange(const VideoFormat& format) override { videoApplications.push_back(format); }
    void applyRecordingAudioChange(const std::optional<AudioFormat>& format) override {
        audioApplications.push_back(format);
    }
    void scheduleSave() override { ++saves; }
};

// A changed choice is stored, and the document's hand-over asks the device
// for it; one already stored is saved and asked for directly. Never both. A
// reset with nothing to give up still saves.
TEST(RecordingFormatOperations, TheDocumentStoresAChangeOrAsksForTheStoredChoiceAgain) {
    const FrameRate ntsc = fixedRate(1001, 30000);
    RecordedDocument document;
    document.selectVideoFormat({{1920, 1080}, ntsc});
    ASSERT_EQ(document.writes.size(), 1u);
    EXPECT_EQ(document.stored.frameRate, RecordingFrameRate::from(ntsc));
    EXPECT_TRUE(document.videoApplications.empty());
    EXPECT_EQ(document.saves, 0) << "a write saves by itself";

    document.selectVideoFormat({{1920, 1080}, ntsc});
    EXPECT_EQ(document.writes.size(), 1u);
    EXPECT_EQ(document.saves, 1) << "the same choice again is saved";
    ASSERT_EQ(document.videoApplications.size(), 1u);
    EXPECT_EQ(document.videoApplications.back(), (VideoFormat{{1920, 1080}, ntsc}));

    document.resetFrameRate();
    EXPECT_EQ(document.writes.size(), 2u);
    EXPECT_FALSE(document.stored.frameRate);
    EXPECT_EQ(document.videoApplications.size(), 1u);
    EXPECT_EQ(document.saves, 1);
    // No rate to give up: the stored resolution is asked for at the device's
    // own rate, and the document is saved all the same.
    document.resetFrameRate();
    EXPECT_EQ(document.writes.size(), 2u);
    EXPECT_EQ(document.saves, 2);
    EXPECT_EQ(document.videoApplications.back(), (VideoFormat{{1920, 1080}, std::nullopt}));
    // With no resolution chosen either, the default one.
    document.stored.resolution = {0, 0};
    document.resetFrameRate();
    EXPECT_EQ(document.videoApplications.back(), (VideoFormat{Recording::defaultResolution, std::nullopt}));

    document.stored.audioFormat = RecordingAudioFormat{SampleRate{48000}, BitDepth{24, false}};
    document.clearAudioFormat();
    EXPECT_EQ(document.writes.size(), 3u);
    EXPECT_FALSE(document.stored.audioFormat);
    EXPECT_TRUE(document.audioApplications.empty());
    const int saves = document.saves;
    document.clearAudioFormat();
    EXPECT_EQ(document.writes.size(), 3u);
    EXPECT_EQ(document.saves, saves + 1);
    EXPECT_EQ(document.audioApplications, std::vector<std::optional<AudioFormat>>{std::nullopt});
}

} // namespace
} // namespace kestrin
