// The show name and number widget editor in the gallery: one widget, and a
// mixed selection of both styles.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "views/widgets/showinfo/ShowInfoWidgetEditor.h"

namespace kestrin {
namespace {

std::vector<std::shared_ptr<ShowInfoWidget>> widgetsFor(const QString& state) {
    auto first = sheetWidget<ShowInfoWidget>();
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<ShowInfoWidget>();
    second->setStyle(ShowInfoWidget::Style::nameNumber);
    return {first, second};
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("show-info-widget-editor"), {QStringLiteral("single"), QStringLiteral("mixed")},
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<ShowInfoWidgetEditor>(widgetsFor(state)); },
    {}});

} // namespace
} // namespace kestrin
