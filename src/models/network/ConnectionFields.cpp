#include "models/network/ConnectionFields.h"

namespace kestrin::fieldcodecs {

FieldCodec<bool> boolean() {
    return {[](const bool& value) { return stored::Json(value); },
            [](const stored::Json& value, const char* key) { return stored::toBool(value, key); }};
}

FieldCodec<QString> text() {
    return {[](const QString& value) { return stored::Json(value.toStdString()); },
            [](const stored::Json& value, const char* key) {
                return QString::fromStdString(stored::toString(value, key));
            }};
}

FieldCodec<std::int64_t> integer(std::int64_t minimum, std::int64_t maximum) {
    return {[](const std::int64_t& value) { return stored::Json(value); },
            [minimum, maximum](const stored::Json& value, const char* key) {
                return stored::toInteger(value, key, minimum, maximum);
            }};
}

FieldCodec<std::int32_t> integer32() {
    return {[](const std::int32_t& value) { return stored::Json(value); },
            [](const stored::Json& value, const char* key) {
                return static_cast<std::int32_t>(stored::toInteger(value, key, INT32_MIN, INT32_MAX));
            }};
}

} // namespace kestrin::fieldcodecs
