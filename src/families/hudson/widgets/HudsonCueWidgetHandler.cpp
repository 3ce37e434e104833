#include "families/hudson/widgets/HudsonCueWidgetHandler.h"

namespace kestrin {

HudsonCueWidgetHandler::HudsonCueWidgetHandler(const HudsonHandlerSettings& settings, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition)
    : CueValuesTextHandler(settings, resolution, std::move(composition), WidgetTemplateTokens{4, 5, 6, 7, 8}) {}

std::optional<QString> HudsonCueWidgetHandler::componentValue(int rawValue, const HudsonCueProvider& cue) const {
    using C = HudsonCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::playbackNumber: return boundedConsoleText(cue.playback);
    case C::cueNumber: return cue.number;
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::cueState: return label(cue.state);
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

QString HudsonCueWidgetHandler::fillTemplate(const HudsonCueProvider& cue) const {
    return formatter().compiled().fillWith([&](int number) { return componentValue(number, cue); });
}

void HudsonCueWidgetHandler::update(const HudsonCueProvider& cue) {
    showData(WidgetHandlerTextFormatter::shown(fillTemplate(cue)));
}

} // namespace kestrin
