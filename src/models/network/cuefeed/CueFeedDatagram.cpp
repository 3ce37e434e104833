/*
 * Turns a datagram's bytes into a JSON document and hands out typed values, refusing with an
 * exception what breaks a limit or is not JSON. A Value wraps either a simdjson element or a
 * pointer to a nlohmann document, and the accessors branch on which one it is. read tries simdjson
 * first and lends the result to a callback when readsAlike accepts it; otherwise parse builds an
 * owned document. Values and string views refer to the document they came from and own nothing,
 * and simdjson's document lives in one parser per thread, so it lasts only until the next parse on
 * that thread.
 */
#include "models/network/cuefeed/CueFeedDatagram.h"

#include "foundation/BoundedJsonBuilder.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <fmt/format.h>
#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace kestrin::CueFeedDatagram {

const char* refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::oversized: return "oversized";
    case Refusal::tooDeep: return "nested too deeply or too wide";
    case Refusal::notJSON: return "not JSON";
    case Refusal::wrongShape: return "wrong shape";
    }
    // Reached only by a value outside the enumerators.
    return "wrong shape";
}

// Writes the shortest text that reads back as the same double, and gives a whole number a
// fraction: 5 becomes "5.0" and 2.5 stays "2.5". to_chars picks the exponent form when that is
// shorter, so 100000 comes out as "1e+05" and leaves here as "1.0e+05".
QString cueNumberText(double cue) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), cue);
    if (error != std::errc()) return QStringLiteral("0.0");
    std::string out(buffer.data(), end);
    if (out.find_first_of(".e") != std::string::npos) {
        // An exponent form gets its fraction before the exponent.
        const auto exponent = out.find('e');
        // Appending at the end would give "1e+30.0", so the fraction goes in before the "e":
        // "1.0e+30". A text such as "1.5e+30" has its point already and is left alone.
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
        // The largest size_t is how nlohmann's parser says that the element count is not known in
        // advance.
        builder.start_array(std::size_t(-1));
        for (const auto child : simdjson::dom::array(element))
            if (!replay(child, builder)) return false;
        builder.end_array();
        return true;
    case simdjson::dom::element_type::OBJECT:
        builder.start_object(std::size_t(-1));
        for (const auto [key, value] : simdjson::dom::object(element)) {
            // The key is a view into the parser's buffer, while nlohmann's events pass a mutable
            // std::string, so it needs a named copy.
            std::string name(key);
            builder.key(name);
            if (!replay(value, builder)) return false;
        }
        builder.end_object();
        return true;
    case simdjson::dom::element_type::INT64: {
        // nlohmann reads an integer without a sign as unsigned.
        const std::int64_t value = element.get_int64().value_unsafe();
        // 7 arrives as INT64 but must go out as unsigned, and -7 as signed, or the stored number
        // types would differ from those of the slow way.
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
        // -0.0 compares equal to 0, so only the sign bit tells them apart. The half-filled builder
        // is then thrown away by parseFast.
        if (value == 0 && std::signbit(value)) return false;
        // The float event also carries the number's source text, which a simdjson element does not
        // keep.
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

// The padded copy simdjson reads, and its parser: one each per thread.
struct FastReader {
    // Owns the document that elements point into; another parse overwrites it.
    simdjson::dom::parser parser;
    std::vector<char> padded;

    simdjson::error_code parse(std::string_view text, simdjson::dom::element& root) {
        // simdjson may read up to SIMDJSON_PADDING bytes past the end of the text, which the
        // datagram's own buffer does not promise. The vector keeps its capacity, so later
        // datagrams that fit need no allocation.
        padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
        std::memcpy(padded.data(), text.data(), text.size());
        // The length leaves the padding out, and false tells the parser that the padding is
        // already there, so it makes no second copy.
        return parser.parse(padded.data(), text.size(), false).get(root);
    }
};
FastReader& fastReader() {
    // One reader per thread needs no lock, but uses on one thread must not overlap: a second parse
    // invalidates every element of the first.
    thread_local FastReader reader;
    return reader;
}

// The fast way: simdjson, then the checked reader's builder. None when
// simdjson refuses the text or it must go the slow way; the checked reader
// then reads it, and refuses it exactly as it always did.
std::optional<stored::Json> parseFast(std::string_view text) {
    simdjson::dom::element root;
    if (fastReader().parse(text, root) != simdjson::SUCCESS) return std::nullopt;
    storedfile::BoundedBuilder builder(limits);
    if (!replay(root, builder)) return std::nullopt;
    // The builder received copies of all strings, so this result does not depend on the thread's
    // parser.
    return builder.take();
}

// Whether the document is one simdjson's reading can stand for the checked
// reader's: within every limit (depth as the builder counts its open
// containers, members, values), no key given twice and no negative zero.
// Linear in the document: a wide object's names go through a set.
bool readsAlike(simdjson::dom::element element, std::size_t open, std::size_t& values) {
    // The count runs over the whole document through the reference, and a container counts as well
    // as its contents: [1,2] makes three.
    if (++values > limits.maxValues) return false;
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        // open is the number of containers around this one, 0 at the root. With a limit of 2,
        // [[1]] passes (0, then 1) and [[[1]]] fails at the third, where open is 2.
        if (open >= limits.maxDepth) return false;
        for (const auto child : simdjson::dom::array(element))
            if (!readsAlike(child, open + 1, values)) return false;
        return true;
    case simdjson::dom::element_type::OBJECT: {
        if (open >= limits.maxDepth) return false;
        const simdjson::dom::object object(element);
        const std::size_t size = object.size();
        if (size > limits.maxMembers) return false;
        // Up to 16 names are compared pairwise, at most 120 comparisons and no allocation; from 17
        // on the set keeps the work linear.
        constexpr std::size_t searchedUpTo = 16;
        if (size > searchedUpTo) {
            std::unordered_set<std::string_view> names;
            names.reserve(size);
            for (const auto [key, value] : object)
                if (!names.insert(key).second || !readsAlike(value, open + 1, values)) return false;
            return true;
        }
        // Left unset: only the names already seen are read.
        const char* names[searchedUpTo];
        std::size_t lengths[searchedUpTo];
        std::size_t seen = 0;
        for (const auto [key, value] : object) {
            // For {"a":1,"a":2} the second name matches the first and the document is turned down:
            // simdjson's lookup would answer with the first of the two, whatever the builder makes
            // of a repeated key.
            for (std::size_t i = 0; i < seen; ++i)
                if (lengths[i] == key.size() && std::memcmp(names[i], key.data(), key.size()) == 0) return false;
            names[seen] = key.data();
            lengths[seen++] = key.size();
            if (!readsAlike(value, open + 1, values)) return false;
        }
        return true;
    }
    case simdjson::dom::element_type::DOUBLE: {
        const double value = element.get_double().value_unsafe();
        return !(value == 0 && std::signbit(value));
    }
    // Integers, strings, booleans and null need no check beyond the value count.
    default: return true;
    }
}

// Since it never returns, callers need no return after it, and the cases in toInteger that end in
// it cannot fall through.
[[noreturn]] void fail(std::string_view key, const char* what) {
    throw StoredValueError(fmt::format("The value of \"{}\" {}.", key, what));
}

} // namespace

