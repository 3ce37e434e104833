/*
 * Builds OSC packets with oscpack, hands them to the flattening and argument functions, and
 * compares the addresses or typed values that come out. Packets that oscpack would not write
 * itself are spelled out byte by byte or made by appending to a good one. The received packets and
 * messages only point into the encoded bytes, so the byte vectors are named locals that outlive
 * the checks. Argument comparisons go through a full encode and decode, so they test what arrives
 * from the wire and not what was put in.
 */
#include "models/network/osc/OSCHelpers.h"

#include <gtest/gtest.h>

#include <oscpack/osc/OscOutboundPacketStream.h>

#include <functional>
#include <limits>
#include <string>

using namespace kestrin;

namespace {

// One encoded packet, kept alive for the messages that point into it.
std::vector<char> encode(const std::function<void(osc::OutboundPacketStream&)>& build) {
    // 8192 bytes is the ceiling for one test packet; oscpack throws when a stream runs out of
    // room. The final resize matters because packetOf takes the packet length from the vector, and
    // leftover zero bytes would count as packet data.
    std::vector<char> buffer(8192);
    osc::OutboundPacketStream stream(buffer.data(), buffer.size());
    build(stream);
    buffer.resize(stream.Size());
    return buffer;
}

// Holds only a pointer and a length. Passing a temporary vector would leave the packet dangling
// once the statement ends.
osc::ReceivedPacket packetOf(const std::vector<char>& buffer) {
    return osc::ReceivedPacket(buffer.data(), buffer.size());
}

std::vector<std::string> addresses(const std::vector<osc::ReceivedMessage>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) {
        out.emplace_back(m.AddressPattern());
    }
    return out;
}

// Opens all bundles first, writes one message in the innermost, then closes as many as were
// opened. nested(2) is a bundle holding a bundle holding /deep; nested(0) would be the bare
// message.
std::vector<char> nested(int depth) {
    return encode([depth](osc::OutboundPacketStream& p) {
        for (int i = 0; i < depth; ++i) {
            p << osc::BeginBundle(1);
        }
        p << osc::BeginMessage("/deep") << 1 << osc::EndMessage;
        for (int i = 0; i < depth; ++i) {
            p << osc::EndBundle;
        }
    });
}

