// The stored settings of a linear-timecode connection: defaults, the stored
// form, the gate slider and its text, and where an edit of the source goes.
#include "families/ltc/model/LTCConnection.h"
#include "support/CountingDocument.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

stored::Json storedConnection() {
    return stored::Json::parse(R"({"id": "2C3F8E9A-1B2C-4D5E-8F90-A1B2C3D4E5F6", "name": "FOH LTC", "enabled": true,
        "interface": "", "hostname": "placeholder",
        "audioCaptureDevice": {"framework": 1, "uniqueId": "alsa_input.usb"},
        "audioChannel": 2, "freewheel": true, "numberFramesToFreewheel": 7})");
}

TEST(LTCConnection, ANewConnectionIsOffWithoutASourceAndTheDefaults) {
    auto connection = makeLTCConnection();
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_LTC_TITLE"));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(connection->audioChannel(), 1);
    EXPECT_FALSE(connection->freewheel());
    EXPECT_EQ(connection->numberFramesToFreewheel(), 5u);
    EXPECT_EQ(connection->gateValueInDecibels(), -60.0f);
    EXPECT_EQ(connection->gateValueInDecibelsSlider(), -60.0f);
    EXPECT_FALSE(connection->timecodeActionsObserved());
    EXPECT_EQ(connection->audioCaptureDevice(), AudioCaptureDevice{});
    EXPECT_EQ(connection->hostname(), QStringLiteral("placeholder"));
    EXPECT_EQ(connection->gateValueText(), QStringLiteral("-60 dB"));
}

TEST(LTCConnection, AStoredFormWithoutTheOptionalKeysReadsTheirDefaultsAndIsWrittenWithEveryKey) {
    const auto connection = LTCConnection::decode(storedConnection());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->audioCaptureDevice().uniqueId, QStringLiteral("alsa_input.usb"));
    EXPECT_EQ(connection->audioChannel(), 2);
    EXPECT_TRUE(connection->freewheel());
    EXPECT_EQ(connection->numberFramesToFreewheel(), 7u);
    EXPECT_EQ(connection->gateValueInDecibels(), -60.0f);
    EXPECT_FALSE(connection->timecodeActionsObserved());
    std::vector<std::string> keys;
    const auto encoded = connection->encode();
    for (const auto& item : encoded.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "audioCaptureDevice",
                                              "audioChannel", "freewheel", "numberFramesToFreewheel",
                                              "gateValueInDecibels", "timecodeActionsObserved"}));
}

TEST(LTCConnection, AStoredFormWithAMissingOrWrongMemberIsRefused) {
    struct Case {
        const char* key;
        stored::Json value; // null: removed
    };
    const Case cases[] = {
        {"audioChannel", nullptr},       {"audioChannel", "2"},           {"audioChannel", 1.5},
        {"freewheel", nullptr},          {"numberFramesToFreewheel", -1}, {"audioCaptureDevice", nullptr},
        {"gateValueInDecibels", "loud"}, {"timecodeActionsObserved", 1},  {"gateValueInDecibels", 1e40},
        {"numberFramesToFreewheel", 1.5}, {"numberFramesToFreewheel", 1.8446744073709552e19},
        {"audioChannel", 9.3e18},
    };
    for (const auto& c : cases) {
        auto json = storedConnection();
        if (c.value.is_null()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        EXPECT_THROW(LTCConnection::decode(json), StoredValueError) << c.key << " " << c.value.dump();
    }
}

// Any channel and any frame count is stored as set, as wide as its type.
TEST(LTCConnection, AStoredChannelAndFrameCountReadAsAnyValueOfTheirType) {
    const struct {
        stored::Json channel;
        std::int64_t readChannel;
        stored::Json frames;
        std::uint64_t readFrames;
    } cases[] = {
        {std::int64_t(1) << 40, std::int64_t(1) << 40, std::numeric_limits<std::uint64_t>::max(),
         std::numeric_limits<std::uint64_t>::max()},
        {-5, -5, 0, 0},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(), 1.8e19,
         std::uint64_t(18000000000000000000u)},
        {3.0, 3, 12.0, 12},
    };
    for (const auto& c : cases) {
        auto json = storedConnection();
        json["audioChannel"] = c.channel;
        json["numberFramesToFreewheel"] = c.frames;
        const auto connection = LTCConnection::decode(json);
        EXPECT_EQ(connection->audioChannel(), c.readChannel) << c.channel.dump();
        EXPECT_EQ(connection->numberFramesToFreewheel(), c.readFrames) << c.frames.dump();
        EXPECT_EQ(connection->encode()["numberFramesToFreewheel"].get<std::uint64_t>(), c.readFrames);
    }
}

// The slider opens where the stored gate puts it; below the formatter's
// minimum it stands one step further, where the gate is off.
TEST(LTCConnection, TheSliderFollowsTheStoredGate) {
    struct Case {
        float stored;
        float slider;
        const char* text;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::lowest(), -121, "-∞ dB"},
        {-130, -121, "-∞ dB"},
        {-120, -120, "-120 dB"},
        {-42, -42, "-42 dB"},
        {-3, -3, "-3 dB"}, // above the slider's maximum: stored and shown as it is
        {2500, 2500, "2500 dB"},
    };
    for (const auto& c : cases) {
        auto json = storedConnection();
        json["gateValueInDecibels"] = stored::number(c.stored, "gate");
        const auto connection = LTCConnection::decode(json);
        EXPECT_EQ(connection->gateValueInDecibels(), c.stored);
        EXPECT_EQ(connection->gateValueInDecibelsSlider(), c.slider) << c.stored;
        EXPECT_EQ(connection->gateValueText(), QString::fromUtf8(c.text)) << c.stored;
        // The gate is written back exactly as read.
        EXPECT_EQ(connection->encode()["gateValueInDecibels"].get<float>(), c.stored);
    }
    // Only a gate with no whole number at all shows the error text.
    auto connection = makeLTCConnection();
    connection->setGateValueInDecibels(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(connection->gateValueText(), localized("CONNECTION_LTC_AUDIO_GATE_VALUE_ERROR") + QStringLiteral(" dB"));
}

