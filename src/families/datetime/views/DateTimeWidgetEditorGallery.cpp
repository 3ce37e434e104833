// The date/time widget editor in the gallery: one widget, a mixed selection
// of a preset and the custom style, and two widgets with the custom style.
#include "families/datetime/views/DateTimeWidgetEditor.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

using Style = DateTimeWidget::Style;

std::vector<std::shared_ptr<DateTimeWidget>> widgetsFor(const QString& state) {
    auto first = sheetWidget<DateTimeWidget>();
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<DateTimeWidget>();
    second->setStyle(Style::custom);
    if (state == QLatin1String("custom")) first->setStyle(Style::custom);
    else first->setStyle(Style::ddmmyy_hhmmssff24);
    return {first, second};
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("date-time-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom")},
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<DateTimeWidgetEditor>(widgetsFor(state)); },
    {}});

} // namespace
} // namespace kestrin
