#pragma once

#include "models/network/osc/OSCTimeTag.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// One OSC argument as a typed value, from the decoder to the encoder: one
// alternative per OSC type tag, so an argument cannot disagree with its tag.
// A plain value: it owns its text and bytes and is read on any thread.
class OSCArgument {
public:
    // The payload-free types and the ones that share a C++ type with another tag.
    struct Nil {
        friend bool operator==(Nil, Nil) = default;
    };
    struct Infinitum {
        friend bool operator==(Infinitum, Infinitum) = default;
    };
    struct ArrayBegin {
        friend bool operator==(ArrayBegin, ArrayBegin) = default;
    };
    struct ArrayEnd {
        friend bool operator==(ArrayEnd, ArrayEnd) = default;
    };
    struct Symbol {
        std::string text;
        friend bool operator==(const Symbol&, const Symbol&) = default;
    };
    struct Character {
        char value = 0;
        friend bool operator==(Character, Character) = default;
    };
    struct RGBAColor {
        std::uint32_t value = 0;
        friend bool operator==(RGBAColor, RGBAColor) = default;
    };
    struct MIDIMessage {
        std::uint32_t value = 0;
        friend bool operator==(MIDIMessage, MIDIMessage) = default;
    };
    using Blob = std::vector<std::uint8_t>;

    // bool stands for both 'T' and 'F'.
    using Value = std::variant<std::int32_t, float, std::string, Blob, std::int64_t, double, bool, Nil, OSCTimeTag,
                               Symbol, Character, RGBAColor, MIDIMessage, Infinitum, ArrayBegin, ArrayEnd>;

    // A text ends at its first NUL, as a peer would read it off the wire.
    explicit OSCArgument(Value value);

    const Value& value() const noexcept { return value_; }
    // The OSC type tag: 'i', 'f', 's', 'b', 'h', 'd', 'T', 'F', 'N', 't', 'S', 'c', 'r', 'm', 'I', '[' or ']'.
    char typeTag() const noexcept;
    // The size of the wire form (strings and blobs padded to four bytes).
    std::size_t encodedSize() const noexcept;

    // Same type tag and same wire form: an integer 1 and a float 1.0 differ,
    // and floating-point values compare by their bits (a NaN equals itself).
    friend bool operator==(const OSCArgument& lhs, const OSCArgument& rhs);

private:
    Value value_;
};

// Typed arguments: makers and readers. A reader gives nothing when the type
// tag differs.
namespace OSCArguments {
OSCArgument int32(std::int32_t value);
OSCArgument float32(float value);
OSCArgument string(std::string_view text);
OSCArgument blob(std::span<const std::uint8_t> data);
OSCArgument int64(std::int64_t value);
OSCArgument float64(double value);
OSCArgument boolean(bool value);
OSCArgument nil();
OSCArgument timeTag(OSCTimeTag value);

std::optional<std::int32_t> asInt32(const OSCArgument& argument);
std::optional<float> asFloat32(const OSCArgument& argument);
std::optional<std::string> asString(const OSCArgument& argument); // 's' and 'S'
std::optional<std::vector<std::uint8_t>> asBlob(const OSCArgument& argument);
std::optional<std::int64_t> asInt64(const OSCArgument& argument);
std::optional<double> asFloat64(const OSCArgument& argument);
std::optional<bool> asBoolean(const OSCArgument& argument);
} // namespace OSCArguments

} // namespace kestrin
