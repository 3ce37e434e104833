#pragma once

#include "models/network/osc/OSCPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrin {

namespace detail {
// Whether any of the four bytes at `at` is NUL.
inline bool hasZeroByte(const std::uint8_t* at) noexcept {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
}
// A checked text's length: it ends in the first word holding a NUL.
inline std::size_t checkedTextLength(const std::uint8_t* at) noexcept {
    const std::uint8_t* word = at;
    while (!hasZeroByte(word)) word += 4;
    std::size_t length = static_cast<std::size_t>(word - at);
    while (at[length] != 0) ++length;
    return length;
}
inline std::uint32_t readUInt32(const std::uint8_t* b) noexcept {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}
} // namespace detail

// Views over one received packet: the address, type tags and arguments point
// into the datagram or frame, which must outlive them. Nothing here allocates;
// toMessage / toPacket make the owning copy where a message outlives its bytes.
// Every view comes from viewOSCPacket, which has checked the whole packet, so
// the readers below never look outside it.

class OSCArgumentView {
public:
    OSCArgumentView(char tag, std::span<const std::uint8_t> bytes) noexcept : tag_(tag), bytes_(bytes) {}

    char typeTag() const noexcept { return tag_; }
    // The wire form of the value: 4 or 8 bytes, a text without its NUL, a
    // blob's data without its size; empty for the payload-free tags.
    std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }

    std::optional<std::int32_t> asInt32() const noexcept;
    std::optional<float> asFloat32() const noexcept;
    std::optional<std::string_view> asString() const noexcept; // 's' and 'S'
    std::optional<std::int64_t> asInt64() const noexcept;
    std::optional<double> asFloat64() const noexcept;
    std::optional<bool> asBoolean() const noexcept;

    OSCArgument toArgument() const;

private:
    char tag_;
    std::span<const std::uint8_t> bytes_;
};

class OSCMessageView {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = OSCArgumentView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = OSCArgumentView;

        Iterator() noexcept = default;
        // The type tags end at their NUL, which the check found in the packet.
        Iterator(const char* tag, const std::uint8_t* at) noexcept : tag_(tag), at_(at) { measure(); }
        OSCArgumentView operator*() const noexcept { return OSCArgumentView(*tag_, {payload_, size_}); }
        Iterator& operator++() noexcept {
            at_ += step_;
            ++tag_;
            measure();
            return *this;
        }
        Iterator operator++(int) noexcept {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return tag_ == other.tag_; }

    private:
        // The current argument's payload and the step to the next one.
        void measure() noexcept {
            payload_ = at_;
            size_ = 0;
            step_ = 0;
            // A message without type tags has no tag text at all.
            if (!at_ || !tag_ || *tag_ == 0) return;
            switch (*tag_) {
            case 's': case 'S':
                size_ = detail::checkedTextLength(at_);
                step_ = (size_ + 4) & ~std::size_t(3);
                break;
            case 'b':
                payload_ = at_ + 4;
                size_ = detail::readUInt32(at_);
                step_ = 4 + ((size_ + 3) & ~std::size_t(3));
                break;
            case 'i': case 'f': case 'c': case 'r': case 'm':
                size_ = step_ = 4;
                break;
            case 'h': case 't': case 'd':
                size_ = step_ = 8;
                break;
            default:
                break;
            }
        }

        const char* tag_ = nullptr;
        const std::uint8_t* at_ = nullptr;
        const std::uint8_t* payload_ = nullptr;
        std::size_t size_ = 0; // of the payload
        std::size_t step_ = 0; // to the next argument
    };

    OSCMessageView(std::string_view address, std::string_view typeTags, const std::uint8_t* arguments) noexcept
        : address_(address), typeTags_(typeTags), arguments_(arguments) {}

    std::string_view addressPattern() const noexcept { return address_; }
    // Without the leading ','.
    std::string_view typeTags() const noexcept { return typeTags_; }
    std::size_t argumentCount() const noexcept { return typeTags_.size(); }
    Iterator begin() const noexcept { return {typeTags_.data(), arguments_}; }
    Iterator end() const noexcept { return {typeTags_.data() + typeTags_.size(), nullptr}; }

    OSCMessage toMessage() const;

private:
    std::string_view address_;
    std::string_view typeTags_;
    const std::uint8_t* arguments_;
};

class OSCPacketView;

class OSCBundleView {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = OSCPacketView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = OSCPacketView;

        Iterator() noexcept = default;
        explicit Iterator(const std::uint8_t* at) noexcept : at_(at) {}
        OSCPacketView operator*() const noexcept;
        Iterator& operator++() noexcept;
        Iterator operator++(int) noexcept {
            auto before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return at_ == other.at_; }

    private:
        const std::uint8_t* at_ = nullptr;
    };

    explicit OSCBundleView(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}

    OSCTimeTag timeTag() const noexcept;
    Iterator begin() const noexcept { return Iterator(bytes_.data() + 16); }
    Iterator end() const noexcept { return Iterator(bytes_.data() + bytes_.size()); }

    OSCBundle toBundle() const;

private:
    std::span<const std::uint8_t> bytes_;
};

class OSCPacketView {
public:
    bool isBundle() const noexcept { return !bytes_.empty() && bytes_[0] == '#'; }
    // Only for a packet that is a message, or a bundle, respectively.
    OSCMessageView message() const noexcept { return message_ ? *message_ : elementMessage(); }
    OSCBundleView bundle() const noexcept { return OSCBundleView(bytes_); }
    std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }

    OSCPacket toPacket() const;

private:
    explicit OSCPacketView(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
    OSCMessageView elementMessage() const noexcept;
    OSCPacketView(std::span<const std::uint8_t> bytes, const OSCMessageView& message) noexcept
        : bytes_(bytes), message_(message) {}
    friend std::optional<OSCPacketView> viewOSCPacket(std::span<const std::uint8_t>, struct OSCDecodeFailure*) noexcept;
    friend std::optional<OSCPacketView> viewOSCPacket(std::span<const std::uint8_t>, struct OSCDecodeFailure*,
                                                      std::size_t) noexcept;
    friend class OSCBundleView;

    std::span<const std::uint8_t> bytes_;
    // A top-level message keeps the layout its check found.
    std::optional<OSCMessageView> message_;
};

// Why viewOSCPacket refused a packet.
struct OSCDecodeFailure {
    OSCParseError::Kind kind = OSCParseError::Kind::malformedMessage;
    std::size_t size = 0; // of the refused packet or element

    // The English reason, for log lines.
    std::string detail() const;
    OSCParseError error() const { return OSCParseError(kind, detail()); }
};

// Checks the whole packet (sizes, texts and their padding, every argument
// against the bytes, known type tags, balanced arrays, bundle element sizes,
// nesting up to maximumOSCBundleDepth) without throwing or allocating. None,
// with the reason in failure when given, for anything malformed.
std::optional<OSCPacketView> viewOSCPacket(std::span<const std::uint8_t> bytes,
                                           OSCDecodeFailure* failure = nullptr) noexcept;
// The same, for a peer whose lone messages may be larger than
// maximumOSCPacketSize (up to maximumMessageSize); bundles keep that limit.
std::optional<OSCPacketView> viewOSCPacket(std::span<const std::uint8_t> bytes, OSCDecodeFailure* failure,
                                           std::size_t maximumMessageSize) noexcept;

} // namespace kestrin
