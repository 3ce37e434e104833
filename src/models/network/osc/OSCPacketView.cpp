#include "models/network/osc/OSCPacketView.h"

#include <algorithm>

#include <fmt/format.h>

#include <array>
#include <bit>
#include <cstring>

namespace kestrin {

namespace {

std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t(3); }

std::uint32_t readUInt32(const std::uint8_t* b) noexcept {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}

std::uint64_t readUInt64(const std::uint8_t* b) noexcept {
    return (std::uint64_t(readUInt32(b)) << 32) | readUInt32(b + 4);
}

// The length of a NUL-terminated text at `at` with its padding, or 0 when it
// does not end inside the bytes or its padding is not all NUL. Texts start on
// four-byte boundaries and every size is a multiple of four, so the bytes
// are read a word at a time.
[[gnu::always_inline]] inline std::size_t paddedTextLength(const std::uint8_t* at, const std::uint8_t* end,
                                                           std::size_t* textLength = nullptr) noexcept {
    for (const std::uint8_t* word = at; end - word >= 4; word += 4) {
        if (!detail::hasZeroByte(word)) continue;
        int first = 0;
        while (word[first] != 0) ++first;
        for (int i = first + 1; i < 4; ++i) {
            if (word[i] != 0) return 0;
        }
        if (textLength) *textLength = static_cast<std::size_t>(word - at) + static_cast<std::size_t>(first);
        return static_cast<std::size_t>(word - at) + 4;
    }
    return 0;
}

// What each type tag's argument is on the wire: a fixed size, a padded text,
// a sized blob, an array bracket, or no known type at all.
enum TagClass : std::uint8_t { unknownTag, fixed0, fixed4, fixed8, textTag, blobTag, openArray, closeArray };

constexpr std::array<std::uint8_t, 256> tagClasses = [] {
    std::array<std::uint8_t, 256> table{};
    for (const char tag : {'i', 'f', 'c', 'r', 'm'}) table[static_cast<unsigned char>(tag)] = fixed4;
    for (const char tag : {'h', 't', 'd'}) table[static_cast<unsigned char>(tag)] = fixed8;
    for (const char tag : {'T', 'F', 'N', 'I'}) table[static_cast<unsigned char>(tag)] = fixed0;
    table['s'] = textTag;
    table['S'] = textTag;
    table['b'] = blobTag;
    table['['] = openArray;
    table[']'] = closeArray;
    return table;
}();

TagClass tagClass(char tag) noexcept { return static_cast<TagClass>(tagClasses[static_cast<unsigned char>(tag)]); }

struct MessageLayout {
    std::string_view address;
    std::string_view tags; // without ','
    const std::uint8_t* arguments = nullptr;
};

// The address, type tags and arguments of a message, each checked against
// the bytes; none when anything runs past the end or a type is unknown.
[[gnu::always_inline]] inline std::optional<MessageLayout> messageLayout(const std::uint8_t* begin, std::size_t size) noexcept {
    const std::uint8_t* end = begin + size;
    std::size_t textLength = 0;
    const std::size_t addressLength = paddedTextLength(begin, end, &textLength);
    if (addressLength == 0) return std::nullopt;
    MessageLayout layout;
    layout.address = std::string_view(reinterpret_cast<const char*>(begin), textLength);
    const std::uint8_t* at = begin + addressLength;
    if (at == end) {
        layout.arguments = end;
        return layout; // no type tags: no arguments
    }
    if (*at != ',') return std::nullopt;
    const std::size_t tagsLength = paddedTextLength(at, end, &textLength);
    if (tagsLength == 0) return std::nullopt;
    layout.tags = std::string_view(reinterpret_cast<const char*>(at) + 1, textLength - 1);
    at += tagsLength;
    layout.arguments = at;
    long arrayLevel = 0;
    for (const char tag : layout.tags) {
        const auto remaining = static_cast<std::size_t>(end - at);
        std::size_t length = 0;
        switch (tagClass(tag)) {
        case fixed0: break;
        case fixed4: length = 4; break;
        case fixed8: length = 8; break;
        case textTag:
            length = paddedTextLength(at, end);
            if (length == 0) return std::nullopt;
            break;
        case blobTag: {
            if (remaining < 4) return std::nullopt;
            const std::uint32_t blobSize = readUInt32(at);
            // Signed on the wire in most readers: a size with the top bit set is refused.
            if (blobSize > 0x7FFFFFFCu) return std::nullopt;
            length = 4 + padded(blobSize);
            break;
        }
        case openArray: ++arrayLevel; break;
        case closeArray: --arrayLevel; break;
        case unknownTag: return std::nullopt;
        }
        if (length > remaining) return std::nullopt;
        at += length;
    }
    // An array left open is as malformed as a truncated argument.
    if (arrayLevel != 0) return std::nullopt;
    return layout;
}

bool check(const std::uint8_t* data, std::size_t size, int depth, OSCDecodeFailure* failure) noexcept {
    auto fail = [&](OSCParseError::Kind kind) {
        if (failure) *failure = OSCDecodeFailure{kind, size};
        return false;
    };
    if (size == 0 || size % 4 != 0 || size > maximumOSCPacketSize) return fail(OSCParseError::Kind::badSize);
    // Inside a bundle, an element that is neither message nor bundle breaks the bundle.
    if (data[0] != '/' && data[0] != '#') return fail(OSCParseError::Kind::malformedBundle);
    if (data[0] != '#') {
        return messageLayout(data, size) ? true : fail(OSCParseError::Kind::malformedMessage);
    }
    if (depth > maximumOSCBundleDepth) return fail(OSCParseError::Kind::nestedTooDeep);
    // The layout of the whole bundle first: a negative or oversized element
    // size must never steer a read.
    if (size < 16 || std::memcmp(data, "#bundle", 8) != 0) return fail(OSCParseError::Kind::malformedBundle);
    for (std::size_t at = 16; at < size;) {
        if (size - at < 4) return fail(OSCParseError::Kind::malformedBundle);
        const std::size_t element = readUInt32(data + at);
        if (element % 4 != 0 || element > size - at - 4) return fail(OSCParseError::Kind::malformedBundle);
        at += 4 + element;
    }
    for (std::size_t at = 16; at < size;) {
        const std::size_t element = readUInt32(data + at);
        if (!check(data + at + 4, element, depth + 1, failure)) return false;
        at += 4 + element;
    }
    return true;
}

const char* detailText(OSCParseError::Kind kind) noexcept {
    switch (kind) {
    case OSCParseError::Kind::malformedMessage:
        return "the address, type tags or an argument run past the end of the message, or a type is unknown";
    case OSCParseError::Kind::malformedBundle: return "bad bundle header or element size";
    case OSCParseError::Kind::nestedTooDeep: return "bundles nested deeper than";
    case OSCParseError::Kind::unrecognisedData: return "the data is neither an OSC message nor an OSC bundle";
    case OSCParseError::Kind::badSize: break;
    }
    return "";
}

} // namespace

