#pragma once

#include "foundation/LocalizedStrings.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kestrin {

// A user-facing text kept as key and arguments, resolved only when shown.
// Keys and English texts live in resources/localizable/*.json; a format refers
// to arguments as %@ (text) and %lld (integer), in order, or %1$@ / %2$lld.
struct LocalizedStringResource {
    using Argument = std::variant<QString, std::int64_t>;

    std::string key;
    QString defaultValue; // the arguments' placeholders alone, as "%@%@"
    std::vector<Argument> arguments;
    std::string table = "Localizable";
    QLocale locale = QLocale();

    // The text in the resource's locale; a missing key shows the default value.
    QString resolved() const;
    // The text in English ("en"), for log lines.
    QString resolvedEnglish() const;

    friend bool operator==(const LocalizedStringResource&, const LocalizedStringResource&) = default;

    // A key without arguments.
    static LocalizedStringResource plain(std::string key);

    // Text accessors, one per key that takes arguments (LocalizedStrings.h).
#define KESTRIN_DECLARE_TEXT_ACCESSOR(kind, name, key) \
    static LocalizedStringResource name(KESTRIN_TEXT_ACCESSOR_PARAMS_##kind);
    KESTRIN_LOCALIZED_TEXT_ACCESSORS(KESTRIN_DECLARE_TEXT_ACCESSOR)
#undef KESTRIN_DECLARE_TEXT_ACCESSOR
};

// Substitutes arguments into a format: %@ (text), %lld / %ld / %d (integer),
// positional %1$@ / %2$lld, and %% for a percent sign. An argument the format
// refers to but that was not given becomes empty text.
QString formatLocalized(const QString& format, const std::vector<LocalizedStringResource::Argument>& arguments);

// Every *.json (one flat object, key -> format) of a folder merged into one
// table, files in name order. A key seen again keeps its first text and is
// reported; unreadable files and non-text values are reported and skipped.
using LocalizableTable = std::unordered_map<std::string, QString>;
LocalizableTable loadLocalizableTable(const QString& folder);

// The text of a key without arguments, in the current locale.
QString localized(const char* key);

} // namespace kestrin
