/*
 * Checks the owning OSC codec against liblo, a second implementation: the same message or bundle
 * is built on both sides, and the bytes must match in both directions. Damaged packets must raise
 * an error of the expected kind, and size and nesting limits are tried on either side. The
 * remaining tests cover the value types around the codec: time tags, address variables and the
 * stored choice of stream framing.
 */
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCPacket.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "support/LibloPeer.h"

#include <gtest/gtest.h>

#include <lo/lo.h>

#include <cstdlib>
#include <cstring>

namespace kestrin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps embedded NULs only if the caller supplies the length. A plain literal stops at its first
// NUL, which is why the packets below are built as std::string with an explicit count.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Must list the same values in the same order as the liblo calls in the next test. The five blob
// bytes need three bytes of padding, and 1 << 40 does not fit in 32 bits. Encoded it takes 92
// bytes: 24 for the address, 12 for the type tags and 56 for the arguments, where true, false and
// nil take none.
OSCMessage consoleMessage() {
    const std::uint8_t blob[] = {0xC0, 0xDB, 0x00, 0x01, 0x02};
    return OSCMessage{"/eos/out/active/chan",
                      {OSCArguments::int32(-7), OSCArguments::float32(0.5f), OSCArguments::string("101 [100]"),
                       OSCArguments::blob(blob), OSCArguments::int64(1ll << 40), OSCArguments::float64(-2.25),
                       OSCArguments::boolean(true), OSCArguments::boolean(false), OSCArguments::nil(),
                       OSCArguments::timeTag(OSCTimeTag{3900000000u, 42})}};
}

// liblo is an independent codec: what it writes we read, and the reverse.
TEST(OSCPacketTest, MessageOfEveryCommonTypeMatchesLiblo) {
    lo_message message = lo_message_new();
    const std::uint8_t blobBytes[] = {0xC0, 0xDB, 0x00, 0x01, 0x02};
    lo_blob blob = lo_blob_new(sizeof blobBytes, blobBytes);
    lo_message_add_int32(message, -7);
    lo_message_add_float(message, 0.5f);
    lo_message_add_string(message, "101 [100]");
    lo_message_add_blob(message, blob);
    lo_message_add_int64(message, 1ll << 40);
    lo_message_add_double(message, -2.25);
    lo_message_add_true(message);
    lo_message_add_false(message);
    lo_message_add_nil(message);
    lo_message_add_timetag(message, lo_timetag{3900000000u, 42});
    std::size_t size = 0;
    // Given no buffer, liblo allocates one with malloc and reports its length in size. The bytes
    // are copied before the buffer is freed. The message holds its own copy of the blob, so
    // message and blob are freed separately.
    void* data = lo_message_serialise(message, "/eos/out/active/chan", nullptr, &size);
    const Bytes libloBytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    std::free(data);
    lo_message_free(message);
    lo_blob_free(blob);

    const auto decoded = decodeOSCPacket(libloBytes);
    // Fatal on purpose, since the lines below dereference this pointer.
    ASSERT_NE(decoded.message(), nullptr);
    EXPECT_EQ(*decoded.message(), consoleMessage());
    EXPECT_EQ(encodeOSCPacket(consoleMessage()), libloBytes);
    EXPECT_EQ(OSCPacket(consoleMessage()).encodedSize(), libloBytes.size());

    const auto& arguments = decoded.message()->arguments;
    EXPECT_EQ(OSCArguments::asInt32(arguments[0]), -7);
    EXPECT_EQ(OSCArguments::asFloat32(arguments[1]), 0.5f);
    EXPECT_EQ(OSCArguments::asString(arguments[2]), "101 [100]");
    EXPECT_EQ(OSCArguments::asBlob(arguments[3]), Bytes(std::begin(blobBytes), std::end(blobBytes)));
    EXPECT_EQ(OSCArguments::asInt64(arguments[4]), 1ll << 40);
    EXPECT_EQ(OSCArguments::asFloat64(arguments[5]), -2.25);
    EXPECT_EQ(OSCArguments::asBoolean(arguments[6]), true);
    EXPECT_EQ(OSCArguments::asBoolean(arguments[7]), false);
    EXPECT_FALSE(OSCArguments::asFloat32(arguments[0])); // an int32 is no float
}

