#include "families/emtech/widgets/EmtechCueWidgetHandler.h"

namespace kestrin {

EmtechCueWidgetHandler::EmtechCueWidgetHandler(const EmtechCueHandlerSettings& settings, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition)
    : CueValuesTextHandler(settings, resolution, std::move(composition), WidgetTemplateTokens{5, 6, 7, 8, 9}) {}

QString EmtechCueWidgetHandler::fillTemplate(const EmtechCue& cue) const {
    using C = EmtechCueCustomComponent;
    return formatter().compiled().fillWith([&](int number) -> std::optional<QString> {
        switch (static_cast<C>(number)) {
        case C::player: return QString::number(cue.playback);
        case C::cueNumber: return boundedConsoleText(cue.number);
        case C::cueLabel: return boundedConsoleText(cue.label);
        case C::status: return emtechStateText(cue.state);
        case C::customLabel: return formatter().formatterCustomLabel();
        default: return std::nullopt;
        }
    });
}

void EmtechCueWidgetHandler::update(const EmtechCue& cue) {
    showData(WidgetHandlerTextFormatter::shown(fillTemplate(cue)));
}

} // namespace kestrin
