// The LTC widget editor in the gallery: over one widget, over a mixed
// selection of two, with a long label, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/ltc/views/LTCWidgetEditor.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

std::vector<std::shared_ptr<LTCWidget>> widgets(const QString& state) {
    using C = TimecodeCustomComponent;
    using S = TimecodeWidgetStyle;
    auto first = sheetWidget<LTCWidget>();
    first->setStyle(S::ltc_hhmmssFFfr);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<LTCWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(S::tc_hhmmssFF);
        second->setCustomLabel(QStringLiteral("Audio 1"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<LTCWidget>({first, second}, ltcCustomComponents(),
                                   {std::int64_t(C::ltcTitle), std::int64_t(C::delimiterSpace), std::int64_t(C::hours),
                                    std::int64_t(C::delimiterColon), std::int64_t(C::minutes),
                                    std::int64_t(C::delimiterColon), std::int64_t(C::seconds),
                                    std::int64_t(C::delimiterPeriod), std::int64_t(C::frames),
                                    std::int64_t(C::freewheel)});
        for (const auto& widget : {first, second}) widget->setStyle(S::custom);
        return {first, second};
    }
    first->setCustomLabel(QStringLiteral(
        "Playback machine B, timeline two — linear timecode from the second audio interface input pair"));
    return {first};
}

const GalleryRegistration editor{GalleryScreen{
    QStringLiteral("ltc-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<LTCWidgetEditor>(widgets(state)); },
    {}}};

} // namespace
} // namespace kestrin
