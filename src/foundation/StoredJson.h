#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrin {

// A stored value that cannot be read: missing, of the wrong kind or out of range.
// The message names the key, so the log says what was wrong.
class StoredValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be written (a number JSON cannot hold).
class StoredValueEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one place where stored JSON is read. nlohmann converts silently (true
// to 1, 3.5 to 3, wraps large values); these refuse instead.
namespace stored {
using Json = nlohmann::ordered_json;

// The member, or nullptr when absent. With nullIsAbsent a JSON null counts as absent.
const Json* find(const Json& object, const char* key, bool nullIsAbsent = false);
// The member; throws when absent.
const Json& require(const Json& object, const char* key);

bool toBool(const Json& value, const char* key);
// An integer within [minimum, maximum]; a fractional number, a bool or a
// value out of range is refused.
std::int64_t toInteger(const Json& value, const char* key, std::int64_t minimum, std::int64_t maximum);
int toInt(const Json& value, const char* key);
// Any unsigned 64-bit integer: a negative, fractional or larger value, or a
// bool, is refused.
std::uint64_t toUnsigned(const Json& value, const char* key);
// A finite number (integers accepted).
double toDouble(const Json& value, const char* key);
// A finite number that fits a 32-bit float.
float toFloat(const Json& value, const char* key);
std::string toString(const Json& value, const char* key);
const Json& toObject(const Json& value, const char* key);
const Json& toArray(const Json& value, const char* key);

// Checked writes: a NaN or infinite value is refused instead of becoming null.
Json number(double value, const char* key);
// A 32-bit float as its shortest decimal form (0.016666668, not 0.01666666753590107).
Json number(float value, const char* key);
} // namespace stored

} // namespace kestrin
