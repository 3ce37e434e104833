#pragma once

#include "families/qlab/model/QLabActiveCue.h"

#include <QFont>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrin {

class WidgetTextTemplate;

// One piece of the active-cues widget's text style; its raw value is what
// is stored.
enum class QLabActiveCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, number = 3, name = 4, typeLabel = 5, groupMode = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};

// What a row shows of a cue's time: the elapsed (or pre-wait) text at the
// leading side, the remaining (or post-wait) text at the trailing side and
// how much of the action has passed. No progress: no bar.
struct QLabCueTiming {
    std::optional<QString> leading;
    std::optional<QString> trailing;
    std::optional<double> progress;
    friend bool operator==(const QLabCueTiming&, const QLabCueTiming&) = default;
};

// The pure computations behind an active-cues row. Any thread.
namespace QLabActiveRows {
// "List", "Start first and enter", ... (fixed English, as QLab names them).
QString groupModeName(QLabCueMode mode);

// The text of one data piece for a cue; none for titles and delimiters,
// which are literal in the template.
std::optional<QString> templateValue(QLabActiveCustomComponent component, const QLabActiveCue& cue,
                                     const QString& customLabel);
// A server's text on one plain line: line breaks and other control
// characters become spaces.
QString plainLine(QString text);
// The template filled for a cue: plain text on one line (line breaks and
// other control characters become spaces); one space when empty.
QString rowText(const WidgetTextTemplate& formatterText, const QLabActiveCue& cue, const QString& customLabel);

// The cue's timing at a moment on the steady clock. Times QLab did not
// report (negative, as it sends -1) or that are not finite never reach a
// formatter: a pre-wait or post-wait counts as none, an unknown duration
// gives no timing texts at all. Ratios are clamped to 0...1; a bar only
// with a duration above 0.
QLabCueTiming makeCueTiming(const QLabActiveCue& cue, QLabCueState::Clock::time_point now);

// The elapsed text: MM:SS.hh below an hour, HH:MM:SS.hh from an hour.
QString elapsedText(double seconds);

// The text if it fits the width in this font; else its longest leading run
// of whole characters (graphemes, so no pair or accent is cut) followed by
// "…", or "…" alone when nothing else fits.
QString truncateWithEllipsis(const QString& text, const QFont& font, double width);
} // namespace QLabActiveRows

} // namespace kestrin
