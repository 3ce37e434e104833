/*
 * Turns the active cue of a list into the text an Eos cue widget shows. Settings arrive through
 * the constructor or configure(), and both load the template, custom label and list number through
 * apply(). Each update() then asks textFor() for the wanted text, which is a placeholder, a
 * warning or the filled template, and renders only if it differs from the text already held.
 */
#include "families/eos/widgets/EosCueWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "families/eos/widgets/EosCueWidget.h"

namespace kestrin {

namespace {
// The data pieces the cue template fills; titles and delimiters are plain text by then.
const WidgetTemplateTokens& cueTokens() {
    // These are the raw values of cueNumber to customLabel and must match the cases in
    // componentValue(), which has no value for other numbers.
    static const WidgetTemplateTokens tokens{5, 6, 7, 8, 9};
    return tokens;
}
} // namespace

// The status is optional, so its absence is handled before the label is read.
QString eosPlaceholderText(const WidgetHandlerConnectionCondition& condition) {
    if (!condition.status()) return condition.placeholderText();
    return condition.status()->label().title.resolved();
}

EosCueWidgetHandler::EosCueWidgetHandler(const CueListWidgetHandlerSettings& settings, const Resolution& resolution,
                                         std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)), formatter_(cueTokens()) {
    apply(settings, resolution);
}

void EosCueWidgetHandler::configure(const CueListWidgetHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
}

// A missing template becomes an empty string, so text from earlier settings does not linger in the
// formatter.
void EosCueWidgetHandler::apply(const CueListWidgetHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, settings.alignable, settings.format, settings.colors, settings.connection);
    formatter_.setFormatterText(settings.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(settings.format.customLabel);
    cueList_ = settings.cueList;
}

// The static keeps the text alive for the returned reference; it is looked up once, on the first
// call.
const QString& EosCueWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_EOS_NO_ACTIVE_WARNING");
    return text;
}

const QString& EosCueWidgetHandler::noConnectionWarning() {
    static const QString text = localized("WIDGET_EOS_NO_CONNECTION_WARNING");
    return text;
}

// Number, label and note come from the console and pass through boundedConsoleText. A raw value
// without a case gives no value, which is distinct from an empty text.
std::optional<QString> EosCueWidgetHandler::componentValue(int rawValue, const EosCue& cue) const {
    using C = EosCueCustomComponent;
    switch (static_cast<C>(rawValue)) {
    case C::cueNumber: return boundedConsoleText(cue.number);
    case C::cueLabel: return boundedConsoleText(cue.label);
    case C::cueProgress: return cue.progressText();
    case C::cueNote: return boundedConsoleText(cue.note);
    case C::customLabel: return formatter_.formatterCustomLabel();
    default: return std::nullopt;
    }
}

// With tokens 5 and 6 around a hyphen, a cue numbered 12 and labelled Storm gives 12-Storm.
QString EosCueWidgetHandler::fillTemplate(const EosCue& cue) const {
    return formatter_.compiled().fillWith([&](int number) { return componentValue(number, cue); });
}

// The connection is judged before the cue, so a cue passed in without a usable connection is not
// shown. Only the data class goes on to the cue.
QString EosCueWidgetHandler::textFor(const std::optional<EosCue>& cue) const {
    const auto& condition = connectionCondition();
    switch (cueListConditionClass(condition)) {
    case CueListConditionClass::placeholder: return placeholderText(condition);
    case CueListConditionClass::noConnection: return noConnectionWarning();
    case CueListConditionClass::data: break;
    }
    if (!cue) return noActiveWarning();
    return WidgetHandlerTextFormatter::shown(fillTemplate(*cue));
}

QString EosCueWidgetHandler::placeholderText(const WidgetHandlerConnectionCondition& condition) const {
    return eosPlaceholderText(condition);
}

void EosCueWidgetHandler::update(std::optional<EosCue> cue, std::function<void()> completion) {
    QString next = textFor(cue);
    // With unchanged text nothing is rendered, so the completion has to be called here or its
    // caller would wait for ever. It may be empty, hence the test.
    if (next == text()) {
        if (completion) completion();
        return;
    }
    setText(std::move(next));
    renderTextOrComplete(*this, std::move(completion));
}

} // namespace kestrin
