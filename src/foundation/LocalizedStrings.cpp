#include "foundation/LocalizedStrings.h"

namespace kestrin::Texts {

LocalizedStringResource build(const char* key, const QString& text) { return {key, QStringLiteral("%@"), {text}}; }

LocalizedStringResource build(const char* key, const QString& first, const QString& second) {
    return {key, QStringLiteral("%@%@"), {first, second}};
}

LocalizedStringResource build(const char* key, std::int64_t number) {
    return {key, QStringLiteral("%lld"), {number}};
}

LocalizedStringResource build(const char* key, std::int64_t first, std::int64_t second) {
    return {key, QStringLiteral("%lld%lld"), {first, second}};
}

LocalizedStringResource build(const char* key, const QString& text, std::int64_t number) {
    return {key, QStringLiteral("%@%lld"), {text, number}};
}

} // namespace kestrin::Texts
