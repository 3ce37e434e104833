#include "families/datetime/widgets/DateTimeWidgetHandler.h"

namespace kestrin {

DateTimeWidgetHandler::DateTimeWidgetHandler(const DateTimeWidgetHandlerSettings& settings,
                                             const Resolution& resolution,
                                             std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)) {
    apply(settings, resolution);
}

void DateTimeWidgetHandler::apply(const DateTimeWidgetHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, settings.alignable, settings.format, settings.colors);
    redrawing_.forget();
    // Made here only, never per tick.
    formatter_ = DateTimeFormatter(settings.format.formatterText.value_or(QString()));
}

void DateTimeWidgetHandler::render(std::function<void()> completion) {
    if (textRenderer()) {
        WidgetTextHandler::render(std::move(completion));
        return;
    }
    const auto sink = installedLayerSink();
    if (!sink) return;
    const QSizeF frame = resolution().size();
    auto layer = placedLayer(redrawing_.generate(text(), attributes(), QSizeF(2 * frame.width(), 2 * frame.height())));
    sink->updateCompositionLayer(std::move(layer), id(), std::move(completion));
}

bool DateTimeWidgetHandler::lastDrawWasPartial() const noexcept {
    return textRenderer() ? textRenderer()->lastDrawWasPartial() : redrawing_.lastDrawWasPartial();
}

void DateTimeWidgetHandler::configure(const DateTimeWidgetHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
    render();
}

void DateTimeWidgetHandler::refreshConnectionCondition() { render(); }

void DateTimeWidgetHandler::tick(std::chrono::system_clock::time_point date) {
    QString text = formatter_.format(date);
    // An empty pattern still draws: one space.
    if (text.isEmpty()) text = QStringLiteral(" ");
    if (text == this->text()) return;
    setText(std::move(text));
    render();
}

} // namespace kestrin
