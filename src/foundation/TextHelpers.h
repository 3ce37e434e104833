#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kestrin {

namespace NSRegularExpression {
// Every run of ASCII digits in the text, in order; signs and separators are
// ignored and a run too long for a 64-bit integer is skipped.
std::vector<std::int64_t> integers(const QString& text);
} // namespace NSRegularExpression

// Every template token such as "%1" or "%1:2@3" in the text, in order.
QStringList templatePlaceholderMatches(const QString& text);

// The text cut around every template token, keeping the tokens: literal,
// token, literal, ..., literal. Literals may be empty; joining gives the text.
QStringList splitTemplatePlaceholders(const QString& text);

// The entry of a table keyed by names under the name itself, else under the
// name's composed or decomposed Unicode form (canonically equal names are one
// name); the table's constEnd() when none.
template <class Table>
auto findCanonicalName(const Table& table, const QString& name) {
    auto found = table.constFind(name);
    if (found != table.constEnd()) return found;
    for (const auto form : {QString::NormalizationForm_C, QString::NormalizationForm_D}) {
        const QString other = name.normalized(form);
        if (other == name) continue;
        found = table.constFind(other);
        if (found != table.constEnd()) return found;
    }
    return found;
}

// A name for a copy of `name` that none of the existing names uses:
// "Show Copy", then "Show Copy 2" and up.
QString uniqueCopyName(const QSet<QString>& existing, const QString& name);

} // namespace kestrin