TEST(LTCConnection, MovingTheSliderRoundsTheGateHalvesAwayFromZeroAndSwitchesItOffBelowTheMinimum) {
    struct Case {
        float slider;
        float gate;
    };
    const Case cases[] = {
        {-59.5f, -60}, {-60.5f, -61}, {-60.49f, -60}, {-120, -120},
        {-120.3f, std::numeric_limits<float>::lowest()}, {-121, std::numeric_limits<float>::lowest()}, {-5, -5},
    };
    for (const auto& c : cases) {
        auto connection = makeLTCConnection();
        connection->setGateValueInDecibelsSlider(c.slider);
        EXPECT_EQ(connection->gateValueInDecibels(), c.gate) << c.slider;
        EXPECT_EQ(connection->gateValueInDecibelsSlider(), c.slider);
    }
}

TEST(LTCConnection, AnEditIsDeliveredOnceAfterTheQuietIntervalAndAnEqualValueNotAtAll) {
    test::CountingDocument document;
    auto connection = makeLTCConnection();
    connection->setPortableSettings(&document);
    int changed = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++changed; });
    connection->setAudioChannel(1);
    connection->setGateValueInDecibelsSlider(-60);
    test::spinFor(450ms);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(document.applied, 0);

    connection->setAudioChannel(2);
    connection->setAudioChannel(3);
    connection->setFreewheel(true);
    EXPECT_TRUE(test::spinUntil([&] { return document.applied > 0; }, 2s));
    test::spinFor(450ms);
    EXPECT_EQ(document.applied, 1);

    // The stored gate is off already: the slider's far end changes nothing more.
    connection->setGateValueInDecibelsSlider(-121);
    EXPECT_TRUE(test::spinUntil([&] { return document.applied == 2; }, 2s));
    connection->setGateValueInDecibelsSlider(-120.5f);
    test::spinFor(450ms);
    EXPECT_EQ(document.applied, 2);
}

class RecordingOptions : public LTCAudioDeviceOptionsSink {
public:
    std::vector<QString> connections;
    std::vector<int> channelCounts;
    void changeTimecodeAudioDevice(const AudioCaptureDevice&, const QString& connection) override {
        connections.push_back(connection);
    }
    void changeTimecodeAudioDeviceOptions(const AudioCaptureDevice&, int channels) override {
        channelCounts.push_back(channels);
    }
};

// Another device restarts the input through the document; the same card with
// another audio connection or channel count is saved and handed to the
// recording side at once, and the input keeps running.
TEST(LTCConnection, ANewSourceIsDeliveredWhileNewOptionsOfTheSameCardGoToTheRecordingSide) {
    test::CountingDocument document;
    auto sink = std::make_shared<RecordingOptions>();
    LTCConnection::setAudioDeviceOptionsSink(sink);
    auto connection = makeLTCConnection();
    connection->setPortableSettings(&document);
    AudioCaptureDevice card{CaptureFramework::blackmagic, QStringLiteral("1234567"), true, {QStringLiteral("SDI"), 2}};
    connection->setAudioCaptureDevice(card);
    EXPECT_TRUE(test::spinUntil([&] { return document.applied == 1; }, 2s));

    card.options.connection = QStringLiteral("AES/EBU");
    connection->setAudioCaptureDevice(card);
    card.options.channelsPerFrame = 8;
    connection->setAudioCaptureDevice(card);
    card.hasOptions = false;
    connection->setAudioCaptureDevice(card);
    test::spinFor(450ms);
    EXPECT_EQ(document.applied, 1);
    EXPECT_EQ(document.saves, 2);
    EXPECT_EQ(sink->connections, std::vector<QString>{QStringLiteral("AES/EBU")});
    EXPECT_EQ(sink->channelCounts, std::vector<int>{8});
    EXPECT_EQ(connection->audioCaptureDevice(), card);
    LTCConnection::setAudioDeviceOptionsSink({});
}

TEST(LTCConnection, ADuplicateIsOffAndKeepsEverySettingButItsIdentity) {
    const auto source = LTCConnection::decode(storedConnection());
    source->setGateValueInDecibelsSlider(-121);
    source->setTimecodeActionsObserved(true);
    auto copy = makeLTCConnection();
    copy->copySettings(*source);
    EXPECT_NE(copy->id(), source->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), source->info().name());
    EXPECT_EQ(copy->audioCaptureDevice(), source->audioCaptureDevice());
    EXPECT_EQ(copy->audioChannel(), 2);
    EXPECT_TRUE(copy->freewheel());
    EXPECT_EQ(copy->numberFramesToFreewheel(), 7u);
    EXPECT_EQ(copy->gateValueInDecibels(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(copy->gateValueInDecibelsSlider(), -121.0f);
    EXPECT_TRUE(copy->timecodeActionsObserved());
}

} // namespace
} // namespace kestrin
