#include "models/network/osc/OSCPacketView.h"

#include <fmt/format.h>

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
// does not end inside the bytes or its padding is not all NUL.
std::size_t paddedTextLength(const std::uint8_t* at, const std::uint8_t* end) noexcept {
    if (at >= end) return 0;
    const void* nul = std::memchr(at, 0, static_cast<std::size_t>(end - at));
    if (!nul) return 0;
    const auto textLength = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - at);
    const std::size_t length = padded(textLength + 1);
    if (length > static_cast<std::size_t>(end - at)) return 0;
    for (std::size_t i = textLength + 1; i < length; ++i) {
        if (at[i] != 0) return 0;
    }
    return length;
}

// Bytes an argument of this tag takes at `at` (checked beforehand, so the
// texts end inside the packet), its payload excluded for blobs.
std::size_t fixedSize(char tag) noexcept {
    switch (tag) {
    case 'i': case 'f': case 'c': case 'r': case 'm': return 4;
    case 'h': case 't': case 'd': return 8;
    default: return 0;
    }
}

bool isKnownTag(char tag) noexcept {
    switch (tag) {
    case 'i': case 'f': case 'c': case 'r': case 'm': case 'h': case 't': case 'd':
    case 's': case 'S': case 'b': case 'T': case 'F': case 'N': case 'I': case '[': case ']':
        return true;
    default:
        return false;
    }
}

struct MessageLayout {
    std::string_view address;
    std::string_view tags; // without ','
    const std::uint8_t* arguments = nullptr;
};

// The address, type tags and arguments of a message, each checked against
// the bytes; none when anything runs past the end or a type is unknown.
std::optional<MessageLayout> messageLayout(const std::uint8_t* begin, std::size_t size) noexcept {
    const std::uint8_t* end = begin + size;
    const std::size_t addressLength = paddedTextLength(begin, end);
    if (addressLength == 0) return std::nullopt;
    MessageLayout layout;
    layout.address = std::string_view(reinterpret_cast<const char*>(begin));
    const std::uint8_t* at = begin + addressLength;
    if (at == end) {
        layout.arguments = end;
        return layout; // no type tags: no arguments
    }
    if (*at != ',') return std::nullopt;
    const std::size_t tagsLength = paddedTextLength(at, end);
    if (tagsLength == 0) return std::nullopt;
    layout.tags = std::string_view(reinterpret_cast<const char*>(at) + 1);
    at += tagsLength;
    layout.arguments = at;
    long arrayLevel = 0;
    for (const char tag : layout.tags) {
        const auto remaining = static_cast<std::size_t>(end - at);
        std::size_t length = fixedSize(tag);
        switch (tag) {
        case 's': case 'S':
            length = paddedTextLength(at, end);
            if (length == 0) return std::nullopt;
            break;
        case 'b': {
            if (remaining < 4) return std::nullopt;
            const std::uint32_t blobSize = readUInt32(at);
            // Signed on the wire in most readers: a size with the top bit set is refused.
            if (blobSize > 0x7FFFFFFCu) return std::nullopt;
            length = 4 + padded(blobSize);
            break;
        }
        case '[': ++arrayLevel; break;
        case ']': --arrayLevel; break;
        default:
            if (!isKnownTag(tag)) return std::nullopt;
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
    if (!check(bytes.data(), bytes.size(), 1, failure)) return std::nullopt;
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

OSCArgumentView OSCMessageView::Iterator::operator*() const noexcept {
    const char tag = *tag_;
    switch (tag) {
    case 's': case 'S':
        return OSCArgumentView(tag, {at_, std::strlen(reinterpret_cast<const char*>(at_))});
    case 'b':
        return OSCArgumentView(tag, {at_ + 4, readUInt32(at_)});
    default:
        return OSCArgumentView(tag, {at_, fixedSize(tag)});
    }
}

OSCMessageView::Iterator& OSCMessageView::Iterator::operator++() noexcept {
    switch (*tag_) {
    case 's': case 'S': at_ += padded(std::strlen(reinterpret_cast<const char*>(at_)) + 1); break;
    case 'b': at_ += 4 + padded(readUInt32(at_)); break;
    default: at_ += fixedSize(*tag_);
    }
    ++tag_;
    return *this;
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

OSCMessageView OSCPacketView::message() const noexcept {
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
