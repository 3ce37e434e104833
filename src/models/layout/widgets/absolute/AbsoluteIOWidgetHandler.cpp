/*
 * Turns the states of a widget's configured I/O variables into one line of text. The constructor
 * and configure both go through apply, which loads the text settings, the formatter and names_, so
 * a reconfigured handler ends up set like a new one. After that, each update runs textFor over
 * names_ and hands the result to showData.
 */
#include "models/layout/widgets/absolute/AbsoluteIOWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/absolute/AbsoluteWidgetParts.h"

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
    // With no formatter text in the settings the formatter gets an empty string, so a template
    // from an earlier configure does not linger.
    formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(text.format.customLabel);
    names_ = settings.ioVariableNames;
}

// Looked up once and kept for the life of the program, as are the two texts below. textFor relies
// on this when it binds one of them by reference.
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
    QStringList entries;
    // Entries follow the order of names_, not of the map, and a name the map lacks still gets one.
    // With A and B configured and only A reported, as enabled, A gets the enabled text and B the
    // unknown one.
    for (const auto& name : names_) {
        const auto found = ioVariables.constFind(name);
        const QString& state = found == ioVariables.constEnd() ? unknownText()
                               : found->enabled                ? enabledText()
                                                               : disabledText();
        entries << formatter_.compiled().fillWith([&](int number) -> std::optional<QString> {
            switch (static_cast<AbsoluteIOCustomComponent>(number)) {
            case AbsoluteIOCustomComponent::name: return boundedFeedText(name);
            case AbsoluteIOCustomComponent::enabled: return state;
            case AbsoluteIOCustomComponent::customLabel: return formatter_.formatterCustomLabel();
            default: return std::nullopt;
            }
        });
    }
    return WidgetHandlerTextFormatter::shown(entries.join(QStringLiteral(", ")));
}

void AbsoluteIOWidgetHandler::update(const AbsoluteIOVariables& ioVariables) { showData(textFor(ioVariables)); }

} // namespace kestrin
