#include "families/eos/model/EosCue.h"

#include <fmt/format.h>

#include <cmath>

namespace kestrin {

QString EosCue::progressText() const {
    // In doubles: a console's 32-bit values never overflow the subtraction.
    const double elapsed = static_cast<double>(duration) - static_cast<double>(timeRemaining);
    const double percent = duration == 0 ? 100.0 : elapsed / static_cast<double>(duration) * 100.0;
    return QString::fromStdString(fmt::format("{:.1f}s {:.0f}%", elapsed / 1000.0, percent));
}

double EosCueTransition::previousRunSeconds() const {
    return static_cast<double>(previousCue.received.msecsTo(transitionedAt)) / 1000.0;
}

} // namespace kestrin
