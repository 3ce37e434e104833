#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>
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
};

// The text of a key without arguments, in the current locale.
QString localized(const char* key);

} // namespace kestrin
