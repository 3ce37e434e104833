#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

AbsoluteCueWidgetHandler::AbsoluteCueWidgetHandler(const AbsoluteCueHandlerSettings& settings,
                                                   const Resolution& resolution,
                                                   std::weak_ptr<WidgetHandlerHost> composition)
    : CueValuesTextHandler(settings, resolution, std::move(composition), WidgetTemplateTokens{3, 4, 5, 6, 7, 8}) {}

const QString& AbsoluteCueWidgetHandler::noPendingWarning() {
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
    default: return std::nullopt;
    }
}

QString AbsoluteCueWidgetHandler::fillTemplate(const AbsoluteCueProvider& cue) const {
    return formatter().compiled().fillWith([&](int number) { return componentValue(number, cue); });
}

void AbsoluteCueWidgetHandler::update(const AbsoluteCueProvider& cueProvider) {
    showData(WidgetHandlerTextFormatter::shown(fillTemplate(cueProvider)));
}

} // namespace kestrin
