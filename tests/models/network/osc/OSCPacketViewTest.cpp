// The zero-copy decoder: what it refuses without throwing, what its views
// read, and that a typical message is read without touching the heap.
#include "models/network/osc/OSCPacketView.h"
#include "support/CheckedBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The sanitizers bring their own operator new; allocations are counted in
// the plain build only.

namespace {
// Counts allocations made on the thread that asked for counting.
thread_local bool countingAllocations = false;
// Goes up only in the replaced operator new below, so in a checked build it stays 0 and proves
// nothing. Whoever counts must reset it first.
thread_local std::size_t allocationCount = 0;
} // namespace

#ifndef KESTRIN_CHECKED_BUILD
// Replaces the allocator of the whole test program, not only of this test, so it has to keep the
// standard contract: a request for zero bytes still gets a valid pointer, and failure throws. The
// default array form forwards here, so array allocations are counted too.
void* operator new(std::size_t size) {
    if (countingAllocations) ++allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory now comes from malloc, so both the plain and the sized delete must hand it to free; the
// compiler may call either.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace osc_packet_view_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(OSCPacketViewTest, RefusesMalformedPacketsWithTheirKindAndNeverThrows) {
    struct Case {
        const char* name;
        Bytes bytes;
        OSCParseError::Kind kind;
    };
    // "hello" has five bytes yet is unrecognisedData, so the first byte is judged before the
    // length; only empty input is badSize here. Inside a bundle, a broken message keeps its own
    // kind, while an element that is no OSC at all makes the bundle malformed. The blob size
    // 0xFFFFFFFC is -4 if read as signed and over four billion if unsigned, and must be refused
    // either way.
    const Case cases[] = {
        {"empty", {}, OSCParseError::Kind::badSize},
        {"address padding not NUL", bytesOf(std::string("/a\0x", 4)), OSCParseError::Kind::malformedMessage},
        {"type tags without comma", bytesOf(std::string("/a\0\0i\0\0\0\0\0\0\1", 12)),
         OSCParseError::Kind::malformedMessage},
        {"array left open", bytesOf(std::string("/a\0\0,[i\0\0\0\0\1", 12)), OSCParseError::Kind::malformedMessage},
        {"array closed before opened", bytesOf(std::string("/a\0\0,]\0\0", 8)), OSCParseError::Kind::malformedMessage},
        {"blob size with the top bit set", bytesOf(std::string("/a\0\0,b\0\0\xFF\xFF\xFF\xFC", 12)),
         OSCParseError::Kind::malformedMessage},
        {"negative bundle element size",
         bytesOf(std::string("#bundle\0\0\0\0\0\0\0\0\1\xFF\xFF\xFF\xFC/a\0\0", 24)),
         OSCParseError::Kind::malformedBundle},
        {"bad element inside a good bundle",
         bytesOf(std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\4/abc", 24)), OSCParseError::Kind::malformedMessage},
        // Neither '/' nor '#' first: not OSC at all, whatever the size.
        {"no address", bytesOf(std::string("a\0\0\0,i\0\0\0\0\0\1", 12)), OSCParseError::Kind::unrecognisedData},
        {"text of odd length", bytesOf("hello"), OSCParseError::Kind::unrecognisedData},
        {"element that is neither message nor bundle",
         bytesOf(std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\4abc\0", 24)), OSCParseError::Kind::malformedBundle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OSCDecodeFailure failure;
        // Stands outside the try block, so an exception from the view decoder fails the test and
        // is not mistaken for a refusal.
        EXPECT_FALSE(viewOSCPacket(c.bytes, &failure).has_value());
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_FALSE(failure.detail().empty());
        // The owning decoder refuses the same way, as its typed error.
        try {
            decodeOSCPacket(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const OSCParseError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
    // Balanced arrays are fine.
    EXPECT_TRUE(viewOSCPacket(bytesOf(std::string("/a\0\0,[]\0", 8))).has_value());
}

TEST(OSCPacketViewTest, ViewsReadTheDatagramAndCopyToTheOwningDecode) {
    const std::uint8_t blob[] = {9, 8, 7};
    const OSCMessage message{"/eos/out/active/chan",
                             {OSCArguments::int32(-7), OSCArguments::float32(0.5f), OSCArguments::string("101 [100]"),
                              OSCArguments::blob(blob), OSCArguments::int64(-(1ll << 40)),
                              OSCArguments::float64(-2.25), OSCArguments::boolean(true), OSCArguments::nil(),
                              OSCArgument(OSCArgument::Symbol{"sym"}), OSCArgument(OSCArgument::Character{'x'})}};
    // Must outlive the packet, the view and the arguments taken from them, since all of these read
    // from this vector.
    const auto bytes = encodeOSCPacket(message);
    const auto packet = viewOSCPacket(bytes);
    ASSERT_TRUE(packet.has_value());
    ASSERT_FALSE(packet->isBundle());
    const auto view = packet->message();
    EXPECT_EQ(view.addressPattern(), "/eos/out/active/chan");
    EXPECT_EQ(view.typeTags(), "ifsbhdTNSc");
    // True and nil carry no bytes of their own, so the symbol at index 8 reads correctly only if
    // iteration moves past them without advancing in the data.
    std::vector<OSCArgumentView> arguments(view.begin(), view.end());
    ASSERT_EQ(arguments.size(), 10u);
    EXPECT_EQ(arguments[0].asInt32(), -7);
    EXPECT_EQ(arguments[0].asFloat32(), std::nullopt);
    EXPECT_EQ(arguments[1].asFloat32(), 0.5f);
    EXPECT_EQ(arguments[2].asString(), "101 [100]");
    EXPECT_EQ(Bytes(arguments[3].bytes().begin(), arguments[3].bytes().end()), (Bytes{9, 8, 7}));
    EXPECT_EQ(arguments[4].asInt64(), -(1ll << 40));
    EXPECT_EQ(arguments[5].asFloat64(), -2.25);
    EXPECT_EQ(arguments[6].asBoolean(), true);
    EXPECT_EQ(arguments[8].asString(), "sym");
    // The views point into the datagram itself.
    EXPECT_GE(arguments[2].asString()->data(), reinterpret_cast<const char*>(bytes.data()));
    EXPECT_LT(arguments[2].asString()->data(), reinterpret_cast<const char*>(bytes.data() + bytes.size()));
    EXPECT_EQ(view.toMessage(), message);
    EXPECT_EQ(packet->toPacket(), decodeOSCPacket(bytes));

    // The message sits two bundles deep, so toBundle has to copy recursively to equal the
    // original.
    const OSCBundle bundle{OSCTimeTag{3900000000u, 7},
                           {OSCMessage{"/a", {}}, OSCBundle{OSCTimeTag::immediate(), {message}}}};
    const auto bundleBytes = encodeOSCPacket(bundle);
    const auto bundleView = viewOSCPacket(bundleBytes);
    ASSERT_TRUE(bundleView && bundleView->isBundle());
    EXPECT_EQ(bundleView->bundle().timeTag(), bundle.timeTag);
    EXPECT_EQ(bundleView->bundle().toBundle(), bundle);
}

// Some consoles send a bare address, without even the type tags' comma.
TEST(OSCPacketViewTest, MessageWithoutTypeTagsHasNoArguments) {
    // The four bytes are used up by "/go" and its NUL, so nothing is left where type tags would
    // start. This must read as an empty argument list and not as a malformed message.
    const Bytes bytes = bytesOf(std::string("/go\0", 4));
    const auto packet = viewOSCPacket(bytes);
    ASSERT_TRUE(packet.has_value());
    const auto message = packet->message();
    EXPECT_EQ(message.addressPattern(), "/go");
    EXPECT_EQ(message.argumentCount(), 0u);
    EXPECT_TRUE(message.begin() == message.end());
    EXPECT_EQ(message.toMessage(), (OSCMessage{"/go", {}}));
    // Inside a bundle too.
    const Bytes bundle = bytesOf(std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\4/go\0", 24));
    const auto view = viewOSCPacket(bundle);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->toPacket(), OSCPacket(OSCBundle{OSCTimeTag::immediate(), {OSCMessage{"/go", {}}}}));
}

TEST(OSCPacketViewTest, TypicalMessageIsCheckedAndReadWithoutTheHeap) {
#ifdef KESTRIN_CHECKED_BUILD
    // Leaves the test at once. Without the counting operator new the count would stay 0 and the
    // check would pass without testing anything.
    GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
#endif
    // Encoding allocates, so it happens before counting starts. Address and label are 28
    // characters each, too long for the small-string buffers of the common standard libraries, so
    // a hidden copy into std::string would show up as an allocation.
    const auto bytes = encodeOSCPacket(OSCMessage{
        "/eos/out/event/cue/1/23/fire", {OSCArguments::int32(1), OSCArguments::string("Act 1 open, a long cue label")}});
    countingAllocations = true;
    allocationCount = 0;
    std::size_t seen = 0;
    std::int32_t number = 0;
    // A plain if takes the place of an assertion here, so no test machinery runs while allocations
    // are counted. If decoding failed, number would stay 0 and the checks below would fail.
    if (const auto packet = viewOSCPacket(bytes)) {
        const auto message = packet->message();
        seen += message.addressPattern().size();
        for (const auto argument : message) {
            // Each argument is read as both types, and the one that does not fit adds nothing: the
            // integer gives 1 and no text, the string 0 and 28 characters.
            number += argument.asInt32().value_or(0);
            seen += argument.asString().value_or("").size();
        }
    }
    // Saved, and counting switched off, before the expectations run, as these may allocate
    // themselves.
    const std::size_t allocations = allocationCount;
    countingAllocations = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(seen, std::string_view("/eos/out/event/cue/1/23/fire").size() + 28);
}

} // namespace
} // namespace osc_packet_view_test
} // namespace kestrin
