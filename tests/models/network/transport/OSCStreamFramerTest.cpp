#include "models/network/osc/OSCPacket.h"
#include "models/network/transport/OSCStreamFramer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Packets whose bytes hold SLIP's END and ESC, so escapes land on read edges.
std::vector<Bytes> samplePackets() {
    const Bytes awkward{0xC0, 0xDB, 0xDB, 0xC0, 0xDC, 0xDD, 0x00};
    return {
        encodeOSCPacket(OSCMessage{"/cue/1/go", {OSCArguments::int32(1)}}),
        encodeOSCPacket(OSCMessage{"/blob", {OSCArguments::blob(awkward)}}),
        encodeOSCPacket(OSCBundle{OSCTimeTag::immediate(), {OSCMessage{"/in", {OSCArguments::float32(-1.0f)}}}}),
    };
}

struct Collector {
    std::vector<Bytes> frames;
    OSCStreamFramer::FrameHandler handler() {
        return [this](std::span<const std::uint8_t> frame) { frames.emplace_back(frame.begin(), frame.end()); };
    }
};

void feedInChunks(OSCStreamFramer& framer, const Bytes& stream, std::size_t chunk, Collector& out) {
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::size_t size = std::min(chunk, stream.size() - at);
        framer.feed(std::span<const std::uint8_t>(stream.data() + at, size), out.handler());
    }
}

class OSCStreamFramerTest : public ::testing::TestWithParam<OSCTransportFraming> {};

TEST_P(OSCStreamFramerTest, FramesSurviveEverySplitOfTheStream) {
    const auto packets = samplePackets();
    Bytes stream;
    for (const auto& packet : packets) {
        const auto framed = OSCStreamFramer::make(GetParam())->frame(packet);
        stream.insert(stream.end(), framed.begin(), framed.end());
    }
    for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        auto framer = OSCStreamFramer::make(GetParam());
        Collector out;
        feedInChunks(*framer, stream, chunk, out);
        ASSERT_EQ(out.frames, packets) << "chunk " << chunk;
        EXPECT_EQ(framer->droppedFrames(), 0u);
    }
}

TEST_P(OSCStreamFramerTest, OversizedFrameIsDroppedAndOnlySLIPGoesOn) {
    auto framer = OSCStreamFramer::make(GetParam());
    const auto good = samplePackets().front();
    Bytes stream;
    if (GetParam() == OSCTransportFraming::packetLengthHeader) {
        const std::uint32_t size = (2u << 20);
        stream = {std::uint8_t(size >> 24), std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)};
        stream.resize(4 + size, 0x2F);
    } else {
        stream.assign((2u << 20), 0x2F);
        stream.push_back(OSCSLIPFramer::end);
    }
    const auto framed = framer->frame(good);
    stream.insert(stream.end(), framed.begin(), framed.end());
    Collector out;
    feedInChunks(*framer, stream, 65536, out);
    EXPECT_EQ(framer->droppedFrames(), 1u);
    if (GetParam() == OSCTransportFraming::packetLengthHeader) {
        // A length beyond the largest packet cannot be followed: the stream is broken.
        EXPECT_TRUE(out.frames.empty());
        EXPECT_NE(framer->fault().find("2097152"), std::string::npos) << framer->fault();
    } else {
        EXPECT_EQ(out.frames, std::vector<Bytes>{good});
        EXPECT_EQ(framer->fault(), "");
    }
}

TEST_P(OSCStreamFramerTest, RefusesToFrameAnOversizedPacket) {
    EXPECT_THROW(OSCStreamFramer::make(GetParam())->frame(Bytes(OSCStreamFramer::maximumFrameSize + 1)), std::length_error);
}

INSTANTIATE_TEST_SUITE_P(OSCFramings, OSCStreamFramerTest,
                         ::testing::Values(OSCTransportFraming::packetLengthHeader, OSCTransportFraming::slip));

TEST(OSCSLIPFramerTest, BadFrameCostsOnlyItself) {
    const auto packets = samplePackets();
    OSCSLIPFramer framer;
    const struct {
        const char* name;
        Bytes middle;
    } cases[] = {
        {"escape before END", {0xC0, '/', 'x', 0xDB, 0xC0}},
        {"empty frames", {0xC0, 0xC0, 0xC0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream = framer.frame(packets[0]);
        stream.insert(stream.end(), c.middle.begin(), c.middle.end());
        const auto last = framer.frame(packets[2]);
        stream.insert(stream.end(), last.begin(), last.end());
        Collector out;
        OSCSLIPFramer fresh;
        fresh.feed(stream, out.handler());
        EXPECT_EQ(out.frames, (std::vector<Bytes>{packets[0], packets[2]}));
    }
}

// A sender that escapes ESC with a byte other than ESC_ESC still means ESC:
// the byte after it is spent, wherever the stream is cut.
TEST(OSCSLIPFramerTest, AnEscapeBeforeAnyOtherByteIsAnEscWhereverTheStreamIsCut) {
    const auto packets = samplePackets();
    Bytes stream;
    for (const auto& packet : packets) {
        auto framed = OSCSLIPFramer().frame(packet);
        for (std::size_t i = 0; i + 1 < framed.size(); ++i)
            if (framed[i] == OSCSLIPFramer::esc && framed[i + 1] == OSCSLIPFramer::escEsc) framed[i + 1] = 0x41;
        stream.insert(stream.end(), framed.begin(), framed.end());
    }
    const Bytes badEscape{OSCSLIPFramer::esc, 0x41};
    ASSERT_NE(std::search(stream.begin(), stream.end(), badEscape.begin(), badEscape.end()), stream.end());
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        OSCSLIPFramer framer;
        Collector out;
        framer.feed(std::span<const std::uint8_t>(stream.data(), cut), out.handler());
        framer.feed(std::span<const std::uint8_t>(stream.data() + cut, stream.size() - cut), out.handler());
        ASSERT_EQ(out.frames, packets) << "cut at " << cut;
        EXPECT_EQ(framer.droppedFrames(), 0u);
    }
}

TEST(OSCSLIPFramerTest, ReadsFramesWithoutTheLeadingEnd) {
    // RFC 1055 senders end frames with END only.
    const auto packet = samplePackets()[0];
    Bytes stream(packet);
    stream.push_back(OSCSLIPFramer::end);
    stream.insert(stream.end(), packet.begin(), packet.end());
    stream.push_back(OSCSLIPFramer::end);
    OSCSLIPFramer framer;
    Collector out;
    framer.feed(stream, out.handler());
    EXPECT_EQ(out.frames, (std::vector<Bytes>{packet, packet}));
}

TEST(OSCPacketLengthFramerTest, EmptyFramesAreSkippedAndBadContentIsPassedOnAlone) {
    // The framer cuts; the decoder refuses the bad frame on its own.
    const auto packets = samplePackets();
    OSCPacketLengthFramer framer;
    Bytes stream = framer.frame(packets[0]);
    const Bytes empty{0, 0, 0, 0};
    stream.insert(stream.end(), empty.begin(), empty.end());
    const auto bad = framer.frame(Bytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0});
    stream.insert(stream.end(), bad.begin(), bad.end());
    const auto last = framer.frame(packets[1]);
    stream.insert(stream.end(), last.begin(), last.end());
    Collector out;
    feedInChunks(framer, stream, 3, out);
    ASSERT_EQ(out.frames.size(), 3u);
    EXPECT_EQ(out.frames[0], packets[0]);
    EXPECT_THROW(decodeOSCPacket(out.frames[1]), OSCParseError);
    EXPECT_EQ(out.frames[2], packets[1]);
}

} // namespace
} // namespace kestrin
