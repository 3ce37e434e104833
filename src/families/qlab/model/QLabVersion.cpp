#include "families/qlab/model/QLabVersion.h"

#include <QStringList>

#include <fmt/format.h>

#include <tuple>

namespace kestrin {

namespace {

QString trimmedPunctuation(QString text) {
    while (!text.isEmpty() && text.front().isPunct()) text.remove(0, 1);
    while (!text.isEmpty() && text.back().isPunct()) text.chop(1);
    return text;
}

// An unsigned decimal with an optional "+"; 0 for anything else or too large.
std::uint64_t number(QString piece) {
    if (piece.startsWith(QLatin1Char('+'))) piece.remove(0, 1);
    if (piece.isEmpty()) return 0;
    std::uint64_t value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        const auto digit = static_cast<std::uint64_t>(c.unicode() - '0');
        if (value > (UINT64_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

QString trimmedNotLineBreaks(QString text) {
    auto isSpace = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    while (!text.isEmpty() && isSpace(text.front())) text.remove(0, 1);
    while (!text.isEmpty() && isSpace(text.back())) text.chop(1);
    return text;
}

} // namespace

QLabVersion QLabVersion::parsing(const QString& text) {
    QLabVersion version;
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString versionText = text;
    if (pieces.size() >= 2) {
        const QString last = pieces.back();
        version.build = trimmedPunctuation(last);
        if (versionText.endsWith(last)) versionText.chop(last.size());
        versionText = trimmedNotLineBreaks(versionText);
    }
    const QStringList parts = versionText.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() > 0) version.major = number(parts[0]);
    if (parts.size() > 1) version.minor = number(parts[1]);
    if (parts.size() > 2) version.patch = number(parts[2]);
    if (parts.size() > 3) version.build = trimmedPunctuation(parts[3]);
    return version;
}

std::string QLabVersion::description() const {
    auto text = fmt::format("{}.{}.{}", major, minor, patch);
    if (build) text += " " + build->toStdString();
    return text;
}

bool operator<(const QLabVersion& a, const QLabVersion& b) {
    const auto left = std::tie(a.major, a.minor, a.patch);
    const auto right = std::tie(b.major, b.minor, b.patch);
    if (left != right) return left < right;
    return a.build.has_value() && !b.build.has_value();
}

} // namespace kestrin
