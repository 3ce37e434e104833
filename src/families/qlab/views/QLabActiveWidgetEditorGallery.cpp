// The QLab active-cues editor in the gallery: over one widget, over a mixed
// selection of two, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/qlab/views/QLabActiveWidgetEditor.h"

namespace kestrin {
namespace {

std::vector<std::shared_ptr<QLabActiveWidget>> activeWidgets(const QString& state) {
    using C = QLabActiveCustomComponent;
    auto first = sheetWidget<QLabActiveWidget>();
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<QLabActiveWidget>();
    if (state == QLatin1String("mixed")) {
        second->setShowTypeIcon(true);
        second->setMaxCues(4);
        second->setOddRowColor(StoredColor{0.2, 0.1, 0.4, 0.6});
        second->setSortOrder(QLabActiveOrder::recentFirst);
        return {first, second};
    }
    for (const auto& widget : {first, second}) widget->setStyle(QLabActiveStyle::custom);
    setCustomPieces<QLabActiveWidget>({first, second}, qLabActiveCustomComponents(),
                                      {std::int64_t(C::qTitle), std::int64_t(C::number),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::name),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::typeLabel)});
    return {first, second};
}

const GalleryRegistration editor{GalleryScreen{
    QStringLiteral("q-lab-active-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom")},
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<QLabActiveWidgetEditor>(activeWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
