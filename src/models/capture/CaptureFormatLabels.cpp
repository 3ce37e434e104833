#include "models/capture/CaptureFormatLabels.h"

#include "foundation/Formatters.h"

#include <QLocale>

#include <cmath>

namespace kestrin {

QString FrameRate::label() const {
    const QString low = Double::formattedUpToTwoDecimals(minimum);
    const QString high = Double::formattedUpToTwoDecimals(maximum);
    return (low == high ? low : low + QLatin1Char('-') + high) + QStringLiteral(" fps");
}

QString SampleRate::label() const {
    QString text = Double::formattedGroupedInteger(hertz);
    // Fractional rates (such as 44,100.5) keep their fraction.
    if (std::isfinite(hertz) && hertz != std::round(hertz)) {
        QLocale locale;
        text = locale.toString(hertz, 'f', 2);
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero)) {
            text.chop(zero.size());
        }
        if (text.endsWith(locale.decimalPoint())) {
            text.chop(locale.decimalPoint().size());
        }
    }
    return text + QStringLiteral(" Hz");
}

QString BitDepth::label() const {
    return QString::number(bits) + (isFloat ? QStringLiteral("-bit float") : QStringLiteral("-bit integer"));
}

} // namespace kestrin
