#pragma once

#include "foundation/StoredFile.h"
#include "foundation/StoredJson.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

// The JSON cue feeds (one document per UDP datagram, from any host on the
// network): the bytes are refused by size, nesting and width before anything
// is built from them, so a hostile datagram costs time linear in its size
// and bounded memory.
namespace CueFeedDatagram {

// A controller's state fits in a few kilobytes; the largest UDP payload is
// 65,507 bytes.
inline constexpr std::size_t maxBytes = 32 * 1024;
inline constexpr storedfile::Limits limits{maxBytes, 8, 512, 8192};

// Why a datagram was refused, as the flood-controlled log line names it.
enum class Refusal { oversized, tooDeep, notJSON, wrongShape };
const char* refusalText(Refusal refusal);

// A refused datagram; what() tells the detail of the first one logged.
class RefusedError : public StoredValueError {
public:
    RefusedError(Refusal refusal, const std::string& detail) : StoredValueError(detail), refusal_(refusal) {}
    Refusal refusal() const noexcept { return refusal_; }

private:
    Refusal refusal_;
};

// The parsed document: one datagram holds exactly one JSON text, so
// anything around it (a NUL, a second text) is notJSON. Throws RefusedError
// (oversized, tooDeep, notJSON).
stored::Json parse(std::span<const std::uint8_t> bytes);

// A value of a datagram being read, valid while read's callback runs: an
// element of simdjson's document, or of the checked reader's document when
// the datagram had to be read that way. The readers below take the same
// kinds and ranges and give the same error texts as stored::'s.
class Value {
public:
    explicit Value(const stored::Json& json) : json_(&json) {}

    bool isObject() const;

private:
    friend struct ValueAccess;
    Value() = default;
    const stored::Json* json_ = nullptr;
    // Otherwise simdjson's element, kept opaque so its header stays in one file.
    alignas(void*) std::array<std::byte, 2 * sizeof(void*)> element_{};
};

// Reads the datagram and hands its document to use. What simdjson reads
// within the limits, with no key given twice and no negative zero, is read
// from simdjson's document; anything else goes through parse and its
// checked reader, so each refusal and the handling of a key given twice stay
// those of parse. Throws what parse throws, and what use throws.
void read(std::span<const std::uint8_t> bytes, const std::function<void(const Value&)>& use);

// The member, or none when absent, null or the value is no object. A key
// given as a literal comes with its length, so none is counted per look-up.
std::optional<Value> find(const Value& object, std::string_view key);
bool toBool(const Value& value, const char* key);
std::int64_t toInteger(const Value& value, const char* key, std::int64_t minimum, std::int64_t maximum);
double toDouble(const Value& value, const char* key);
// Valid while the value is.
std::string_view toString(const Value& value, const char* key);
Value toObject(const Value& value, const char* key);
Value toArray(const Value& value, const char* key);
// An object's members in order, each name once; an array's elements.
std::vector<std::pair<std::string_view, Value>> members(const Value& object);
std::vector<Value> elements(const Value& array);
// The same handed one at a time to each(name, value) or each(value), with no
// list made: a datagram's reader runs thousands of times a second. An
// object's members or an array's elements are counted by size; a value of
// another kind has none.
using MemberVisitor = void (*)(void* each, std::string_view name, const Value& value);
using ElementVisitor = void (*)(void* each, const Value& value);
void visitMembers(const Value& object, MemberVisitor visit, void* each);
void visitElements(const Value& array, ElementVisitor visit, void* each);
std::size_t size(const Value& container);
template <class Each>
void forEachMember(const Value& object, Each&& each) {
    visitMembers(
        object, [](void* f, std::string_view name, const Value& value) { (*static_cast<Each*>(f))(name, value); },
        &each);
}
template <class Each>
void forEachElement(const Value& array, Each&& each) {
    visitElements(array, [](void* f, const Value& value) { (*static_cast<Each*>(f))(value); }, &each);
}

// The datagram as decode reads it from the document: the parse's refusals
// as they are, and decode's StoredValueError as wrongShape.
template <class Decode>
auto decodeWith(std::span<const std::uint8_t> bytes, Decode decode) {
    std::optional<decltype(decode(std::declval<const Value&>()))> decoded;
    try {
        read(bytes, [&](const Value& json) { decoded.emplace(decode(json)); });
    } catch (const RefusedError&) {
        throw;
    } catch (const StoredValueError& error) {
        throw RefusedError(Refusal::wrongShape, error.what());
    }
    return std::move(*decoded);
}

// A cue number as the JSON feeds show it: the shortest text that reads back
// to the same double, always with a fraction (12 is "12.0", 0.1 stays "0.1").
QString cueNumberText(double cue);

// A member of a feed's object that must be present and not null; throws
// StoredValueError naming the key otherwise.
Value required(const Value& object, std::string_view key);
// A required member that is a string. Given the text the member had in the
// last datagram, that one is handed back, shared, when the text is the same:
// a controller repeats most of its state in every datagram.
QString requiredText(const Value& object, std::string_view key, const QString* before = nullptr);

} // namespace CueFeedDatagram

} // namespace kestrin
