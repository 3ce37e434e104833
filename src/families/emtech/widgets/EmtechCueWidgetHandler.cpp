#include "families/emtech/widgets/EmtechCueWidgetHandler.h"

namespace kestrin {

namespace {
const WidgetTemplateTokens& cueTokens() {
    static const WidgetTemplateTokens tokens{5, 6, 7, 8, 9};
    return tokens;
}
} // namespace

EmtechCueWidgetHandler::EmtechCueWidgetHandler(const EmtechCueHandlerSettings& settings, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.text.data, resolution, std::move(composition)), formatter_(cueTokens()) {
    apply(settings, resolution);
}

void EmtechCueWidgetHandler::configure(const EmtechCueHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
}

void EmtechCueWidgetHandler::apply(const EmtechCueHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    emtech_ = settings.emtech;
}

QString EmtechCueWidgetHandler::fillTemplate(const EmtechCue& cue) const {
    using C = EmtechCueCustomComponent;
    return formatter_.compiled().fillWith([&](int number) -> std::optional<QString> {
        switch (static_cast<C>(number)) {
        case C::player: return QString::number(cue.playback);
        case C::cueNumber: return boundedConsoleText(cue.number);
        case C::cueLabel: return boundedConsoleText(cue.label);
        case C::status: return emtechStateText(cue.state);
        case C::customLabel: return formatter_.formatterCustomLabel();
        default: return std::nullopt;
        }
    });
}

void EmtechCueWidgetHandler::update(const EmtechCue& cue) {
    showData(WidgetHandlerTextFormatter::shown(fillTemplate(cue)));
}

} // namespace kestrin