// The peer writes a bundle's messages before its inner bundles, so the inner bundle is element 2
// and its message comes last when flattened. Encoding the decoded bundle again must give identical
// bytes, which also covers size fields, padding and the immediate time tag.
TEST(OSCPacketTest, NestedBundleMatchesLibloAndRoundTrips) {
    const test::PeerBundle peer{OSCTimeTag{3900000000u, 0x80000000u},
                                {{"/cue/1/go", 1}, {"/cue/2/go", 2}},
                                {test::PeerBundle{OSCTimeTag::immediate(), {{"/inner", 3}}, {}}}};
    const auto libloBytes = test::libloSerialised(peer);
    const auto decoded = decodeOSCPacket(libloBytes);
    const auto* bundle = decoded.bundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->timeTag, (OSCTimeTag{3900000000u, 0x80000000u}));
    ASSERT_EQ(bundle->elements.size(), 3u);
    const auto* inner = bundle->elements[2].bundle();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->timeTag.immediately);
    const auto flat = bundle->flattenedMessages();
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[2].address, "/inner");
    EXPECT_EQ(OSCArguments::asInt32(flat[2].arguments[0]), 3);
    EXPECT_EQ(encodeOSCPacket(decoded), libloBytes);
}

// Wraps from the inside out: each round puts the packet so far into a new bundle. Depth 0 gives
// the bare message, and each level adds 20 bytes, 16 for the header and 4 for the element size.
Bytes nestedBundles(int depth) {
    OSCPacket packet = OSCMessage{"/deep", {}};
    for (int i = 0; i < depth; ++i) {
        packet = OSCBundle{OSCTimeTag::immediate(), {std::move(packet)}};
    }
    return encodeOSCPacket(packet);
}

