#include "EnglishLocale.h"

#include "models/capture/AudioPreview.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// The engine's side: stored names and order, and every call the preview makes.
struct FakeRecordingModel : AudioPreviewRecordingModel {
    std::vector<int> order;
    std::vector<QString> names;
    std::vector<std::pair<std::int64_t, float>> levels;
    std::vector<std::pair<std::int64_t, bool>> enabled;
    std::vector<std::vector<int>> orders;
    int rebuilds = 0;
    std::optional<QString> storedName;

    std::vector<int> audioChannelOrder() const override { return order; }
    std::vector<QString> audioChannelNames() const override { return names; }
    std::optional<CaptureDeviceAudioChannel> setAudioChannelEnabled(std::int64_t index, bool value) override {
        enabled.emplace_back(index, value);
        return CaptureDeviceAudioChannel{value, 1, {}};
    }
    void setAudioChannelLevel(std::int64_t index, float volume) override { levels.emplace_back(index, volume); }
    std::optional<QString> setAudioChannelName(const QString& name, std::int64_t) override {
        return storedName ? storedName : std::optional<QString>(name);
    }
    void setAudioChannelOrder(const std::vector<int>& o) override { orders.push_back(o); }
    void rebuildAudioChannelRendering() override { ++rebuilds; }
};

std::vector<AudioChannelReport> reports(std::vector<bool> recorded, float volume = 1.0f) {
    std::vector<AudioChannelReport> list;
    for (const bool r : recorded) {
        list.push_back({-20.0f, volume, r});
    }
    return list;
}

class Preview : public test::EnglishLocale {
protected:
    FakeRecordingModel model;
    AudioPreview preview;
    void SetUp() override {
        test::EnglishLocale::SetUp();
        preview.setRecordingModel(&model);
    }
};

TEST_F(Preview, DispatchGateLetsChangesThroughAndLevelsAtThirtyASecond) {
    const auto same = reports({true, true});
    EXPECT_TRUE(preview.shouldDispatchLevels(same, 10.000));
    EXPECT_FALSE(preview.shouldDispatchLevels(same, 10.010));
    EXPECT_TRUE(preview.shouldDispatchLevels(same, 10.050));
    EXPECT_FALSE(preview.shouldDispatchLevels(same, 10.060));
    // A volume or recorded-flag change goes at once; levels alone do not count.
    EXPECT_TRUE(preview.shouldDispatchLevels(reports({true, true}, 0.5f), 10.061));
    EXPECT_TRUE(preview.shouldDispatchLevels(reports({true, false}, 0.5f), 10.062));
    auto louder = reports({true, false}, 0.5f);
    louder[0].level = 0;
    EXPECT_FALSE(preview.shouldDispatchLevels(louder, 10.063));
    // A non-finite volume neither crashes nor blocks the gate.
    EXPECT_TRUE(preview.shouldDispatchLevels(reports({true}, std::numeric_limits<float>::quiet_NaN()), 10.064));
    // Emptying the preview clears the gate.
    preview.updateChannels(std::nullopt, 0, true);
    EXPECT_TRUE(preview.shouldDispatchLevels(reports({true}, std::numeric_limits<float>::quiet_NaN()), 10.065));
}

TEST(AudioLevelsStore, PeakHoldsForOneSecond) {
    AudioLevelsStore store;
    store.reset(2);
    EXPECT_EQ(store.channel(5), AudioLevelsStore::Channel{});
    store.update({-3, -40}, 100.0);
    store.update({-10, -30}, 100.5);
    EXPECT_EQ(store.channel(0).current, -10);
    EXPECT_EQ(store.channel(0).peak, -3);
    EXPECT_EQ(store.channel(1).peak, -30); // louder than the held peak
    store.update({-3, -50}, 100.9);           // equal to the peak: the hold renews
    EXPECT_EQ(store.channel(0).peakHoldUntil, 101.9);
    store.update({-12, -50}, 101.8);
    EXPECT_EQ(store.channel(0).peak, -3);
    store.update({-12, -50}, 101.9); // the hold ran out
    EXPECT_EQ(store.channel(0).peak, -12);
    store.update({0, 0, 0}, 102); // more levels than entries: the list keeps its size
    EXPECT_EQ(store.count(), 2u);
}

