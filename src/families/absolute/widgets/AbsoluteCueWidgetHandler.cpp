/*
 * Supplies the values that fill an Absolute cue widget's template, taken from the cue data or the
 * widget's own settings.
 */
#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

const QString& AbsoluteCueWidgetHandler::noPendingWarning() {
    // Looked up once, at the first call, and kept from then on.
    static const QString text = localized("WIDGET_ABSOLUTE_NO_PENDING_WARNING");
    return text;
}

std::optional<QString> AbsoluteCueWidgetHandler::componentValue(int rawValue, const AbsoluteCueProvider& cue) const {
    using C = AbsoluteCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::currentCueNumber: return boundedFeedText(cue.currentCueNumber);
    case C::currentCueLabel: return boundedFeedText(cue.currentCueLabel);
    case C::playbackStates: return cue.playbackStatesText(values().numbers);
    case C::pendingCueNumber: return cue.pendingCueNumber ? boundedFeedText(*cue.pendingCueNumber) : noPendingWarning();
    case C::pendingCueLabel: return cue.pendingCueLabel ? boundedFeedText(*cue.pendingCueLabel) : noPendingWarning();
    case C::customLabel: return formatter().formatterCustomLabel();
    // Titles, delimiters and unknown numbers have no value here; none tells the caller so.
    default: return std::nullopt;
    }
}

} // namespace kestrin
