#include "families/hudson/widgets/HudsonCueWidgetHandler.h"

namespace kestrin {

namespace {
const WidgetTemplateTokens& cueTokens() {
    static const WidgetTemplateTokens tokens{4, 5, 6, 7, 8};
    return tokens;
}
} // namespace

HudsonCueWidgetHandler::HudsonCueWidgetHandler(const HudsonHandlerSettings& settings, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.text.data, resolution, std::move(composition)), formatter_(cueTokens()) {
    apply(settings, resolution);
}

void HudsonCueWidgetHandler::configure(const HudsonHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
}

void HudsonCueWidgetHandler::apply(const HudsonHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    playback_ = settings.playback;
}

std::optional<QString> HudsonCueWidgetHandler::componentValue(int rawValue, const HudsonCueProvider& cue) const {
    using C = HudsonCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::playbackNumber: return boundedConsoleText(cue.playback);
    case C::cueNumber: return cue.number;
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::cueState: return label(cue.state);
    case C::customLabel: return formatter_.formatterCustomLabel();
    default: return std::nullopt;
    }
}

QString HudsonCueWidgetHandler::fillTemplate(const HudsonCueProvider& cue) const {
    return formatter_.compiled().fillWith([&](int number) { return componentValue(number, cue); });
}

void HudsonCueWidgetHandler::update(const HudsonCueProvider& cue) {
    showData(WidgetHandlerTextFormatter::shown(fillTemplate(cue)));
}

} // namespace kestrin
