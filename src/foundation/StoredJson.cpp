#include "foundation/StoredJson.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace kestrin::stored {

namespace {
[[noreturn]] void fail(const char* key, const char* what) {
    throw StoredValueError(fmt::format("The value of \"{}\" {}.", key, what));
}
} // namespace

const Json* find(const Json& object, const char* key, bool nullIsAbsent) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    if (found == object.end() || (nullIsAbsent && found->is_null())) {
        return nullptr;
    }
    return &*found;
}

const Json& require(const Json& object, const char* key) {
    if (!object.is_object()) {
        throw StoredValueError(fmt::format("Expected an object holding \"{}\".", key));
    }
    const auto found = object.find(key);
    if (found == object.end()) {
        throw StoredValueError(fmt::format("The key \"{}\" is missing.", key));
    }
    return *found;
}

bool toBool(const Json& value, const char* key) {
    if (!value.is_boolean()) {
        fail(key, "is not a boolean");
    }
    return value.get<bool>();
}

std::int64_t toInteger(const Json& value, const char* key, std::int64_t minimum, std::int64_t maximum) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
            static_cast<std::int64_t>(v) > maximum || static_cast<std::int64_t>(v) < minimum) {
            fail(key, "is out of range");
        }
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < minimum || v > maximum) {
            fail(key, "is out of range");
        }
        return v;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) {
            fail(key, "is not an integer");
        }
        // 2^63 itself does not fit; every double below it converts exactly.
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
            fail(key, "is out of range");
        }
        const auto v = static_cast<std::int64_t>(d);
        if (v < minimum || v > maximum) {
            fail(key, "is out of range");
        }
        return v;
    }
    fail(key, "is not an integer");
}

std::uint64_t toUnsigned(const Json& value, const char* key) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < 0) fail(key, "is out of range");
        return static_cast<std::uint64_t>(v);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) fail(key, "is not an integer");
        // 2^64 itself does not fit; every double below it converts exactly.
        if (d < 0 || d >= 18446744073709551616.0) fail(key, "is out of range");
        return static_cast<std::uint64_t>(d);
    }
    fail(key, "is not an integer");
}

int toInt(const Json& value, const char* key) {
    return static_cast<int>(
        toInteger(value, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double toDouble(const Json& value, const char* key) {
    if (!value.is_number()) {
        fail(key, "is not a number");
    }
    const double d = value.get<double>();
    if (!std::isfinite(d)) {
        fail(key, "is not a finite number");
    }
    return d;
}

float toFloat(const Json& value, const char* key) {
    const double d = toDouble(value, key);
    // The shortest text of the largest float ("3.4028235e+38") reads back a
    // little above it; whatever rounds to a finite float is that float.
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double halfStep = 0x1p103; // half the spacing of floats just below the largest
    if (std::fabs(d) >= largest + halfStep) {
        fail(key, "is out of range");
    }
    if (std::fabs(d) > largest) return d < 0 ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

std::string toString(const Json& value, const char* key) {
    if (!value.is_string()) {
        fail(key, "is not a string");
    }
    return value.get<std::string>();
}

const Json& toObject(const Json& value, const char* key) {
    if (!value.is_object()) {
        fail(key, "is not an object");
    }
    return value;
}

const Json& toArray(const Json& value, const char* key) {
    if (!value.is_array()) {
        fail(key, "is not an array");
    }
    return value;
}

Json number(double value, const char* key) {
    if (!std::isfinite(value)) {
        throw StoredValueEncodingError(fmt::format("The value of \"{}\" is not a finite number.", key));
    }
    return Json(value);
}

Json number(float value, const char* key) {
    if (!std::isfinite(value)) {
        throw StoredValueEncodingError(fmt::format("The value of \"{}\" is not a finite number.", key));
    }
    // The double nearest to the float's shortest text prints as that text.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = static_cast<double>(value);
    std::from_chars(buffer, written.ptr, widened);
    return Json(widened);
}

} // namespace kestrin::stored