// /e stands after the inner bundle with /c and /d, so the expected order holds only if a nested
// bundle is expanded where it stands and not queued until its parent is done. The packets before
// and after the bundle check that order also holds across the input list.
TEST(FlattenOSCMessages, BundlesInPlaceDepthFirst) {
    const auto first = encode([](auto& p) { p << osc::BeginMessage("/a") << osc::EndMessage; });
    const auto bundle = encode([](auto& p) {
        p << osc::BeginBundleImmediate << osc::BeginMessage("/b") << 1 << osc::EndMessage
          << osc::BeginBundle(7) << osc::BeginMessage("/c") << "x" << osc::EndMessage
          << osc::BeginMessage("/d") << 2.5f << osc::EndMessage << osc::EndBundle
          << osc::BeginMessage("/e") << osc::EndMessage << osc::EndBundle;
    });
    const auto last = encode([](auto& p) { p << osc::BeginMessage("/f") << osc::EndMessage; });
    const auto messages = flattenOSCMessages({packetOf(first), packetOf(bundle), packetOf(last)});
    EXPECT_EQ(addresses(messages), (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e", "/f"}));
    EXPECT_TRUE(flattenOSCMessages({}).empty());
}

// The limit is inclusive: exactly maximumOSCBundleDepth bundles still yield /deep, and one more
// yields nothing, without an exception.
TEST(FlattenOSCMessages, DropsBundlesNestedTooDeep) {
    const auto allowed = nested(maximumOSCBundleDepth);
    const auto tooDeep = nested(maximumOSCBundleDepth + 1);
    EXPECT_EQ(addresses(flattenOSCMessages({packetOf(allowed)})), std::vector<std::string>{"/deep"});
    EXPECT_TRUE(flattenOSCMessages({packetOf(tooDeep)}).empty());
}

// A bad packet costs only itself. The good one stands between bad ones, so neither an early stop
// nor a lost tail would give the expected single address.
TEST(FlattenOSCMessages, DropsMalformedPartsKeepingTheRest) {
    const auto good = encode([](auto& p) { p << osc::BeginMessage("/ok") << 1 << osc::EndMessage; });
    // A message whose type tags promise an integer the packet does not hold.
    std::vector<char> missingArgument = {'/', 'x', 0, 0, ',', 'i', 0, 0};
    // An unknown type tag.
    std::vector<char> unknownTag = {'/', 'x', 0, 0, ',', 'Q', 0, 0};
    // A blob that claims more bytes than the message holds.
    std::vector<char> oversizeBlob = {'/', 'x', 0, 0, ',', 'b', 0, 0, 0, 0, 0, 0x60, 'a', 'b', 0, 0};
    // A string without its terminating NUL.
    std::vector<char> openString = {'/', 'x', 0, 0, ',', 's', 0, 0, 'a', 'b', 'c', 'd'};
    // Type tags whose padding is not NUL: oscpack would read the arguments elsewhere.
    std::vector<char> strayPadding = {'/', 'x', 0, 0, ',', 'i', 'f', 's', 'b', 0, 2, 'a', 0, 0, 0, 1};
    // A bundle whose element claims more bytes than there are.
    auto badBundle = encode([](auto& p) {
        p << osc::BeginBundleImmediate << osc::BeginMessage("/kept") << osc::EndMessage << osc::EndBundle;
    });
    // Appends a second element whose big-endian size says 64 while only the four bytes of /y
    // follow. The first element, /kept, is intact, yet the expected result lacks it: one bad
    // element drops the whole top-level packet.
    badBundle.insert(badBundle.end(), {0, 0, 0, 64, '/', 'y', 0, 0});
    // An element size of -4, which would walk oscpack's reader backwards forever.
    std::vector<char> negativeElement = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                         char(0xFF), char(0xFF), char(0xFF), char(0xFC), '/', 'b', 0, 0};
    const auto messages = flattenOSCMessages(
        {packetOf(negativeElement), packetOf(missingArgument), packetOf(good), packetOf(unknownTag), packetOf(oversizeBlob), packetOf(openString),
         packetOf(strayPadding),
         packetOf(badBundle)});
    EXPECT_EQ(addresses(messages), std::vector<std::string>{"/ok"});
}

// Sends values through encode and flattenOSCMessages and returns them decoded. The local buffer is
// gone after the return, so the returned arguments must not refer to it. The size check is an
// EXPECT because ASSERT macros need a function returning void; the empty fallback keeps front()
// from being called on an empty vector.
std::vector<OSCArgument> argumentsOf(const std::function<void(osc::OutboundPacketStream&)>& values) {
    const auto buffer = encode([&](osc::OutboundPacketStream& p) {
        p << osc::BeginMessage("/v");
        values(p);
        p << osc::EndMessage;
    });
    const auto messages = flattenOSCMessages({packetOf(buffer)});
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? std::vector<OSCArgument>{} : oscArguments(messages.front());
}

TEST(OSCArgumentsEqual, ByTypeTagAndEncodedBytes) {
    using Build = std::function<void(osc::OutboundPacketStream&)>;
    const char blobBytes[] = {1, 2, 3};
    // Several pairs differ in one respect only. "ab" and "abc" both take four bytes once padded,
    // so their length on the wire cannot tell them apart; the string and the symbol "ab" have
    // identical bytes and differ only in type tag.
    const struct {
        const char* name;
        Build lhs;
        Build rhs;
        bool equal;
    } cases[] = {
        {"int 1 vs float 1", [](auto& p) { p << 1; }, [](auto& p) { p << 1.0f; }, false},
        {"true vs true", [](auto& p) { p << true; }, [](auto& p) { p << true; }, true},
        {"true vs false", [](auto& p) { p << true; }, [](auto& p) { p << false; }, false},
        {"lengths 1 and 2", [](auto& p) { p << 1; }, [](auto& p) { p << 1 << 2; }, false},
        {"empty", [](auto&) {}, [](auto&) {}, true},
        {"same strings", [](auto& p) { p << "ab"; }, [](auto& p) { p << "ab"; }, true},
        {"longer string", [](auto& p) { p << "ab"; }, [](auto& p) { p << "abc"; }, false},
        {"string vs symbol", [](auto& p) { p << "ab"; }, [](auto& p) { p << osc::Symbol("ab"); }, false},
        {"same blobs", [&](auto& p) { p << osc::Blob(blobBytes, 3); }, [&](auto& p) { p << osc::Blob(blobBytes, 3); }, true},
        {"shorter blob", [&](auto& p) { p << osc::Blob(blobBytes, 3); }, [&](auto& p) { p << osc::Blob(blobBytes, 2); }, false},
        {"doubles", [](auto& p) { p << 0.1; }, [](auto& p) { p << 0.1; }, true},
        {"int64", [](auto& p) { p << osc::int64(1) << "x"; }, [](auto& p) { p << osc::int64(2) << "x"; }, false},
        {"second differs", [](auto& p) { p << 1 << 2.0f; }, [](auto& p) { p << 1 << 3.0f; }, false},
    };
    for (const auto& c : cases) {
        // Both sides are encoded separately into their own buffers, so equality cannot come from
        // sharing memory.
        EXPECT_EQ(oscArgumentsEqual(argumentsOf(c.lhs), argumentsOf(c.rhs)), c.equal) << c.name;
    }
}

TEST(OSCArgumentsEqual, EveryTypeTagDecodesToItsTypedValue) {
    const std::uint8_t blobBytes[] = {1, 2, 3};
    // 258 is 0x00000102, so reading it in the wrong byte order would give 0x02010000 and fail. The
    // time tag has eight different bytes for the same effect.
    const auto arguments = argumentsOf([&](auto& p) {
        p << 258 << 0.5f << "ab" << osc::Blob(blobBytes, 3) << osc::int64(-2) << -0.25 << true << false << osc::Nil
          << osc::TimeTag(0x0102030405060708ull) << osc::Symbol("cd") << 'x' << osc::RgbaColor(0x11223344u)
          << osc::MidiMessage(0x0090407Fu) << osc::Infinitum << osc::BeginArray << 7 << osc::EndArray;
    });
    // Arrays are not nested values: the opening bracket, the 7 and the closing bracket are three
    // neighbouring entries in the flat list, which makes 18 in all.
    const std::vector<OSCArgument> expected{
        OSCArguments::int32(258),
        OSCArguments::float32(0.5f),
        OSCArguments::string("ab"),
        OSCArguments::blob(blobBytes),
        OSCArguments::int64(-2),
        OSCArguments::float64(-0.25),
        OSCArguments::boolean(true),
        OSCArguments::boolean(false),
        OSCArguments::nil(),
        OSCArguments::timeTag(OSCTimeTag::fromRaw(0x0102030405060708ull)),
        OSCArgument(OSCArgument::Symbol{"cd"}),
        OSCArgument(OSCArgument::Character{'x'}),
        OSCArgument(OSCArgument::RGBAColor{0x11223344u}),
        OSCArgument(OSCArgument::MIDIMessage{0x0090407Fu}),
        OSCArgument(OSCArgument::Infinitum{}),
        OSCArgument(OSCArgument::ArrayBegin{}),
        OSCArguments::int32(7),
        OSCArgument(OSCArgument::ArrayEnd{}),
    };
    EXPECT_EQ(arguments, expected);
    std::string tags;
    for (const auto& argument : arguments) tags += argument.typeTag();
    EXPECT_EQ(tags, "ifsbhdTFNtScrmI[i]");
}

// The built-in == would give the opposite answer in the first three checks: NaN differs from
// itself, and 0.0 equals -0.0. Comparing bits makes a repeated NaN equal and tells the zeros apart
// by their sign bit.
TEST(OSCArgumentsEqual, FloatsCompareByTheirBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(OSCArguments::float32(nan), OSCArguments::float32(nan));
    EXPECT_NE(OSCArguments::float32(0.0f), OSCArguments::float32(-0.0f));
    EXPECT_NE(OSCArguments::float64(0.0), OSCArguments::float64(-0.0));
    EXPECT_EQ(OSCArguments::asString(OSCArgument(OSCArgument::Symbol{"cd"})), "cd"); // a symbol reads as text
    EXPECT_NE(OSCArguments::string("cd"), OSCArgument(OSCArgument::Symbol{"cd"}));
}

} // namespace