// Copying an element by memcpy is defined only for a trivially copyable type.
static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);
// Stops the build when simdjson's element is no longer two pointers wide, instead of letting the
// copies below run with another length.
static_assert(sizeof(simdjson::dom::element) == sizeof(std::array<std::byte, 2 * sizeof(void*)>));

// Moves elements in and out of a Value as raw bytes. The bytes mean something only when json() is
// null, so each accessor tests json() before it asks for the element. Only the handle is copied,
// never the document.
struct ValueAccess {
    static Value of(simdjson::dom::element element) {
        Value value;
        std::memcpy(value.element_.data(), &element, sizeof element);
        return value;
    }
    static const stored::Json* json(const Value& value) { return value.json_; }
    static simdjson::dom::element element(const Value& value) {
        simdjson::dom::element element;
        std::memcpy(&element, value.element_.data(), sizeof element);
        return element;
    }
    static simdjson::dom::element_type type(const Value& value) { return element(value).type(); }
};

bool Value::isObject() const {
    return json_ ? json_->is_object() : ValueAccess::type(*this) == simdjson::dom::element_type::OBJECT;
}

// Calls use once, or throws RefusedError without calling it. The Value and whatever is derived
// from it are valid only inside use, which must copy what it keeps and must not read another
// datagram on this thread while it still needs this one.
void read(std::span<const std::uint8_t> bytes, const std::function<void(const Value&)>& use) {
    // Too long, holding a NUL, malformed or turned down by readsAlike: all fall through to parse,
    // which decides anew and words the refusal.
    if (bytes.size() <= maxBytes) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        simdjson::dom::element root;
        std::size_t values = 0;
        if (text.find('\0') == std::string_view::npos && fastReader().parse(text, root) == simdjson::SUCCESS &&
            readsAlike(root, 0, values)) {
            use(ValueAccess::of(root));
            return;
        }
    }
    // The named local keeps the document alive while use works on it.
    const auto json = parse(bytes);
    use(Value(json));
}

