#include "families/qlab/widgets/QLabCountdownText.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

QString countdownText(double seconds) {
    if (!std::isfinite(seconds)) return QStringLiteral("---:--.--");
    // Hours grow as far as they go; the bound only keeps the integer parts
    // representable (it lies some thirty million years out).
    const double t = std::clamp(seconds, 0.0, 1e15);
    const auto field = [](double v) { return static_cast<long long>(std::trunc(v)); };
    const long long hours = field(t / 3600);
    const long long minutes = field(std::fmod(t / 60, 60));
    const long long secs = field(std::fmod(t, 60));
    const long long hundredths = field(std::fmod(t * 100, 100));
    if (t >= 3600)
        return QString::asprintf("-%02lld:%02lld:%02lld.%02lld", hours, minutes, secs, hundredths);
    return QString::asprintf("-%02lld:%02lld.%02lld", minutes, secs, hundredths);
}

QString parenthesizedCountdownText(double seconds) {
    return QLatin1Char('(') + countdownText(seconds) + QLatin1Char(')');
}

const QUuid& qLabPlaceholderCueListId() {
    static const QUuid id(QStringLiteral("a1d38eab-406d-4bd9-bf5e-6d6fbb63b07c"));
    return id;
}

} // namespace kestrin
