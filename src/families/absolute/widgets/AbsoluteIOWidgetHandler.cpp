#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"

namespace kestrin {

namespace {
const WidgetTemplateTokens& ioTokens() {
    static const WidgetTemplateTokens tokens{3, 4, 5};
    return tokens;
}
} // namespace

AbsoluteIOWidgetHandler::AbsoluteIOWidgetHandler(const AbsoluteIOHandlerSettings& settings,
                                                 const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.text.data, resolution, std::move(composition)), formatter_(ioTokens()) {
    apply(settings, resolution);
}

void AbsoluteIOWidgetHandler::configure(const AbsoluteIOHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
}

void AbsoluteIOWidgetHandler::apply(const AbsoluteIOHandlerSettings& settings, const Resolution& resolution) {
    const auto& text = settings.text;
    configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    names_ = settings.ioVariableNames;
}

const QString& AbsoluteIOWidgetHandler::enabledText() {
    static const QString text = localized("WIDGET_ABSOLUTE_IO_ENABLED_LABEL");
    return text;
}
const QString& AbsoluteIOWidgetHandler::disabledText() {
    static const QString text = localized("WIDGET_ABSOLUTE_IO_DISABLED_LABEL");
    return text;
}
const QString& AbsoluteIOWidgetHandler::unknownText() {
    static const QString text = localized("WIDGET_ABSOLUTE_IO_UNKNOWN_LABEL");
    return text;
}

QString AbsoluteIOWidgetHandler::textFor(const AbsoluteIOVariables& ioVariables) const {
    return WidgetHandlerTextFormatter::shown(ioVariablesText(
        formatter_.compiled(), names_, formatter_.formatterCustomLabel(), [&](const QString& name) {
            const auto found = ioVariables.constFind(name);
            return found == ioVariables.constEnd() ? unknownText() : found->enabled ? enabledText() : disabledText();
        }));
}

void AbsoluteIOWidgetHandler::update(const AbsoluteIOVariables& ioVariables) { showData(textFor(ioVariables)); }

} // namespace kestrin
