// The QLab latest-cue and playhead editors in the gallery: over one widget,
// over a mixed selection of two, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/qlab/views/QLabSingleCueWidgetEditors.h"

namespace kestrin {
namespace {

using C = QLabLatestCustomComponent;
const std::vector<std::int64_t> customPieces{std::int64_t(C::listName), std::int64_t(C::delimiterColon),
                                             std::int64_t(C::delimiterSpace), std::int64_t(C::number),
                                             std::int64_t(C::delimiterSpace), std::int64_t(C::name),
                                             std::int64_t(C::delimiterSpace), std::int64_t(C::duration)};
const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom")};

const GalleryRegistration latestEditor{GalleryScreen{
    QStringLiteral("q-lab-latest-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        auto first = sheetWidget<QLabLatestWidget>();
        std::vector<std::shared_ptr<QLabLatestWidget>> widgets{first};
        if (state != QLatin1String("single")) {
            auto second = sheetWidget<QLabLatestWidget>();
            second->setCueType(QLabCueType::video);
            widgets.push_back(second);
        }
        if (state == QLatin1String("custom")) setCustomPieces(widgets, qLabLatestCustomComponents(), customPieces);
        return widgetEditorSheet<QLabLatestWidgetEditor>(widgets);
    },
    {}}};

const GalleryRegistration playheadEditor{GalleryScreen{
    QStringLiteral("q-lab-playhead-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        auto first = sheetWidget<QLabPlayheadWidget>();
        std::vector<std::shared_ptr<QLabPlayheadWidget>> widgets{first};
        if (state != QLatin1String("single")) {
            auto second = sheetWidget<QLabPlayheadWidget>();
            second->setPrevious(true);
            widgets.push_back(second);
        }
        if (state == QLatin1String("custom")) setCustomPieces(widgets, qLabLatestCustomComponents(), customPieces);
        return widgetEditorSheet<QLabPlayheadWidgetEditor>(widgets);
    },
    {}}};

} // namespace
} // namespace kestrin