TEST(AudioLevelsStore, ALevelStandsForTheSoundItMeasuredThenFallsSilent) {
    struct Piece {
        double at;
        double length;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        double litUntil; // still sounding just before, silent just after
    };
    const double hold = AudioLevelsStore::staleAfter;
    const Case cases[] = {
        {"a short block", {{10.0, 0.01}}, 10.01 + hold},
        {"two seconds in one block", {{10.0, 2.0}}, 12.0 + hold},
        {"two seconds in pieces handed over at once",
         {{10.0, 0.5}, {10.0001, 0.5}, {10.0002, 0.5}, {10.0003, 0.5}},
         12.0 + hold},
        // 10 ms pieces that each come a little early: no credit piles up.
        {"a steady source with a fast clock", [] {
             std::vector<Piece> steady;
             for (int i = 0; i < 1000; ++i) steady.push_back({10.0 + i * 0.0099, 0.01});
             return steady;
         }(), 10.0 + 999 * 0.0099 + 0.01 + hold},
        {"a claimed length beyond reason", {{10.0, 1e9}}, 10.0 + AudioLevelsStore::longestBlock + hold},
        {"no length", {{10.0, std::nan("")}}, 10.0 + hold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioLevelsStore store;
        store.reset(1);
        for (const auto& piece : c.pieces) store.update({-9}, piece.at, piece.length);
        EXPECT_EQ(store.channel(0, c.litUntil - 0.01).current, -9);
        EXPECT_EQ(store.channel(0, c.litUntil + 0.01).current, AudioSampleLayout::silenceLevel);
    }
}

TEST_F(Preview, ReportsBuildThenRefreshTheChannels) {
    model.names = {QStringLiteral("Left"), QStringLiteral("Right")};
    preview.setTimecodeChannels(AudioPreview::TimecodeMap{{AudioPreviewChannel::TimecodeFormat::ltc, {3}}});
    int rebuilt = 0;
    QObject::connect(&preview, &AudioPreview::channelsChanged, [&] { ++rebuilt; });

    preview.updateChannels(reports({true, false, true, true}, 0.5f), 0, false);
    ASSERT_EQ(preview.channels().size(), 4u);
    EXPECT_EQ(rebuilt, 1);
    const auto& c = preview.channels();
    EXPECT_EQ(c[0]->name(), QStringLiteral("Left"));
    EXPECT_EQ(c[2]->name(), QStringLiteral("Channel 3"));
    EXPECT_FALSE(c[1]->enabled());
    EXPECT_FALSE(c[0]->outputIndex());
    EXPECT_EQ(c[0]->volumeSliderValue(), 2.5);
    EXPECT_TRUE(c[3]->usedForTimecode().contains(AudioPreviewChannel::TimecodeFormat::ltc));
    EXPECT_TRUE(c[0]->usedForTimecode().empty());
    EXPECT_EQ(preview.levels().count(), 4u);

    // Same count: the same objects get positions from the stored order.
    model.order = {3, 1, 0, 2};
    const auto first = c[0];
    preview.updateChannels(reports({true, false, true, true}, 0.5f), 0, false);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(preview.channels()[0], first);
    EXPECT_EQ(c[3]->outputIndex(), 0);
    EXPECT_EQ(c[0]->outputIndex(), 1);
    EXPECT_EQ(c[2]->outputIndex(), 2);
    EXPECT_FALSE(c[1]->outputIndex());
    EXPECT_TRUE(model.enabled.empty()); // synced flags are not sent back
    EXPECT_TRUE(model.levels.empty());

    // Stale reports are dropped unless forced.
    preview.setMinimumGeneration(5);
    preview.updateChannels(reports({true, true}), 4, false);
    EXPECT_EQ(preview.channels().size(), 4u);
    preview.updateChannels(reports({true, true}), 4, true);
    EXPECT_EQ(preview.channels().size(), 2u);
    EXPECT_EQ(preview.levels().count(), 2u);

    preview.updateChannels(std::nullopt, 0, true);
    EXPECT_TRUE(preview.channels().empty());
    EXPECT_EQ(preview.levels().count(), 0u);
}

TEST_F(Preview, StereoWithSwappedOrder) {
    model.order = {1, 0};
    preview.updateChannels(reports({true, true}), 0, false);
    const auto left = preview.channels()[0];
    preview.updateChannels(reports({true, true}), 0, false);
    EXPECT_EQ(preview.channels()[0], left);
    EXPECT_EQ(preview.channels()[0]->outputIndex(), 1);
    EXPECT_EQ(preview.channels()[1]->outputIndex(), 0);
    EXPECT_FALSE(preview.hasDefaultOrder());
    EXPECT_EQ(preview.orderedChannels()[0]->id(), 1);
}

TEST_F(Preview, SliderRoundsVolumesAndSendsThem) {
    preview.updateChannels(reports({true, true}), 0, false);
    auto& channel = *preview.channels()[1];
    preview.updateChannels(std::vector<AudioChannelReport>{{-20, 1, true}, {-20, 0.75f, true}}, 0, false);
    EXPECT_EQ(channel.volumeSliderValue(), 2.25);
    EXPECT_FLOAT_EQ(channel.volume(), 0.8f);
    ASSERT_EQ(model.levels.size(), 1u);
    EXPECT_EQ(model.levels[0].first, 1);
    EXPECT_FLOAT_EQ(model.levels[0].second, 0.8f);

    // While dragged, reports leave the volume alone.
    channel.setVolumeChangeInProgress(true);
    preview.updateChannels(std::vector<AudioChannelReport>{{-20, 1, true}, {-20, 2.0f, true}}, 0, false);
    EXPECT_FLOAT_EQ(channel.volume(), 0.8f);
    channel.setVolumeSliderValue(0.0); // volume 3.0
    EXPECT_FLOAT_EQ(channel.volume(), 3.0f);
    EXPECT_FLOAT_EQ(model.levels.back().second, 3.0f);
    channel.setVolumeSliderValue(3.0); // silence
    EXPECT_FLOAT_EQ(model.levels.back().second, 0.0f);
}

TEST_F(Preview, EnableRenameAndMoveReachTheEngine) {
    model.names = {QStringLiteral("Left"), QStringLiteral("Right")};
    preview.updateChannels(reports({true, true, true}), 0, false);
    auto& right = *preview.channels()[1];
    right.setEnabled(false);
    EXPECT_EQ(model.enabled, (std::vector<std::pair<std::int64_t, bool>>{{1, false}}));
    EXPECT_EQ(model.rebuilds, 1);

    model.storedName = QStringLiteral("Stored");
    right.setName(QStringLiteral("Typed"));
    EXPECT_EQ(right.name(), QStringLiteral("Stored"));

    model.order = {1, 0, 2};
    preview.moveChannels({0}, 2);
    EXPECT_EQ(model.orders, (std::vector<std::vector<int>>{{0, 1, 2}}));
    preview.moveChannels({0}, 1); // changes nothing
    EXPECT_EQ(model.orders.size(), 1u);
    preview.restoreDefaultOrder();
    EXPECT_EQ(model.orders.back(), (std::vector<int>{0, 1, 2}));
}

TEST_F(Preview, TimecodeMarks) {
    preview.updateChannels(reports({true, true, true}), 0, false);
    const auto ltc = AudioPreviewChannel::TimecodeFormat::ltc;
    preview.setTimecodeChannels(AudioPreview::TimecodeMap{{ltc, {1}}});
    EXPECT_FALSE(preview.channels()[0]->usedForTimecode().contains(ltc));
    EXPECT_TRUE(preview.channels()[1]->usedForTimecode().contains(ltc));
    preview.setTimecodeChannels(std::nullopt); // an empty map leaves the marks
    EXPECT_TRUE(preview.channels()[1]->usedForTimecode().contains(ltc));
    EXPECT_TRUE(preview.timecodeFormatChannelIndexes().empty());
    preview.setTimecodeChannels(AudioPreview::TimecodeMap{{ltc, {2}}});
    EXPECT_FALSE(preview.channels()[1]->usedForTimecode().contains(ltc));
    EXPECT_TRUE(preview.channels()[2]->usedForTimecode().contains(ltc));
}

TEST_F(Preview, NumberLabelsAndHelp) {
    const auto build = [&](std::size_t count) {
        preview.updateChannels(std::vector<AudioChannelReport>(count, {-20, 1, false}), 0, true);
        return preview.channels()[2];
    };
    auto third = build(12);
    EXPECT_EQ(third->numberLabel(false), QStringLiteral("03"));
    EXPECT_EQ(third->numberLabel(true), QStringLiteral("03→\u2007\u2012"));
    third->setOutputIndex(0);
    EXPECT_EQ(third->numberLabel(true), QStringLiteral("03→01"));
    EXPECT_EQ(third->numberHelp(true), QStringLiteral("Channel 3, recorded on track 1"));
    third = build(120);
    EXPECT_EQ(third->numberLabel(false), QStringLiteral("003"));
    EXPECT_EQ(third->numberLabel(true), QStringLiteral("003→\u2007\u2007\u2012"));
    EXPECT_EQ(third->numberHelp(false), QStringLiteral("Channel 3"));
    EXPECT_EQ(third->numberHelp(true), QStringLiteral("Channel 3 (not recorded)"));
    AudioPreviewChannel orphan(nullptr, 0, {}, true, {}, 1);
    EXPECT_EQ(orphan.numberWidth(), 2);
}

} // namespace
} // namespace kestrin
