#pragma once

// How an area declares its text accessors: one function per key that takes
// arguments, in namespace kestrin::Texts, which each area reopens in a header
// of its own (models/network/NetworkTexts.h, ...). The area lists its rows in
// one table macro, each row naming the argument pattern, the accessor and its
// key, and expands it with KESTRIN_TEXT_ACCESSORS inside the namespace:
//
//   #define KESTRIN_EXAMPLE_TEXTS(X) X(TEXT, exampleConnected, "EXAMPLE_CONNECTED")
//   namespace kestrin::Texts {
//   KESTRIN_TEXT_ACCESSORS(KESTRIN_EXAMPLE_TEXTS)
//   }
//
// The patterns:
//   TEXT       (QString)
//   TEXT_TEXT  (QString, QString)
//   INT        (std::int64_t)
//   INT_INT    (std::int64_t, std::int64_t)
//   TEXT_INT   (QString, std::int64_t)
#include "foundation/LocalizedStringResource.h"

#include <QString>

#include <cstdint>

namespace kestrin::Texts {

// The five builders, one per argument pattern: the default value is each
// argument's placeholder in order, with nothing between them.
LocalizedStringResource build(const char* key, const QString& text);
LocalizedStringResource build(const char* key, const QString& first, const QString& second);
LocalizedStringResource build(const char* key, std::int64_t number);
LocalizedStringResource build(const char* key, std::int64_t first, std::int64_t second);
LocalizedStringResource build(const char* key, const QString& text, std::int64_t number);

} // namespace kestrin::Texts

#define KESTRIN_TEXT_ACCESSOR_PARAMS_TEXT const QString& text
#define KESTRIN_TEXT_ACCESSOR_PARAMS_TEXT_TEXT const QString& first, const QString& second
#define KESTRIN_TEXT_ACCESSOR_PARAMS_INT std::int64_t number
#define KESTRIN_TEXT_ACCESSOR_PARAMS_INT_INT std::int64_t first, std::int64_t second
#define KESTRIN_TEXT_ACCESSOR_PARAMS_TEXT_INT const QString& text, std::int64_t number
#define KESTRIN_TEXT_ACCESSOR_ARGS_TEXT text
#define KESTRIN_TEXT_ACCESSOR_ARGS_TEXT_TEXT first, second
#define KESTRIN_TEXT_ACCESSOR_ARGS_INT number
#define KESTRIN_TEXT_ACCESSOR_ARGS_INT_INT first, second
#define KESTRIN_TEXT_ACCESSOR_ARGS_TEXT_INT text, number

#define KESTRIN_TEXT_ACCESSOR_DEFINITION(kind, name, key)                                 \
    inline ::kestrin::LocalizedStringResource name(KESTRIN_TEXT_ACCESSOR_PARAMS_##kind) { \
        return ::kestrin::Texts::build(key, KESTRIN_TEXT_ACCESSOR_ARGS_##kind);            \
    }
// One inline accessor per row of the table; areas use it inside namespace
// kestrin::Texts.
#define KESTRIN_TEXT_ACCESSORS(table) table(KESTRIN_TEXT_ACCESSOR_DEFINITION)
