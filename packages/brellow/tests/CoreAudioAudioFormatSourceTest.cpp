/*
 * Checks how raw stream descriptions turn into capture formats, and how a chosen format travels
 * back to hardware or to the sound server. FakeHardware stands in for the audio backend: the
 * source finds a device by UID, walks its streams, filters and merges their formats, then sets the
 * matching description stream by stream. The fake logs the set calls, which lets the tests see
 * their order and exact descriptions. The Pulse tests need no fake.
 */
#include "brellow/CoreAudioAudioFormatSource.h"
#include "brellow/PulseDescriptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace brellow {
namespace {

using D = AudioStreamDescription;
constexpr std::uint32_t intFlags = D::isSignedInteger | D::isPacked;

// Keeps the default formatID, which converts as linear PCM; tests that need another codec
// overwrite it afterwards.
D pcm(double rate, std::uint32_t channels, std::uint32_t bits, std::uint32_t flags = intFlags) {
    D d;
    d.sampleRate = rate;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = bits;
    d.formatFlags = flags;
    return d;
}

// Devices by UID, each with streams and their formats; a stream switches to a
// listed format unless it is stuck (accepts the call, keeps its format).
struct FakeHardware : AudioHardwareBackend {
    std::map<std::string, std::uint32_t> devices;
    std::map<std::uint32_t, std::vector<std::uint32_t>> streams;
    std::map<std::uint32_t, std::vector<D>> available;
    std::map<std::uint32_t, bool> stuck;
    // Mutable because setPhysicalFormat is const in the interface, yet the fake has to remember
    // what it was told.
    mutable std::map<std::uint32_t, D> current;
    mutable std::vector<std::pair<std::uint32_t, D>> sets;

