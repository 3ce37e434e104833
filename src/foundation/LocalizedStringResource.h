#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace kestrin {

// A user-facing text kept as key and arguments, resolved only when shown.
// Keys and English texts live in resources/localizable/<area>.json, one table
// per area; a format refers to arguments as %@ (text) and %lld (integer), in
// order, or %1$@ / %2$lld.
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

    // A key without arguments. Keys that take arguments have accessors in
    // their area's texts header (foundation/LocalizedStrings.h says how).
    static LocalizedStringResource plain(std::string key);
};

// Substitutes arguments into a format: %@ (text), %lld / %ld / %d (integer),
// positional %1$@ / %2$lld, and %% for a percent sign. An argument the format
// refers to but that was not given becomes empty text.
QString formatLocalized(const QString& format, const std::vector<LocalizedStringResource::Argument>& arguments);

// The text of one key. A text that counts something may give its singular
// apart: in the table it is an object {"one": ..., "other": ...}, and
// "argument" (1-based) names the count when it is not the first integer.
// The table holds English, so a count of exactly 1 takes "one".
struct LocalizableText {
    QString other;                 // the text, for every count but one
    std::optional<QString> one;    // the form for a count of one
    std::size_t countArgument = 0; // 1-based; 0: the first integer argument

    LocalizableText() = default;
    explicit LocalizableText(QString text) : other(std::move(text)) {}
    // The form that fits the arguments.
    const QString& format(const std::vector<LocalizedStringResource::Argument>& arguments) const;
    friend bool operator==(const LocalizableText&, const LocalizableText&) = default;
};

// Every *.json (one flat object, key -> format or plural forms) of a folder
// merged into one table, files in name order. A key seen again keeps its
// first text and is reported; unreadable files and values that are neither a
// text nor plural forms with "other" are reported and skipped.
using LocalizableTable = std::unordered_map<std::string, LocalizableText>;
LocalizableTable loadLocalizableTable(const QString& folder);

// The text of a key without arguments, in the current locale.
QString localized(const char* key);

} // namespace kestrin