// A member that is null counts as absent, so {"a":null} and {} both give none for "a".
std::optional<Value> find(const Value& object, std::string_view key) {
    if (const auto* json = ValueAccess::json(object)) {
        // The view need not end in a NUL, hence the temporary string, which lives until the
        // statement ends.
        const auto* found = stored::find(*json, std::string(key).c_str(), /*nullIsAbsent=*/true);
        return found ? std::optional<Value>(Value(*found)) : std::nullopt;
    }
    simdjson::dom::object members;
    if (ValueAccess::element(object).get(members) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::element found;
    if (members.at_key(key).get(found) != simdjson::SUCCESS || found.is_null()) return std::nullopt;
    return ValueAccess::of(found);
}

bool toBool(const Value& value, const char* key) {
    if (const auto* json = ValueAccess::json(value)) return stored::toBool(*json, key);
    bool result = false;
    if (ValueAccess::element(value).get(result) != simdjson::SUCCESS) fail(key, "is not a boolean");
    return result;
}

// Both bounds are inclusive. A float with a whole value is taken as an integer: 5.0 gives 5, while
// 5.5 is refused.
std::int64_t toInteger(const Value& value, const char* key, std::int64_t minimum, std::int64_t maximum) {
    if (const auto* json = ValueAccess::json(value)) return stored::toInteger(*json, key, minimum, maximum);
    const auto element = ValueAccess::element(value);
    switch (element.type()) {
    case simdjson::dom::element_type::INT64: {
        const std::int64_t v = element.get_int64().value_unsafe();
        if (v < minimum || v > maximum) fail(key, "is out of range");
        return v;
    }
    case simdjson::dom::element_type::UINT64: fail(key, "is out of range"); // above the largest int64
    case simdjson::dom::element_type::DOUBLE: {
        // As stored::toInteger reads a float.
        const double d = element.get_double().value_unsafe();
        if (!std::isfinite(d) || std::trunc(d) != d) fail(key, "is not an integer");
        // Must come before the cast, which is undefined outside the range. The lower bound, -2^63,
        // fits an int64 and is allowed; 2^63 is one too many, hence >= on that side.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) fail(key, "is out of range");
        const auto v = static_cast<std::int64_t>(d);
        if (v < minimum || v > maximum) fail(key, "is out of range");
        return v;
    }
    default: fail(key, "is not an integer");
    }
}

double toDouble(const Value& value, const char* key) {
    if (const auto* json = ValueAccess::json(value)) return stored::toDouble(*json, key);
    double result = 0;
    // simdjson reads no number beyond a double's range, and converts integers as nlohmann does.
    if (ValueAccess::element(value).get(result) != simdjson::SUCCESS) fail(key, "is not a number");
    return result;
}

namespace {
// The key, by pointer or with its length, is only read when the value is refused.
template <class Key>
std::string_view stringOf(const Value& value, Key key) {
    if (const auto* json = ValueAccess::json(value)) {
        if (!json->is_string()) fail(key, "is not a string");
        // A reference to the stored string, as a returned copy would leave the view dangling.
        return json->get_ref<const std::string&>();
    }
    std::string_view result;
    if (ValueAccess::element(value).get(result) != simdjson::SUCCESS) fail(key, "is not a string");
    return result;
}
} // namespace

// The view points into the document, so copy it to keep it longer.
std::string_view toString(const Value& value, const char* key) { return stringOf(value, key); }

Value toObject(const Value& value, const char* key) {
    if (!value.isObject()) fail(key, "is not an object");
    return value;
}

Value toArray(const Value& value, const char* key) {
    if (const auto* json = ValueAccess::json(value)) {
        // Called for its check alone; the result is not used.
        stored::toArray(*json, key);
    } else if (ValueAccess::type(value) != simdjson::dom::element_type::ARRAY) {
        fail(key, "is not an array");
    }
    return value;
}

// each is the caller's context, passed to visit untouched. A value that is not an object has no
// visits and raises no error.
void visitMembers(const Value& object, MemberVisitor visit, void* each) {
    if (const auto* json = ValueAccess::json(object)) {
        if (!json->is_object()) return;
        for (const auto& [name, member] : json->items()) visit(each, name, Value(member));
        return;
    }
    simdjson::dom::object table;
    if (ValueAccess::element(object).get(table) != simdjson::SUCCESS) return;
    for (const auto [name, member] : table) visit(each, name, ValueAccess::of(member));
}

void visitElements(const Value& array, ElementVisitor visit, void* each) {
    if (const auto* json = ValueAccess::json(array)) {
        if (!json->is_array()) return;
        for (const auto& element : *json) visit(each, Value(element));
        return;
    }
    simdjson::dom::array list;
    if (ValueAccess::element(array).get(list) != simdjson::SUCCESS) return;
    for (const auto element : list) visit(each, ValueAccess::of(element));
}

std::size_t size(const Value& container) {
    // nlohmann gives size 1 for a string or number, so anything but a container is answered with 0
    // here.
    if (const auto* json = ValueAccess::json(container))
        return json->is_object() || json->is_array() ? json->size() : 0;
    const auto element = ValueAccess::element(container);
    simdjson::dom::object table;
    if (element.get(table) == simdjson::SUCCESS) return table.size();
    simdjson::dom::array list;
    if (element.get(list) == simdjson::SUCCESS) return list.size();
    return 0;
}

// The names and values are handles into the document, which must outlive the returned vector.
std::vector<std::pair<std::string_view, Value>> members(const Value& object) {
    std::vector<std::pair<std::string_view, Value>> result;
    result.reserve(size(object));
    forEachMember(object, [&](std::string_view name, const Value& value) { result.emplace_back(name, value); });
    return result;
}

std::vector<Value> elements(const Value& array) {
    std::vector<Value> result;
    result.reserve(size(array));
    forEachElement(array, [&](const Value& value) { result.push_back(value); });
    return result;
}

// The result owns its data, unlike what read lends out. Size is checked first, then NUL bytes, and
// only then is the text parsed.
stored::Json parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxBytes)
        throw RefusedError(Refusal::oversized, fmt::format("{} bytes, at most {} are read", bytes.size(), maxBytes));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The parser takes a NUL for the end of its input, so a JSON text with a
    // NUL and anything after it would pass; a NUL belongs to no JSON text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        throw RefusedError(Refusal::notJSON, fmt::format("The data is not valid JSON: a NUL byte at offset {}", nul));
    try {
        // Without the move, returning from inside the optional would copy the whole document.
        if (auto fast = parseFast(text)) return std::move(*fast);
        return storedfile::parseJson(text, limits);
    } catch (const StoredFileUnreadable& error) {
        // The bounded parser refuses depth, width and value count while it reads.
        const std::string_view what = error.what();
        // The kind is told from the start of the message alone, and any other wording counts as
        // tooDeep, so a change to the reader's text changes the kind reported.
        const bool notJSON = what.starts_with("The data is not valid JSON");
        throw RefusedError(notJSON ? Refusal::notJSON : Refusal::tooDeep, error.what());
    }
}

// Throws for a null member too, since find reports it as absent.
Value required(const Value& object, std::string_view key) {
    auto value = find(object, key);
    if (!value) throw StoredValueError("The key \"" + std::string(key) + "\" is missing.");
    return *value;
}

QString requiredText(const Value& object, std::string_view key, const QString* before) {
    // The Value from required is a temporary, but the view points into the document and outlives
    // it.
    const auto text = stringOf(required(object, key), key);
    const QUtf8StringView utf8(text.data(), qsizetype(text.size()));
    // Compares UTF-8 with UTF-16 without converting. When the text is unchanged, the returned
    // QString shares the old one's data and nothing is allocated.
    if (before && QAnyStringView::equal(*before, utf8)) return *before;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace kestrin::CueFeedDatagram