    std::optional<std::uint32_t> deviceID(const std::string& uid) const override {
        auto found = devices.find(uid);
        return found == devices.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<std::uint32_t> inputStreamIDs(std::uint32_t device) const override {
        auto found = streams.find(device);
        return found == streams.end() ? std::vector<std::uint32_t>{} : found->second;
    }
    std::vector<D> availablePhysicalFormats(std::uint32_t stream) const override {
        auto found = available.find(stream);
        return found == available.end() ? std::vector<D>{} : found->second;
    }
    // Logs the call first, so refused attempts are counted too. The answer compares converted
    // formats, not raw descriptions: a stream that holds nothing answers false, and a stuck one
    // still answers true if it already has the wanted format.
    bool setPhysicalFormat(const D& description, std::uint32_t stream) const override {
        sets.emplace_back(stream, description);
        if (!stuck.count(stream) || !stuck.at(stream))
            current[stream] = description;
        const auto found = current.find(stream);
        return found != current.end() && CaptureAudioFormat::from(found->second) == CaptureAudioFormat::from(description);
    }
};

// Takes channels before bits, while the struct stores bits before channels; the return line swaps
// them.
CaptureAudioFormat format(std::int64_t rate, std::int64_t channels, std::int64_t bits,
                          std::uint32_t flags = intFlags) {
    return {rate, bits, channels, flags};
}

TEST(CaptureAudioFormatTest, RatesRoundHalfAwayAndOnlyLinearPCMAboveZeroIsAFormat) {
    struct Case {
        D description;
        std::optional<std::int64_t> rate;
    };
    D mp3 = pcm(48000, 2, 16);
    mp3.formatID = 0x2E6D7033;
    // 47999.5 rounds up to 48000 and 44100.4 down to 44100. 1e19 is finite but above the largest
    // int64, about 9.22e18, so it has to be refused before it is converted.
    const Case cases[] = {
        {pcm(44100.4, 2, 16), 44100},
        {pcm(47999.5, 2, 16), 48000},
        {pcm(0, 2, 16), std::nullopt},
        {pcm(-48000, 2, 16), std::nullopt},
        {pcm(std::numeric_limits<double>::quiet_NaN(), 2, 16), std::nullopt},
        {pcm(std::numeric_limits<double>::infinity(), 2, 16), std::nullopt},
        {pcm(1e19, 2, 16), std::nullopt},
        {mp3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.sampleRate);
        const auto converted = CaptureAudioFormat::from(c.description);
        EXPECT_EQ(converted ? std::optional(converted->sampleRate) : std::nullopt, c.rate);
    }
}

TEST(CoreAudioAudioFormatSourceTest, ListsEachUsableFormatOnceSortedByRateChannelsBitsFlags) {
    auto hardware = std::make_shared<FakeHardware>();
    hardware->devices["mic"] = 7;
    hardware->streams[7] = {1, 2};
    D nonMixable = pcm(48000, 2, 32, intFlags | D::isNonMixable);
    D alaw = pcm(8000, 1, 8);
    alaw.formatID = 0x616C6177;
    // Of these five only the first two are usable: the others are non-mixable, have rate 0 or are
    // not linear PCM. Stream 2 lists 48000/2/24 again, so eight entries come down to four.
    hardware->available[1] = {pcm(48000, 2, 24), pcm(44100, 2, 16), nonMixable, pcm(0, 2, 16), alaw};
    hardware->available[2] = {pcm(48000, 1, 16), pcm(48000, 2, 16), pcm(48000, 2, 24)};
    CoreAudioAudioFormatSource source(hardware);
    const std::vector<CaptureAudioFormat> expected = {format(44100, 2, 16), format(48000, 1, 16),
                                                      format(48000, 2, 16), format(48000, 2, 24)};
    EXPECT_EQ(source.formats("mic"), expected);
    EXPECT_TRUE(source.formats("nobody").empty());
    EXPECT_FALSE(source.applyFormat(format(48000, 2, 16), "nobody"));
}

TEST(CoreAudioAudioFormatSourceTest, ApplyingSetsTheListedDescriptionOnEveryStreamThatHasIt) {
    auto hardware = std::make_shared<FakeHardware>();
    hardware->devices["mic"] = 7;
    hardware->streams[7] = {1, 2, 3};
    D listed = pcm(47999.7, 2, 24); // rounds to the format; must be set as listed
    // Two channels of 3 bytes. The capture format has no such field, so a description rebuilt from
    // it would lose this 6 as well as the unrounded rate.
    listed.bytesPerFrame = 6;
    hardware->available[1] = {pcm(44100, 2, 16), listed};
    hardware->available[2] = {pcm(44100, 2, 16)};
    hardware->available[3] = {listed};
    hardware->stuck[3] = true;
    CoreAudioAudioFormatSource source(hardware);

    // One confirmed stream is enough: stream 1 switches, stream 2 lacks the format and is skipped,
    // and stuck stream 3 is asked but does not spoil the result.
    EXPECT_TRUE(source.applyFormat(format(48000, 2, 24), "mic"));
    ASSERT_EQ(hardware->sets.size(), 2u);
    EXPECT_EQ(hardware->sets[0], std::make_pair(1u, listed));
    EXPECT_EQ(hardware->sets[1].first, 3u);

    // Only the stuck stream has it: accepted but never confirmed.
    hardware->stuck[1] = true;
    // Stream 1 still holds the format from the first apply, and the fake would confirm it despite
    // being stuck; clearing removes that.
    hardware->current.clear();
    EXPECT_FALSE(source.applyFormat(format(48000, 2, 24), "mic"));
    EXPECT_FALSE(source.applyFormat(format(96000, 2, 24), "mic"));
}

TEST(PulseDescriptionsTest, SoundServerFormatsBecomeTheirStreamDescriptions) {
    using F = kestrin::PulseSampleFormat;
    struct Case {
        F format;
        std::uint32_t flags;
        std::uint32_t bits;
        std::uint32_t bytesPerFrame; // two channels
        bool linear;
    };
    // s24_32le carries 24 bits in a 4-byte slot, so two channels take 8 bytes and isPacked is off,
    // against 6 bytes for s24le. A-law and mu-law get a description but no capture format.
    const Case cases[] = {
        {F::s16le, intFlags, 16, 4, true},
        {F::s16be, intFlags | D::isBigEndian, 16, 4, true},
        {F::s24le, intFlags, 24, 6, true},
        {F::s24_32le, D::isSignedInteger, 24, 8, true},
        {F::s32le, intFlags, 32, 8, true},
        {F::float32le, D::isFloat | D::isPacked, 32, 8, true},
        {F::u8, D::isPacked, 8, 2, true},
        {F::alaw, 0, 8, 2, false},
        {F::ulaw, 0, 8, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kestrin::pulseSampleFormatName(c.format));
        const auto d = describePulseFormat({c.format, 48000, 2});
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->formatFlags, c.flags);
        EXPECT_EQ(d->bitsPerChannel, c.bits);
        EXPECT_EQ(d->bytesPerFrame, c.bytesPerFrame);
        EXPECT_EQ(CaptureAudioFormat::from(*d).has_value(), c.linear);
    }
    EXPECT_FALSE(describePulseFormat({static_cast<F>(99), 48000, 2}).has_value());
    EXPECT_FALSE(describePulseFormat({F::s16le, 48000, 0}).has_value());
}

TEST(PulseDescriptionsTest, AChosenFormatIsAskedOfTheServerAsTheSampleTypeThatDescribesIt) {
    using F = kestrin::PulseSampleFormat;
    // A-law and mu-law are left out because they have no capture format to start from. The types
    // here go to a description, to a capture format and back; s24le and s24_32le share their bit
    // depth, so the packed flag has to tell them apart.
    for (const F format : {F::u8, F::s16le, F::s16be, F::float32le, F::float32be, F::s32le, F::s32be, F::s24le,
                           F::s24be, F::s24_32le, F::s24_32be}) {
        for (const auto& [rate, channels] : {std::pair{48000u, 2}, std::pair{96000u, 8}, std::pair{384000u, 32}}) {
            SCOPED_TRACE(std::string(kestrin::pulseSampleFormatName(format)) + " " + std::to_string(rate));
            const kestrin::PulseStreamFormat stream{format, rate, static_cast<std::uint8_t>(channels)};
            const auto wanted = CaptureAudioFormat::from(*describePulseFormat(stream));
            ASSERT_TRUE(wanted.has_value());
            const auto asked = pulseFormatFor(*wanted);
            ASSERT_TRUE(asked.has_value());
            EXPECT_EQ(asked->format, format);
            EXPECT_EQ(asked->rate, rate);
            EXPECT_EQ(asked->channels, channels);
        }
    }
    // Fields run rate, bits, channels, flags. 33 channels and 768000 Hz lie beyond the 32 and
    // 384000 accepted above.
    const CaptureAudioFormat refused[] = {
        {48000, 12, 2, intFlags},                     // no such sample type
        {48000, 64, 2, D::isFloat | D::isPacked},     // nor this one
        {48000, 16, 2, intFlags | D::isNonMixable},   // a flag the server never describes
        {48000, 16, 0, intFlags}, {48000, 16, 33, intFlags},
        {0, 16, 2, intFlags}, {768000, 16, 2, intFlags},
    };
    for (const auto& format : refused)
        EXPECT_FALSE(pulseFormatFor(format).has_value()) << format.sampleRate << " " << format.bitDepth;
}

} // namespace
} // namespace brellow
