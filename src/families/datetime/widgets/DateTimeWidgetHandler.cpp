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
    // Made here only, never per tick.
    formatter_ = DateTimeFormatter(settings.format.formatterText.value_or(QString()));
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
