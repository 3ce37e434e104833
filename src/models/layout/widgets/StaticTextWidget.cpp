/*
 * Keeps one typed text with its layout and style parts, and hands both to a renderer as a settings
 * snapshot. The factories all end in the same constructor and differ in where the parts and the
 * text come from. On the main thread the widget is edited and saved; handlerSettings copies its
 * state into a value that the handler works from, so the handler never reads the widget itself.
 * The handler stores settings through apply and draws in a separate step.
 */
#include "models/layout/widgets/StaticTextWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

namespace kestrin {

namespace {
// Constructed during static initialisation, so no explicit call is needed. Initialisers in other
// translation units can't count on it having run.
const WidgetKindRegistry::Registration
    registration(WidgetKindEntry::of<StaticTextWidget>(WidgetKindEntry::usualDefaultSize, nullptr));

// The result becomes ordinary widget text, so encode writes the words themselves and not the key.
QString defaultText() { return localized("WIDGET_STATIC_TEXT_TEXT_DEFAULT"); }
} // namespace

// linkParts runs in the body, after parts_ is filled, because common() and placement() dereference
// it.
StaticTextWidget::StaticTextWidget(Parts parts, QString text) : parts_(std::move(parts)), text_(std::move(text)) {
    linkParts();
}

std::shared_ptr<StaticTextWidget> StaticTextWidget::make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                         WidgetAlignment alignment, bool editable) {
    return std::make_shared<StaticTextWidget>(Parts::fresh(staticKind, enabled, location, size, alignment, editable),
                                              defaultText());
}

std::shared_ptr<StaticTextWidget> StaticTextWidget::duplicating(Widget& source, bool enabled,
                                                                std::optional<QSizeF> scale) {
    // A source of another kind gives a null cast, and the caller gets nullptr instead of a widget.
    auto* from = dynamic_cast<StaticTextWidget*>(&source);
    if (!from) return nullptr;
    return std::make_shared<StaticTextWidget>(Parts::duplicating(*from, enabled, scale), from->text_);
}

std::shared_ptr<StaticTextWidget> StaticTextWidget::converting(Widget& source) {
    return std::make_shared<StaticTextWidget>(Parts::converting(source, staticKind), defaultText());
}

std::shared_ptr<StaticTextWidget> StaticTextWidget::decode(const nlohmann::ordered_json& object,
                                                           const WidgetMigrationIds& ids,
                                                           std::optional<ResolutionPreset> preset) {
    auto parts = Parts::decode(object, staticKind, ids, preset);
    auto text = QString::fromStdString(stored::toString(stored::require(object, "text"), "text"));
    return std::make_shared<StaticTextWidget>(std::move(parts), std::move(text));
}

std::shared_ptr<StaticTextWidget> StaticTextWidget::legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    return std::make_shared<StaticTextWidget>(Parts::legacy(legacy, staticKind, preset), legacy.staticText);
}

nlohmann::ordered_json StaticTextWidget::encode() const {
    auto object = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so "text" follows the keys the parts write.
    parts_.encode(object);
    object["text"] = text_.toStdString();
    return object;
}

void StaticTextWidget::refreshListSubtitle() { common().setListSubtitle(text_); }

void StaticTextWidget::setText(const QString& text) {
    // Setting the same text again emits no signal and reports no change.
    if (text == text_) return;
    text_ = text;
    // Needs the new text_, which it reads; slots of textChanged then find text and subtitle in
    // step.
    refreshListSubtitle();
    Q_EMIT textChanged();
    notifyChangeDebounced();
}

StaticTextWidgetHandlerSettings StaticTextWidget::handlerSettings(const WidgetData& data) {
    StaticTextWidgetHandlerSettings settings;
    settings.data = data;
    // Alignment may be absent and is passed on as such, but format and colours are dereferenced
    // below, so the widget must have both.
    settings.alignable = alignableData();
    settings.format = *textFormatData();
    // Drawn as typed: no template, no custom label.
    settings.format.formatterText.reset();
    settings.format.customLabel.clear();
    settings.colors = *platformColors();
    settings.text = text_;
    return settings;
}

std::shared_ptr<WidgetHandler> StaticTextWidget::makeHandler(const WidgetData& data, const Resolution& resolution,
                                                             std::weak_ptr<WidgetHandlerHost> composition) {
    return std::make_shared<StaticTextWidgetHandler>(handlerSettings(data), resolution, std::move(composition));
}

WidgetReconfiguration StaticTextWidget::makeReconfiguration(const WidgetData& data, const Resolution& resolution) {
    // Captures settings by value and not the widget. If the text is "A" here and becomes "B"
    // before the call, this reconfiguration still draws "A".
    return {data.id, [settings = handlerSettings(data), resolution](WidgetHandler& handler) {
                if (auto* h = dynamic_cast<StaticTextWidgetHandler*>(&handler)) h->configure(settings, resolution);
            }};
}

StaticTextWidgetHandler::StaticTextWidgetHandler(const StaticTextWidgetHandlerSettings& settings,
                                                 const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)) {
    apply(settings, resolution);
}

void StaticTextWidgetHandler::apply(const StaticTextWidgetHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, settings.alignable, settings.format, settings.colors);
    // The substitution stays in the handler: "" is drawn as " ", while the widget keeps and saves
    // "".
    setText(settings.text.isEmpty() ? QStringLiteral(" ") : settings.text);
}

void StaticTextWidgetHandler::configure(const StaticTextWidgetHandlerSettings& settings, const Resolution& resolution) {
    // Applied before drawing, so one render shows new format and text together.
    apply(settings, resolution);
    render();
}

// Draws what the last apply stored; the constructor itself does not draw.
void StaticTextWidgetHandler::refreshConnectionCondition() { render(); }

} // namespace kestrin
