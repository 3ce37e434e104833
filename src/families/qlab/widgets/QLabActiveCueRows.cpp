#include "families/qlab/widgets/QLabActiveCueRows.h"

#include "families/qlab/widgets/QLabCountdownText.h"
#include "foundation/Formatters.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrin {

namespace QLabActiveRows {

QString groupModeName(QLabCueMode mode) {
    switch (mode) {
    case QLabCueMode::list: return QStringLiteral("List");
    case QLabCueMode::startFirstAndEnter: return QStringLiteral("Start first and enter");
    case QLabCueMode::startFirst: return QStringLiteral("Start first");
    case QLabCueMode::timeline: return QStringLiteral("Timeline");
    case QLabCueMode::startRandom: return QStringLiteral("Start random");
    case QLabCueMode::cart: return QStringLiteral("Cart");
    case QLabCueMode::playlist: return QStringLiteral("Playlist");
    }
    return {};
}

std::optional<QString> templateValue(QLabActiveCustomComponent component, const QLabActiveCue& cue,
                                     const QString& customLabel) {
    using C = QLabActiveCustomComponent;
    switch (component) {
    case C::number: return cue.number;
    case C::name: return cue.name;
    case C::typeLabel: {
        if (!cue.type) return QString();
        const auto title = QLabCueTypes::title(*cue.type);
        return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    case C::groupMode: return cue.groupMode ? groupModeName(*cue.groupMode) : QString();
    case C::customLabel: return customLabel;
    default: return std::nullopt;
    }
}

QString rowText(const WidgetTextTemplate& formatterText, const QLabActiveCue& cue, const QString& customLabel) {
    QString text = formatterText.fillWith([&](int number) -> std::optional<QString> {
        if (number < 1 || number > 7) return std::nullopt;
        return templateValue(static_cast<QLabActiveCustomComponent>(number), cue, customLabel);
    });
    // The server's names may hold anything.
    text = plainLine(std::move(text));
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

QString plainLine(QString text) {
    for (auto& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

QString elapsedText(double seconds) {
    return seconds >= 3600 ? TimeInterval::hoursMinutesSecondsHundredthsText(seconds)
                           : TimeInterval::minutesSecondsHundredthsText(seconds);
}

namespace {

// A time QLab reported: finite and not negative, else none.
std::optional<double> knownTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

double ratio(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

std::optional<double> progressOf(double elapsed, double duration) {
    if (duration <= 0) return std::nullopt;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

QLabCueTiming inAction(double e, double d) {
    return {elapsedText(e), countdownText(d - e), progressOf(e, d)};
}

} // namespace

QLabCueTiming makeCueTiming(const QLabActiveCue& cue, QLabCueState::Clock::time_point now) {
    using K = QLabCueState::Case;
    const auto& state = cue.state;
    if (state.kind != K::running && state.kind != K::paused) return {};
    const auto duration = knownTime(cue.duration);
    if (!duration) return {};
    const double D = *duration;
    const double P = knownTime(cue.preWait).value_or(0);
    const double W = knownTime(cue.postWait).value_or(0);
    const double rp = ratio(state.ratioPreWait);
    const double rd = ratio(state.ratioDuration);
    const double rw = ratio(state.ratioPostWait);

    const bool group = cue.type == QLabCueType::group;
    if (group && (state.kind == K::paused || cue.isBroken)) return {elapsedText(0), countdownText(D), std::nullopt};

    if (state.kind == K::running) {
        // The monotonic clock: a step of the wall clock never bends a countdown.
        const double s = std::max(0.0, std::chrono::duration<double>(now - state.received).count());
        if (rp > 0) {
            const double t = s + rp * P;
            if (t <= P) return {parenthesizedCountdownText(P - t), countdownText(D), std::nullopt};
            if (t >= P + std::max(D, W))
                return {elapsedText(D), W > D ? parenthesizedCountdownText(0) : countdownText(0), std::nullopt};
            if (t <= P + D) return inAction(t - P, D);
            return {elapsedText(D), parenthesizedCountdownText(P + W - t), std::nullopt};
        }
        if (rd > 0) {
            const double e = s + rd * D;
            if (e < D) return inAction(e, D);
            if (e == D) return {elapsedText(D), countdownText(0), std::nullopt};
            if (e >= W) return {elapsedText(D), parenthesizedCountdownText(0), std::nullopt};
            return {elapsedText(D), parenthesizedCountdownText(W - e), std::nullopt};
        }
        const double w = s + rw * W;
        if (w >= W) return {elapsedText(D), parenthesizedCountdownText(0), std::nullopt};
        return {elapsedText(D), parenthesizedCountdownText(W - w), std::nullopt};
    }
    if (P != 0 && rp < 1) return {parenthesizedCountdownText(P - rp * P), countdownText(D), std::nullopt};
    if (rd > 0) return inAction(rd * D, D);
    return {elapsedText(D), parenthesizedCountdownText(W - rw * W), std::nullopt};
}

QString truncateWithEllipsis(const QString& text, const QFont& font, double width) {
    // Measured on the kind of image the row text is drawn into.
    static const QImage device = WidgetTextImage::makeImage(1, 1);
    const QFontMetricsF metrics(font, &device);
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString ellipsis(QChar(0x2026));
    // Cut only between graphemes, so that no surrogate pair or combining
    // mark is split.
    std::vector<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) bounds.push_back(at);
    std::size_t low = 0; // graphemes known to fit
    std::size_t high = bounds.size();
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(bounds[mid - 1]) + ellipsis) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return low == 0 ? ellipsis : text.left(bounds[low - 1]) + ellipsis;
}

} // namespace QLabActiveRows

} // namespace kestrin