std::string OSCDecodeFailure::detail() const {
    switch (kind) {
    case OSCParseError::Kind::badSize:
        return fmt::format("packet size {} is not a positive multiple of four up to {}", size, maximumOSCPacketSize);
    case OSCParseError::Kind::nestedTooDeep:
        return fmt::format("{} {}", detailText(kind), maximumOSCBundleDepth);
    default:
        return detailText(kind);
    }
}

std::optional<OSCPacketView> viewOSCPacket(std::span<const std::uint8_t> bytes, OSCDecodeFailure* failure) noexcept {
    return viewOSCPacket(bytes, failure, maximumOSCPacketSize);
}

std::optional<OSCPacketView> viewOSCPacket(std::span<const std::uint8_t> bytes, OSCDecodeFailure* failure,
                                           std::size_t maximumMessageSize) noexcept {
    const std::size_t size = bytes.size();
    // What starts as neither a message nor a bundle is no OSC at all, whatever its size.
    if (size > 0 && bytes[0] != '/' && bytes[0] != '#') {
        if (failure) *failure = OSCDecodeFailure{OSCParseError::Kind::unrecognisedData, size};
        return std::nullopt;
    }
    if (size > 0 && size % 4 == 0 && size <= std::max(maximumMessageSize, maximumOSCPacketSize) && bytes[0] != '#') {
        // The common case, a lone message: its layout is kept for the view.
        if (const auto layout = messageLayout(bytes.data(), size)) {
            return OSCPacketView(bytes, OSCMessageView(layout->address, layout->tags, layout->arguments));
        }
        if (failure) *failure = OSCDecodeFailure{OSCParseError::Kind::malformedMessage, size};
        return std::nullopt;
    }
    if (!check(bytes.data(), size, 1, failure)) return std::nullopt;
    return OSCPacketView(bytes);
}

// ---- Arguments ----

std::optional<std::int32_t> OSCArgumentView::asInt32() const noexcept {
    if (tag_ != 'i') return std::nullopt;
    return static_cast<std::int32_t>(readUInt32(bytes_.data()));
}

