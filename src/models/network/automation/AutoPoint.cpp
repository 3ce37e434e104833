#include "models/network/automation/AutoPoint.h"

#include <array>
#include <cmath>

namespace kestrin {

const std::vector<AutoPoint::SourcePositionUnits>& AutoPoint::allPositionUnits() {
    static const std::vector<SourcePositionUnits> all{SourcePositionUnits::meters, SourcePositionUnits::millimeters,
                                                      SourcePositionUnits::feet, SourcePositionUnits::inches};
    return all;
}

const std::vector<AutoPoint::SourceRotationUnits>& AutoPoint::allRotationUnits() {
    static const std::vector<SourceRotationUnits> all{SourceRotationUnits::radians, SourceRotationUnits::degrees};
    return all;
}

std::optional<AutoPoint::SourcePositionUnits> AutoPoint::positionUnitsFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 4) return std::nullopt;
    return static_cast<SourcePositionUnits>(raw);
}

std::optional<AutoPoint::SourceRotationUnits> AutoPoint::rotationUnitsFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 2) return std::nullopt;
    return static_cast<SourceRotationUnits>(raw);
}

double AutoPoint::millimetersPerUnit(SourcePositionUnits units) {
    switch (units) {
    case SourcePositionUnits::meters: return 1000.0;
    case SourcePositionUnits::millimeters: return 1.0;
    case SourcePositionUnits::feet: return 304.8;
    case SourcePositionUnits::inches: return 25.4;
    }
    return 1.0;
}

namespace {
QString withDefaultSuffix(const char* key) {
    return localized(key) + QStringLiteral(" (") + localized("COMMON_SUFFIX_DEFAULT") +
           QStringLiteral(")");
}
} // namespace

QString AutoPoint::title(SourcePositionUnits units) {
    switch (units) {
    case SourcePositionUnits::meters: return withDefaultSuffix("COMMON_UNIT_FULL_METERS");
    case SourcePositionUnits::millimeters: return localized("COMMON_UNIT_FULL_MILLIMETERS");
    case SourcePositionUnits::feet: return localized("COMMON_UNIT_FULL_FEET");
    case SourcePositionUnits::inches: return localized("COMMON_UNIT_FULL_INCHES");
    }
    return {};
}

QString AutoPoint::title(SourceRotationUnits units) {
    switch (units) {
    case SourceRotationUnits::radians: return withDefaultSuffix("COMMON_UNIT_FULL_RADIANS");
    case SourceRotationUnits::degrees: return localized("COMMON_UNIT_FULL_DEGREES");
    }
    return {};
}

bool AutoPoint::isFinite() const noexcept {
    for (const double v : position)
        if (!std::isfinite(v)) return false;
    for (const double v : rotation)
        if (!std::isfinite(v)) return false;
    return true;
}

QString numberedAutoPointAddress(std::uint16_t number) {
    constexpr std::size_t tabled = 4096;
    constexpr std::size_t width = 4; // "4095"
    struct Table {
        std::array<char16_t, tabled * width> text{};
        std::array<std::uint8_t, tabled> length{};
    };
    static const Table table = [] {
        Table made;
        for (std::size_t n = 0; n < tabled; ++n) {
            const auto digits = QString::number(n);
            made.length[n] = static_cast<std::uint8_t>(digits.size());
            for (qsizetype i = 0; i < digits.size(); ++i) made.text[n * width + std::size_t(i)] = digits[i].unicode();
        }
        return made;
    }();
    if (number >= tabled) return QString::number(number);
    return QString::fromRawData(reinterpret_cast<const QChar*>(table.text.data() + std::size_t(number) * width),
                                table.length[number]);
}

bool autoPointAddressLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a[i], cb = b[j];
        if (ca.isDigit() && cb.isDigit() && ca.unicode() < 128 && cb.unicode() < 128) {
            // Compare digit runs by value: skip leading zeros, then by length, then digit by digit.
            qsizetype si = i, sj = j;
            while (si < a.size() && a[si] == u'0') ++si;
            while (sj < b.size() && b[sj] == u'0') ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < a.size() && a[ei].isDigit() && a[ei].unicode() < 128) ++ei;
            while (ej < b.size() && b[ej].isDigit() && b[ej].unicode() < 128) ++ej;
            if (ei - si != ej - sj) return ei - si < ej - sj;
            for (qsizetype k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k];
            i = ei;
            j = ej;
            continue;
        }
        const QChar la = ca.toCaseFolded(), lb = cb.toCaseFolded();
        if (la != lb) return la < lb;
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j);
}

} // namespace kestrin
