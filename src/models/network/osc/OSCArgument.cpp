#include "models/network/osc/OSCArgument.h"

#include <cstring>
#include <type_traits>

namespace kestrin {

namespace {

std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t(3); }

template <class T>
struct TypeTag;
template <> struct TypeTag<std::int32_t> { static constexpr char tag = 'i'; };
template <> struct TypeTag<float> { static constexpr char tag = 'f'; };
template <> struct TypeTag<std::string> { static constexpr char tag = 's'; };
template <> struct TypeTag<OSCArgument::Blob> { static constexpr char tag = 'b'; };
template <> struct TypeTag<std::int64_t> { static constexpr char tag = 'h'; };
template <> struct TypeTag<double> { static constexpr char tag = 'd'; };
template <> struct TypeTag<OSCArgument::Nil> { static constexpr char tag = 'N'; };
template <> struct TypeTag<OSCTimeTag> { static constexpr char tag = 't'; };
template <> struct TypeTag<OSCArgument::Symbol> { static constexpr char tag = 'S'; };
template <> struct TypeTag<OSCArgument::Character> { static constexpr char tag = 'c'; };
template <> struct TypeTag<OSCArgument::RGBAColor> { static constexpr char tag = 'r'; };
template <> struct TypeTag<OSCArgument::MIDIMessage> { static constexpr char tag = 'm'; };
template <> struct TypeTag<OSCArgument::Infinitum> { static constexpr char tag = 'I'; };
template <> struct TypeTag<OSCArgument::ArrayBegin> { static constexpr char tag = '['; };
template <> struct TypeTag<OSCArgument::ArrayEnd> { static constexpr char tag = ']'; };

std::string untilNul(std::string text) {
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

template <class T>
bool sameBits(T lhs, T rhs) {
    return std::memcmp(&lhs, &rhs, sizeof(T)) == 0;
}

template <class T>
std::optional<T> get(const OSCArgument& argument) {
    if (const auto* value = std::get_if<T>(&argument.value())) return *value;
    return std::nullopt;
}

} // namespace

OSCArgument::OSCArgument(Value value) : value_(std::move(value)) {
    if (auto* text = std::get_if<std::string>(&value_)) {
        *text = untilNul(std::move(*text));
    } else if (auto* symbol = std::get_if<Symbol>(&value_)) {
        symbol->text = untilNul(std::move(symbol->text));
    }
}

char OSCArgument::typeTag() const noexcept {
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                return value ? 'T' : 'F';
            } else {
                return TypeTag<T>::tag;
            }
        },
        value_);
}

std::size_t OSCArgument::encodedSize() const noexcept {
    return std::visit(
        [](const auto& value) -> std::size_t {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return padded(value.size() + 1);
            } else if constexpr (std::is_same_v<T, Symbol>) {
                return padded(value.text.size() + 1);
            } else if constexpr (std::is_same_v<T, Blob>) {
                return 4 + padded(value.size());
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> ||
                                 std::is_same_v<T, OSCTimeTag>) {
                return 8;
            } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> ||
                                 std::is_same_v<T, Character> || std::is_same_v<T, RGBAColor> ||
                                 std::is_same_v<T, MIDIMessage>) {
                return 4;
            } else {
                return 0; // true, false, nil, infinitum and array brackets
            }
        },
        value_);
}

bool operator==(const OSCArgument& lhs, const OSCArgument& rhs) {
    if (lhs.value_.index() != rhs.value_.index()) return false;
    return std::visit(
        [&](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            const auto& right = std::get<T>(rhs.value_);
            if constexpr (std::is_floating_point_v<T>) {
                return sameBits(left, right);
            } else {
                return left == right;
            }
        },
        lhs.value_);
}

namespace OSCArguments {

OSCArgument int32(std::int32_t value) { return OSCArgument(value); }
OSCArgument float32(float value) { return OSCArgument(value); }
OSCArgument string(std::string_view text) { return OSCArgument(std::string(text)); }
OSCArgument blob(std::span<const std::uint8_t> data) { return OSCArgument(OSCArgument::Blob(data.begin(), data.end())); }
OSCArgument int64(std::int64_t value) { return OSCArgument(value); }
OSCArgument float64(double value) { return OSCArgument(value); }
OSCArgument boolean(bool value) { return OSCArgument(value); }
OSCArgument nil() { return OSCArgument(OSCArgument::Nil{}); }
OSCArgument timeTag(OSCTimeTag value) { return OSCArgument(value); }

std::optional<std::int32_t> asInt32(const OSCArgument& argument) { return get<std::int32_t>(argument); }
std::optional<float> asFloat32(const OSCArgument& argument) { return get<float>(argument); }

std::optional<std::string> asString(const OSCArgument& argument) {
    if (auto text = get<std::string>(argument)) return text;
    if (const auto* symbol = std::get_if<OSCArgument::Symbol>(&argument.value())) return symbol->text;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> asBlob(const OSCArgument& argument) {
    return get<OSCArgument::Blob>(argument);
}
std::optional<std::int64_t> asInt64(const OSCArgument& argument) { return get<std::int64_t>(argument); }
std::optional<double> asFloat64(const OSCArgument& argument) { return get<double>(argument); }
std::optional<bool> asBoolean(const OSCArgument& argument) { return get<bool>(argument); }

} // namespace OSCArguments

} // namespace kestrin
