#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

// The five builders, one per argument pattern: the default value is each
// argument's placeholder in order, with nothing between them.
LocalizedStringResource build(const char* key, const QString& text) {
    return {key, QStringLiteral("%@"), {text}};
}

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

} // namespace

#define KESTRIN_DEFINE_TEXT_ACCESSOR(kind, name, key)                                     \
    LocalizedStringResource LocalizedStringResource::name(KESTRIN_TEXT_ACCESSOR_PARAMS_##kind) { \
        return build(key, KESTRIN_TEXT_ACCESSOR_ARGS_##kind);                                \
    }
KESTRIN_LOCALIZED_TEXT_ACCESSORS(KESTRIN_DEFINE_TEXT_ACCESSOR)
#undef KESTRIN_DEFINE_TEXT_ACCESSOR

} // namespace kestrin
