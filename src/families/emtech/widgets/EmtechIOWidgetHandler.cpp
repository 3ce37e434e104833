#include "families/emtech/widgets/EmtechIOWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {
const WidgetTemplateTokens& ioTokens() {
    static const WidgetTemplateTokens tokens{3, 4, 5};
    return tokens;
}
} // namespace

EmtechIOWidgetHandler::EmtechIOWidgetHandler(const EmtechIOHandlerSettings& settings, const Resolution& resolution,
                                             std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.text.data, resolution, std::move(composition)), formatter_(ioTokens()) {
    apply(settings, resolution);
}

void EmtechIOWidgetHandler::configure(const EmtechIOHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
}

void EmtechIOWidgetHandler::apply(const EmtechIOHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    names_ = settings.ioVariableNames;
}

const QString& EmtechIOWidgetHandler::enabledText() {
    static const QString text = localized("WIDGET_EMTECH_AXIS_ENABLED");
    return text;
}
const QString& EmtechIOWidgetHandler::disabledText() {
    static const QString text = localized("WIDGET_EMTECH_AXIS_DISABLED");
    return text;
}
const QString& EmtechIOWidgetHandler::unknownText() {
    static const QString text = localized("WIDGET_EMTECH_AXIS_UNKNOWN");
    return text;
}

QString EmtechIOWidgetHandler::textFor(const EmtechAxes& axes) const {
    return WidgetHandlerTextFormatter::shown(
        ioVariablesText(formatter_.compiled(), names_, formatter_.formatterCustomLabel(), [&](const QString& name) {
            const auto found = axes.constFind(name);
            return found == axes.constEnd() ? unknownText() : found->enabled ? enabledText() : disabledText();
        }));
}

void EmtechIOWidgetHandler::update(const EmtechAxes& axes) { showData(textFor(axes)); }

} // namespace kestrin
