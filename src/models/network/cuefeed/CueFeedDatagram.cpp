#include "models/network/cuefeed/CueFeedDatagram.h"

#include "foundation/BoundedJsonBuilder.h"

#include <fmt/format.h>
#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace kestrin::CueFeedDatagram {

const char* refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::oversized: return "oversized";
    case Refusal::tooDeep: return "nested too deeply or too wide";
    case Refusal::notJSON: return "not JSON";
    case Refusal::wrongShape: return "wrong shape";
    }
    return "wrong shape";
}

QString cueNumberText(double cue) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), cue);
    if (error != std::errc()) return QStringLiteral("0.0");
    std::string out(buffer.data(), end);
    if (out.find_first_of(".e") != std::string::npos) {
        // An exponent form gets its fraction before the exponent.
        const auto exponent = out.find('e');
        if (exponent != std::string::npos && out.find('.') == std::string::npos) out.insert(exponent, ".0");
    } else {
        out += ".0";
    }
    return QString::fromStdString(out);
}

namespace {

// What simdjson read, handed to the checked reader's builder as the events
// nlohmann's parser would send, in the same order: so the limits, the
// refusals they give and the handling of a key given twice stay those of
// the checked reader. False when the document holds what the two parsers
// could read differently (a negative zero), which then goes the slow way.
bool replay(simdjson::dom::element element, storedfile::BoundedBuilder& builder) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        builder.start_array(std::size_t(-1));
        for (const auto child : simdjson::dom::array(element))
            if (!replay(child, builder)) return false;
        builder.end_array();
        return true;
    case simdjson::dom::element_type::OBJECT:
        builder.start_object(std::size_t(-1));
        for (const auto [key, value] : simdjson::dom::object(element)) {
            std::string name(key);
            builder.key(name);
            if (!replay(value, builder)) return false;
        }
        builder.end_object();
        return true;
    case simdjson::dom::element_type::INT64: {
        // nlohmann reads an integer without a sign as unsigned.
        const std::int64_t value = element.get_int64().value_unsafe();
        if (value >= 0)
            builder.number_unsigned(static_cast<stored::Json::number_unsigned_t>(value));
        else
            builder.number_integer(value);
        return true;
    }
    case simdjson::dom::element_type::UINT64:
        builder.number_unsigned(element.get_uint64().value_unsafe());
        return true;
    case simdjson::dom::element_type::DOUBLE: {
        const double value = element.get_double().value_unsafe();
        if (value == 0 && std::signbit(value)) return false;
        static const std::string noText;
        builder.number_float(value, noText);
        return true;
    }
    case simdjson::dom::element_type::STRING: {
        std::string text(element.get_string().value_unsafe());
        builder.string(text);
        return true;
    }
    case simdjson::dom::element_type::BOOL: builder.boolean(element.get_bool().value_unsafe()); return true;
    case simdjson::dom::element_type::NULL_VALUE: builder.null(); return true;
    }
    return false;
}

// The fast way: simdjson, then the checked reader's builder. None when
// simdjson refuses the text or it must go the slow way; the checked reader
// then reads it, and refuses it exactly as it always did.
std::optional<stored::Json> parseFast(std::string_view text) {
    thread_local simdjson::dom::parser parser;
    thread_local std::vector<char> padded;
    padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(padded.data(), text.data(), text.size());
    simdjson::dom::element root;
    if (parser.parse(padded.data(), text.size(), false).get(root) != simdjson::SUCCESS) return std::nullopt;
    storedfile::BoundedBuilder builder(limits);
    if (!replay(root, builder)) return std::nullopt;
    return builder.take();
}

} // namespace

stored::Json parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxBytes)
        throw RefusedError(Refusal::oversized, fmt::format("{} bytes, at most {} are read", bytes.size(), maxBytes));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The parser takes a NUL for the end of its input, so a JSON text with a
    // NUL and anything after it would pass; a NUL belongs to no JSON text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        throw RefusedError(Refusal::notJSON, fmt::format("The data is not valid JSON: a NUL byte at offset {}", nul));
    try {
        if (auto fast = parseFast(text)) return std::move(*fast);
        return storedfile::parseJson(text, limits);
    } catch (const StoredFileUnreadable& error) {
        // The bounded parser refuses depth, width and value count while it reads.
        const std::string_view what = error.what();
        const bool notJSON = what.starts_with("The data is not valid JSON");
        throw RefusedError(notJSON ? Refusal::notJSON : Refusal::tooDeep, error.what());
    }
}

const stored::Json& required(const stored::Json& object, const char* key) {
    const auto* value = stored::find(object, key, /*nullIsAbsent=*/true);
    if (!value) throw StoredValueError("The key \"" + std::string(key) + "\" is missing.");
    return *value;
}

QString requiredText(const stored::Json& object, const char* key) {
    return QString::fromStdString(stored::toString(required(object, key), key));
}

} // namespace kestrin::CueFeedDatagram