TEST(OSCPacketTest, MalformedPacketsGiveTypedErrors) {
    const Bytes blobPastEnd = [] {
        auto bytes = encodeOSCPacket(OSCMessage{"/b", {OSCArguments::blob(Bytes{1, 2, 3, 4})}});
        // The message ends with a four-byte big-endian blob size and four data bytes, so the fifth
        // byte from the end is the lowest byte of the size.
        bytes[bytes.size() - 5] = 0x40; // blob size 64 with 4 bytes present
        return bytes;
    }();
    const Bytes elementPastEnd = [] {
        auto bytes = nestedBundles(1);
        // Bytes 0 to 15 are the bundle header and 16 to 19 the size of its one element. The new
        // low byte makes the size 127, far more than the short /deep message that follows.
        bytes[19] = 0x7F; // the element's size
        return bytes;
    }();
    struct Case {
        const char* name;
        Bytes bytes;
        OSCParseError::Kind kind;
    };
    // The expected kind depends on which rule breaks first. "/abc" has a valid length of four and
    // so fails as a message, while 15 bytes fail on size before the content counts. An element of
    // size zero is reported as badSize, not as a malformed bundle, because an empty packet is what
    // is refused.
    const Case cases[] = {
        {"empty", {}, OSCParseError::Kind::badSize},
        {"three bytes", bytesOf("/ab"), OSCParseError::Kind::badSize},
        {"not a multiple of four", bytesOf(std::string("/abcd\0\0\0,i\0\0\0\0\0", 15)), OSCParseError::Kind::badSize},
        {"address without NUL", bytesOf("/abc"), OSCParseError::Kind::malformedMessage},
        {"string argument without NUL", bytesOf(std::string("/a\0\0,s\0\0abcd", 12)), OSCParseError::Kind::malformedMessage},
        {"int32 missing", bytesOf(std::string("/a\0\0,i\0\0", 8)), OSCParseError::Kind::malformedMessage},
        {"unknown type tag", bytesOf(std::string("/a\0\0,q\0\0\0\0\0\0", 12)), OSCParseError::Kind::malformedMessage},
        {"blob past the end", blobPastEnd, OSCParseError::Kind::malformedMessage},
        {"bundle element past the end", elementPastEnd, OSCParseError::Kind::malformedBundle},
        {"bundle header only, short", bytesOf(std::string("#bundle\0", 8)), OSCParseError::Kind::malformedBundle},
        // oscpack alone loops for ever on this one.
        {"negative element size", bytesOf(std::string("#bundle\0\0\0\0\0\0\0\0\1\xFF\xFF\xFF\xFC/x\0\0", 24)),
         OSCParseError::Kind::malformedBundle},
        {"empty element", bytesOf(std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\0", 20)), OSCParseError::Kind::badSize},
        {"seventeen bundles deep", nestedBundles(17), OSCParseError::Kind::nestedTooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ADD_FAILURE does not leave the test, so the remaining cases still run when one decodes
        // by mistake. Only OSCParseError is caught; an exception of another type ends the loop and
        // fails the test.
        try {
            decodeOSCPacket(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const OSCParseError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_FALSE(error.description().resolvedEnglish().isEmpty());
        }
    }
    // The deepest nesting still accepted.
    EXPECT_NO_THROW(decodeOSCPacket(nestedBundles(16)));
}

TEST(OSCPacketTest, RarerTypesMatchLibloAndTextsEndAtTheirNul) {
    lo_message message = lo_message_new();
    lo_message_add_symbol(message, "sym");
    lo_message_add_char(message, 'x');
    std::uint8_t midi[4] = {0x00, 0x90, 0x40, 0x7F};
    lo_message_add_midi(message, midi);
    lo_message_add_infinitum(message);
    lo_message_add_string(message, "");
    std::size_t size = 0;
    void* data = lo_message_serialise(message, "/rare", nullptr, &size);
    const Bytes libloBytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    std::free(data);
    lo_message_free(message);

    // The MIDI bytes 00 90 40 7F are packed with the first byte highest, giving 0x0090407F. The
    // last argument starts with a NUL, so it must encode like liblo's empty string, as four zero
    // bytes, and also compare equal to the empty string decoded from them.
    const OSCMessage ours{"/rare",
                          {OSCArgument(OSCArgument::Symbol{"sym"}), OSCArgument(OSCArgument::Character{'x'}),
                           OSCArgument(OSCArgument::MIDIMessage{0x0090407Fu}), OSCArgument(OSCArgument::Infinitum{}),
                           OSCArguments::string(std::string("\0after", 6))}};
    EXPECT_EQ(encodeOSCPacket(ours), libloBytes);
    EXPECT_EQ(OSCPacket(ours).encodedSize(), libloBytes.size());
    const auto decoded = decodeOSCPacket(libloBytes);
    ASSERT_NE(decoded.message(), nullptr);
    EXPECT_EQ(*decoded.message(), ours);
}

TEST(OSCPacketTest, EncodeRefusesPacketsLargerThanTheLimit) {
    // The blob alone fills the limit; address, type tags and blob size add 12 bytes and push the
    // packet over it.
    EXPECT_THROW(encodeOSCPacket(OSCMessage{"/x", {OSCArguments::blob(Bytes(maximumOSCPacketSize))}}), std::length_error);
    EXPECT_NO_THROW(encodeOSCPacket(OSCMessage{"/x", {OSCArguments::blob(Bytes{})}}));
}

TEST(OSCTimeTagTest, OrderingBySecondsThenFraction) {
    const OSCTimeTag later{5, 0};
    const OSCTimeTag earlier{4, 0xFFFFFFFFu};
    EXPECT_TRUE(later > earlier);
    EXPECT_TRUE(earlier < later);
    EXPECT_TRUE(later >= earlier);
    EXPECT_FALSE(later <= earlier);
    // The immediately flag takes no part in comparison: two tags with the same seconds and
    // fraction are equal whatever it says. Reading the raw value 1 sets the flag.
    const OSCTimeTag flagged{0, 1, true};
    const OSCTimeTag plain{0, 1, false};
    EXPECT_TRUE(flagged == plain);
    EXPECT_TRUE(flagged <= plain && flagged >= plain);
    EXPECT_TRUE(OSCTimeTag::fromRaw(1).immediately);
}

TEST(OSCTimeTagTest, WallClockConversion) {
    // 1 January 1970 is 2208988800 s after 1 January 1900; half a second is 2^31.
    const auto tag = OSCTimeTag::fromTimePoint(std::chrono::system_clock::time_point(std::chrono::milliseconds(1500)));
    // 1500 ms after 1970 is 2208988800 + 1 whole seconds. The sum is above the signed 32-bit
    // range, so the field has to be unsigned.
    EXPECT_EQ(tag.seconds, 2208988801u);
    EXPECT_EQ(tag.fraction, 0x80000000u);
    EXPECT_FALSE(tag.immediately);
    const auto now = std::chrono::system_clock::now();
    const auto back = OSCTimeTag::fromTimePoint(now).timePoint();
    // Clock ticks and steps of 2^-32 s do not line up, so the way there and back may round; a
    // microsecond is allowed for it.
    EXPECT_LE(std::chrono::abs(back - now), std::chrono::microseconds(1));
}

TEST(OSCAddressVariableTest, PartsAreTheNonEmptyPiecesBetweenSlashes) {
    const struct {
        const char* address;
        std::vector<std::string> parts;
    } cases[] = {
        {"/cue/1/go", {"cue", "1", "go"}}, {"//cue///go/", {"cue", "go"}}, {"", {}}, {"/", {}}, {"cue", {"cue"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCAddressVariable(0, c.address).parts(), c.parts) << c.address;
    }
    OSCAddressVariable variable(3, "/a");
    // The parts must follow the new address; a list kept from construction would still say {"a"}.
    variable.setAddress("/b/c");
    EXPECT_EQ(variable.parts(), (std::vector<std::string>{"b", "c"}));
}

// Variables with the same id and different addresses are unequal but share a hash. That is legal
// for hashed containers, which fall back on equality, whereas equal variables must always hash
// alike.
TEST(OSCAddressVariableTest, EqualByAllMembersHashedById) {
    const OSCAddressVariable a(2, "/x/y");
    const OSCAddressVariable b(2, "/x/z");
    EXPECT_NE(a, b);
    EXPECT_EQ(std::hash<OSCAddressVariable>{}(a), std::hash<OSCAddressVariable>{}(b));
    EXPECT_EQ(a, OSCAddressVariable(2, "/x/y"));
    EXPECT_NE(a, OSCAddressVariable(1, "/x/y"));
}

// The numbers 0 and 1 are fixed, since renumbering would change the meaning of values already
// stored. Others, negative ones included, give nullopt instead of a default framing.
TEST(OSCStreamFramingTest, StoredRawValuesAndTransportTable) {
    EXPECT_EQ(OSCStreamFramings::fromRaw(0), OSCStreamFraming::plh);
    EXPECT_EQ(OSCStreamFramings::fromRaw(1), OSCStreamFraming::slip);
    EXPECT_EQ(OSCStreamFramings::fromRaw(2), std::nullopt);
    EXPECT_EQ(OSCStreamFramings::fromRaw(-1), std::nullopt);
    const auto& table = OSCStreamFramings::transportFraming();
    EXPECT_EQ(table.at(OSCStreamFraming::plh), OSCTransportFraming::packetLengthHeader);
    EXPECT_EQ(table.at(OSCStreamFraming::slip), OSCTransportFraming::slip);
}

} // namespace
} // namespace kestrin
