#include "EnglishLocale.h"

#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureDeviceAudioChannel.h"
#include "models/capture/DiscoveredAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using AudioLabels = test::EnglishLocale;

TEST_F(AudioLabels, BitDepthSampleRateAndFormat) {
    const struct {
        BitDepth depth;
        const char* text;
    } depths[] = {
        {{16, false}, "16-bit integer (CD)"}, {{24, true}, "24-bit float (studio)"}, {{32, false}, "32-bit integer (pro)"},
        {{20, false}, "20-bit integer"},      {{8, false}, "8-bit integer"},
    };
    for (const auto& c : depths) {
        EXPECT_EQ(c.depth.label(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(SampleRate{44100}.label(), QStringLiteral("44,100 Hz"));
    EXPECT_EQ(SampleRate{22050.5}.label(), QStringLiteral("22,050 Hz"));
    EXPECT_EQ((AudioFormat{{48000}, {24, false}}).description(), QStringLiteral("48,000 Hz / 24-bit integer (studio)"));
    EXPECT_EQ(displayName(RecordingAudioCodec::aac), QStringLiteral("AAC"));
    EXPECT_EQ(displayName(RecordingAudioCodec::linearPCM), QStringLiteral("Linear PCM"));
}

TEST(BitDepth, OrderAndStoredForm) {
    std::vector<BitDepth> depths{{32, true}, {16, false}, {32, false}, {24, false}};
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths, (std::vector<BitDepth>{{16, false}, {24, false}, {32, false}, {32, true}}));
    EXPECT_LT((BitDepth{24, false}), (BitDepth{24, true}));

    const auto json = stored::Json(BitDepth{24, true});
    EXPECT_EQ(json.dump(), R"({"depth":24,"float":true})");
    EXPECT_EQ(json.get<BitDepth>(), (BitDepth{24, true}));
    EXPECT_THROW(stored::Json::parse(R"({"depth":24})").get<BitDepth>(), StoredValueError);
}

TEST(SampleRate, StandardRates) {
    const auto low = SampleRate::standardRates(false);
    const auto high = SampleRate::standardRates(true);
    EXPECT_EQ(low.size(), 5u);
    EXPECT_EQ(high.size(), 9u);
    EXPECT_FALSE(low.contains({96000}));
    EXPECT_TRUE(high.contains({96000}));
    EXPECT_TRUE(std::includes(high.begin(), high.end(), low.begin(), low.end()));
}

TEST(AudioChannel, StoredFormNeedsEnabledAndLevel) {
    const auto unnamed = stored::Json::parse(R"({"enabled":true,"level":0.5})").get<CaptureDeviceAudioChannel>();
    EXPECT_EQ(unnamed, (CaptureDeviceAudioChannel{true, 0.5f, QString()}));
    EXPECT_THROW(stored::Json::parse(R"({"enabled":true,"name":"L"})").get<CaptureDeviceAudioChannel>(), StoredValueError);
    EXPECT_EQ(stored::Json(CaptureDeviceAudioChannel{false, 2, QStringLiteral("L")}).dump(),
              R"({"enabled":false,"level":2.0,"name":"L"})");
}

AudioDeviceFormat format(double rate, BitDepth depth, std::set<RecordingAudioCodec> codecs = {}) {
    return {{rate}, depth, std::move(codecs)};
}

TEST(DiscoveredAudioDevice, FormatsRatesAndDepths) {
    using C = RecordingAudioCodec;
    const auto device = DiscoveredAudioDevice::fromAvFoundation(
        QStringLiteral("alsa_input.usb"), QStringLiteral("USB mic"),
        {format(48000, {24, false}, {C::linearPCM}), format(44100, {16, false}, {C::aac}),
         format(48000, {16, false}, {C::aac}), format(48000, {24, false}, {C::aac})});
    EXPECT_EQ(device.device, (AudioCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("alsa_input.usb"), false, {}}));
    EXPECT_EQ(device.name, QStringLiteral("USB mic"));
    EXPECT_TRUE(device.subtitle.isEmpty());
    EXPECT_EQ(device.sampleRates, (std::vector<SampleRate>{{44100}, {48000}}));
    EXPECT_TRUE(device.supportsFormats);
    EXPECT_EQ(device.preferredFormat(C::aac)->sampleRate.rawValue, 44100);
    EXPECT_EQ(device.preferredFormat(C::linearPCM)->bitDepth, (BitDepth{24, false}));
    // The same depth with other codecs counts once.
    EXPECT_EQ(device.bitDepths(48000), (std::vector<BitDepth>{{16, false}, {24, false}}));
    EXPECT_EQ(device.bitDepths(96000), std::vector<BitDepth>{});

    DiscoveredAudioDevice none;
    EXPECT_FALSE(none.bitDepths(48000));
    EXPECT_FALSE(none.preferredFormat(C::aac));
    const auto empty = DiscoveredAudioDevice::fromAvFoundation(QStringLiteral("x"), QStringLiteral("x"), {});
    EXPECT_FALSE(empty.supportsFormats);
    EXPECT_EQ(empty.bitDepths(48000), std::vector<BitDepth>{});
}

TEST(DiscoveredAudioDevice, DeckLinkChannelCounts) {
    const struct {
        QVariant counts;
        std::vector<std::int64_t> selectable;
        int channelsPerFrame;
    } cases[] = {
        {QVariant(), {}, 8},
        {QVariantList{2, 8, 16, 300}, {2, 8, 16}, 16},
        {QVariantList{2, QStringLiteral("8")}, {}, 8}, // not a list of integers
        {QVariant(4), {}, 8},
        {QVariantList{0, -2, 256}, {256}, 256},
    };
    for (const auto& c : cases) {
        DeckLinkDeviceInfo info;
        info.persistantID = -42;
        info.displayName = QStringLiteral("DeckLink Duo");
        info.captureAudioChannelCounts = c.counts;
        const auto device = DiscoveredAudioDevice::fromDeckLink(info, {}, {QStringLiteral("embedded")}, std::nullopt);
        EXPECT_EQ(device.selectableChannelCounts, c.selectable) << c.counts.toString().toStdString();
        EXPECT_EQ(device.device.options.channelsPerFrame, c.channelsPerFrame);
        EXPECT_EQ(device.device.uniqueId, QStringLiteral("-42"));
        EXPECT_EQ(device.device.framework, CaptureFramework::blackmagic);
        EXPECT_TRUE(device.device.hasOptions);
        EXPECT_TRUE(device.device.options.connection.isEmpty());
        EXPECT_EQ(device.connections, QStringList{QStringLiteral("embedded")});
    }
}

TEST(LinearPCMAudioSettings, DefaultsAndEncoders) {
    const auto plain = linearPCMAudioSettings(2, std::nullopt, 48000);
    EXPECT_EQ(plain.formatID, 0x6C70636Du);
    EXPECT_EQ(plain.bitDepth, 16);
    EXPECT_FALSE(plain.isFloat);
    EXPECT_FALSE(plain.isNonInterleaved);
    EXPECT_FALSE(plain.isBigEndian);
    EXPECT_EQ(plain.numberOfChannels, 2);
    EXPECT_EQ(plain.sampleRate, 48000);
    const struct {
        BitDepth depth;
        const char* encoder;
    } cases[] = {{{16, false}, "pcm_s16le"}, {{24, false}, "pcm_s24le"}, {{32, false}, "pcm_s32le"},
                 {{32, true}, "pcm_f32le"},  {{24, true}, ""},           {{20, false}, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(linearPCMAudioSettings(1, c.depth, 44100).encoderName(), QString::fromUtf8(c.encoder));
    }
}

TEST(AudioCaptureDevice, StoredForm) {
    const auto unknown = stored::Json::parse(R"({"framework":7,"uniqueId":"mic"})").get<AudioCaptureDevice>();
    EXPECT_EQ(unknown, (AudioCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("mic"), false, {}}));
    EXPECT_EQ(stored::Json(unknown).dump(), R"({"framework":1,"uniqueId":"mic"})");
    const auto ndi = stored::Json::parse(R"({"framework":3,"uniqueId":"A","options":{"connection":"","channelsPerFrame":2}})")
                         .get<AudioCaptureDevice>();
    EXPECT_EQ(ndi.framework, CaptureFramework::ndi);
    EXPECT_TRUE(ndi.hasOptions);
    EXPECT_EQ(ndi.options.channelsPerFrame, 2);
    EXPECT_THROW(stored::Json::parse(R"({"framework":1})").get<AudioCaptureDevice>(), StoredValueError);
    EXPECT_THROW(stored::Json::parse(R"({"framework":1,"uniqueId":"A","options":{"connection":""}})").get<AudioCaptureDevice>(),
                 StoredValueError);

    // Equal devices hash alike; options take part in equality only.
    AudioCaptureDevice a{CaptureFramework::blackmagic, QStringLiteral("1"), true, {QStringLiteral("x"), 2}};
    AudioCaptureDevice b = a;
    b.options.channelsPerFrame = 4;
    EXPECT_NE(a, b);
    EXPECT_EQ(std::hash<AudioCaptureDevice>{}(a), std::hash<AudioCaptureDevice>{}(b));
}

TEST(AudioCaptureDeviceOptions, ChannelCountLabel) {
    EXPECT_EQ(AudioCaptureDeviceOptions::channelCountLabel(0), QStringLiteral("All channels"));
    EXPECT_EQ(AudioCaptureDeviceOptions::channelCountLabel(2), QStringLiteral("2"));
}

TEST(ChannelSettings, DecodeClampsCountAndNamesChannels) {
    const struct {
        const char* count;
        int expected;
    } cases[] = {{R"(,"deliveredChannelCount":9)", 3}, {"", 3}, {R"(,"deliveredChannelCount":-1)", 0}};
    for (const auto& c : cases) {
        const auto json = stored::Json::parse(
            std::string(R"({"channels":[{"enabled":true,"level":1,"name":""},{"enabled":true,"level":1,"name":"R"},)"
                        R"({"enabled":false,"level":1}])") +
            c.count + R"(,"order":[]})");
        const auto settings = json.get<AudioDeviceChannelSettings>();
        EXPECT_EQ(settings.deliveredChannelCount, c.expected) << c.count;
        EXPECT_EQ(settings.retainedChannels[0].name, QStringLiteral("Channel 1"));
        EXPECT_EQ(settings.retainedChannels[1].name, QStringLiteral("R"));
        EXPECT_EQ(settings.retainedChannels[2].name, QStringLiteral("Channel 3"));
    }
}

TEST(ChannelSettings, AdaptedKeepsChannelsAndDisablesBeyondTheLimit) {
    AudioDeviceChannelSettings two;
    two.retainedChannels = {{false, 0.5f, QStringLiteral("L")}, {true, 1, QStringLiteral("R")}};
    two.adapted(4, 8);
    ASSERT_EQ(two.retainedChannels.size(), 4u);
    EXPECT_EQ(two.retainedChannels[0], (CaptureDeviceAudioChannel{false, 0.5f, QStringLiteral("L")}));
    EXPECT_EQ(two.retainedChannels[2], (CaptureDeviceAudioChannel{true, 1, QStringLiteral("Channel 3")}));
    EXPECT_EQ(two.retainedChannels[3], (CaptureDeviceAudioChannel{true, 1, QStringLiteral("Channel 4")}));
    EXPECT_EQ(two.deliveredChannelCount, 4);

    AudioDeviceChannelSettings empty;
    empty.adapted(10, 8);
    ASSERT_EQ(empty.retainedChannels.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(empty.retainedChannels[i].isEnabled, i < 8) << i;
    }
    empty.adapted(1, 8);
    EXPECT_EQ(empty.retainedChannels.size(), 10u);
    EXPECT_EQ(empty.deliveredChannelCount, 1);
    empty.adapted(-3, 8);
    EXPECT_EQ(empty.deliveredChannelCount, 0);
}

using S = AudioDeviceChannelSettings;
using Order = std::vector<int>;

TEST(ChannelOrder, SanitizedFilteredMergedAndPositions) {
    EXPECT_EQ(S::sanitizedOrder({2, 2, 7, 0}, 3), (Order{2, 0, 1}));
    EXPECT_EQ(S::sanitizedOrder({}, 0), Order{});
    EXPECT_EQ(S::sanitizedOrder({}, 3), (Order{0, 1, 2}));
    EXPECT_EQ(S::sanitizedOrder({-1, 1}, 2), (Order{1, 0}));
    EXPECT_EQ(S::sanitizedOrderFiltered({2, 0, 1}, {0, 2}, 3), (Order{2, 0}));

    EXPECT_EQ(S::mergedOrder({1, 0}, {5, 0, 1, 4}, 2), (Order{5, 1, 0, 4}));
    EXPECT_EQ(S::mergedOrder({1, 0}, {}, 2), (Order{1, 0}));
    // A retained channel met twice keeps its first place.
    EXPECT_EQ(S::mergedOrder({0}, {3, 0, 1, 3}, 1), (Order{3, 0, 1}));
    // Delivered entries beyond the new order's length drop out.
    EXPECT_EQ(S::mergedOrder({1}, {0, 1, 0}, 2), (Order{1, 0}));

    const auto positions = S::positions(3, {2, 0, 5});
    EXPECT_EQ(positions, (std::vector<std::optional<int>>{1, std::nullopt, 0}));
    EXPECT_EQ(S::positions(2, {1, 1}), (std::vector<std::optional<int>>{std::nullopt, 1}));
}

TEST(ChannelOrder, ReorderAndMove) {
    const struct {
        std::vector<int> selected;
        AudioChannelGap gap;
        Order order;
        std::optional<Order> result;
    } cases[] = {
        {{3}, AudioChannelGap::before(1), {0, 1, 2, 3}, Order{0, 3, 1, 2}},
        {{3}, AudioChannelGap::end(), {0, 1, 2, 3}, std::nullopt},    // already last
        {{3}, AudioChannelGap::before(9), {0, 1, 2, 3}, std::nullopt}, // no such channel
        {{0, 2}, AudioChannelGap::before(3), {0, 1, 2, 3}, Order{1, 0, 2, 3}},
        {{7}, AudioChannelGap::end(), {0, 1}, std::nullopt},           // nothing selected in the order
        {{1}, AudioChannelGap::before(1), {0, 1, 2}, std::nullopt},    // in front of itself
    };
    for (const auto& c : cases) {
        EXPECT_EQ(S::reorderedChannels(c.selected, c.gap, c.order), c.result);
    }
    EXPECT_EQ(S::reorderedSelection({0, 2}, AudioChannelGap::before(3), {0, 1, 2, 3}), (std::pair{1, 2}));
    EXPECT_EQ(S::reorderedSelection({3}, AudioChannelGap::end(), {0, 1, 2, 3}), (std::pair{3, 3}));
    EXPECT_FALSE(S::reorderedSelection({9}, AudioChannelGap::end(), {0, 1}));

    EXPECT_EQ(S::movedOrder({0}, 2, {10, 11, 12}), (Order{11, 10, 12}));
    EXPECT_EQ(S::movedOrder({0}, 3, {10, 11, 12}), (Order{11, 12, 10}));
    EXPECT_EQ(S::movedOrder({0}, 4, {10, 11, 12}), std::nullopt);
    EXPECT_EQ(S::movedOrder({3}, 0, {10, 11, 12}), std::nullopt);
    EXPECT_EQ(S::movedOrder({1}, 1, {10, 11, 12}), std::nullopt); // changes nothing
    EXPECT_EQ(S::movedOrder({0, 2}, 1, {10, 11, 12, 13}), (Order{10, 12, 11, 13}));
}

TEST(ChannelSettings, EnabledChannelCount) {
    const std::vector<CaptureDeviceAudioChannel> off{{false, 1, {}}, {false, 1, {}}};
    EXPECT_EQ(S::enabledChannelCount(off, 6), 6);
    EXPECT_EQ(S::enabledChannelCount(off, 0), 0);
    EXPECT_EQ(S::enabledChannelCount(off, -2), 0);
    EXPECT_EQ(S::enabledChannelCount({{true, 1, {}}, {false, 1, {}}, {true, 1, {}}}, 6), 2);
}

} // namespace
} // namespace kestrin