std::optional<float> OSCArgumentView::asFloat32() const noexcept {
    if (tag_ != 'f') return std::nullopt;
    return std::bit_cast<float>(readUInt32(bytes_.data()));
}

std::optional<std::string_view> OSCArgumentView::asString() const noexcept {
    if (tag_ != 's' && tag_ != 'S') return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
}

std::optional<std::int64_t> OSCArgumentView::asInt64() const noexcept {
    if (tag_ != 'h') return std::nullopt;
    return static_cast<std::int64_t>(readUInt64(bytes_.data()));
}

std::optional<double> OSCArgumentView::asFloat64() const noexcept {
    if (tag_ != 'd') return std::nullopt;
    return std::bit_cast<double>(readUInt64(bytes_.data()));
}

std::optional<bool> OSCArgumentView::asBoolean() const noexcept {
    if (tag_ == 'T') return true;
    if (tag_ == 'F') return false;
    return std::nullopt;
}

OSCArgument OSCArgumentView::toArgument() const {
    const auto* b = bytes_.data();
    switch (tag_) {
    case 'i': return OSCArgument(static_cast<std::int32_t>(readUInt32(b)));
    case 'f': return OSCArgument(std::bit_cast<float>(readUInt32(b)));
    // The character sits in the last byte of its four.
    case 'c': return OSCArgument(OSCArgument::Character{static_cast<char>(b[3])});
    case 'r': return OSCArgument(OSCArgument::RGBAColor{readUInt32(b)});
    case 'm': return OSCArgument(OSCArgument::MIDIMessage{readUInt32(b)});
    case 'h': return OSCArgument(static_cast<std::int64_t>(readUInt64(b)));
    case 't': return OSCArgument(OSCTimeTag::fromRaw(readUInt64(b)));
    case 'd': return OSCArgument(std::bit_cast<double>(readUInt64(b)));
    case 's': return OSCArgument(std::string(reinterpret_cast<const char*>(b), bytes_.size()));
    case 'S': return OSCArgument(OSCArgument::Symbol{std::string(reinterpret_cast<const char*>(b), bytes_.size())});
    case 'b': return OSCArgument(OSCArgument::Blob(bytes_.begin(), bytes_.end()));
    case 'T': return OSCArgument(true);
    case 'F': return OSCArgument(false);
    case 'N': return OSCArgument(OSCArgument::Nil{});
    case 'I': return OSCArgument(OSCArgument::Infinitum{});
    case '[': return OSCArgument(OSCArgument::ArrayBegin{});
    default: return OSCArgument(OSCArgument::ArrayEnd{}); // ']': the check let no other tag through
    }
}

OSCMessage OSCMessageView::toMessage() const {
    OSCMessage message{std::string(address_), {}};
    message.arguments.reserve(argumentCount());
    for (const auto argument : *this) message.arguments.push_back(argument.toArgument());
    return message;
}

// ---- Bundles and packets ----

OSCTimeTag OSCBundleView::timeTag() const noexcept { return OSCTimeTag::fromRaw(readUInt64(bytes_.data() + 8)); }

OSCPacketView OSCBundleView::Iterator::operator*() const noexcept {
    return OSCPacketView(std::span<const std::uint8_t>(at_ + 4, readUInt32(at_)));
}

OSCBundleView::Iterator& OSCBundleView::Iterator::operator++() noexcept {
    at_ += 4 + readUInt32(at_);
    return *this;
}

OSCBundle OSCBundleView::toBundle() const {
    OSCBundle bundle;
    bundle.timeTag = timeTag();
    std::size_t count = 0;
    for (auto it = begin(); it != end(); ++it) ++count;
    bundle.elements.reserve(count);
    for (const auto element : *this) bundle.elements.push_back(element.toPacket());
    return bundle;
}

OSCMessageView OSCPacketView::elementMessage() const noexcept {
    // Checked already: only the ends of the two texts are looked for.
    const auto* begin = bytes_.data();
    const auto* end = begin + bytes_.size();
    const std::string_view address(reinterpret_cast<const char*>(begin));
    const auto* at = begin + padded(address.size() + 1);
    if (at == end) return OSCMessageView(address, {}, end);
    const std::string_view tags(reinterpret_cast<const char*>(at) + 1);
    return OSCMessageView(address, tags, at + padded(tags.size() + 2));
}

OSCPacket OSCPacketView::toPacket() const {
    if (isBundle()) return bundle().toBundle();
    return message().toMessage();
}

} // namespace kestrin
