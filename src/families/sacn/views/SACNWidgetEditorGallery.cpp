// The sACN widget editor in the gallery: over one widget, over two that
// differ in every value, and with long texts.
#include "families/sacn/views/SACNWidgetEditor.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

std::vector<std::shared_ptr<SACNWidget>> widgets(const QString& state) {
    using C = SACNCustomComponent;
    auto first = sheetWidget<SACNWidget>();
    first->setCustomLabel(QStringLiteral("Haze"));
    if (state == QLatin1String("single")) return {first};
    if (state == QLatin1String("mixed")) {
        auto second = sheetWidget<SACNWidget>();
        second->setAddress(5);
        second->setCustomLabel(QStringLiteral("Fan"));
        second->setValueFormat(SACNValueFormat::output);
        second->setValueSize(SACNValueSize::bit16);
        return {first, second};
    }
    first->setAddress(512);
    first->setValueSize(SACNValueSize::bit24);
    first->setCustomLabel(
        QStringLiteral("Front of house haze machine, upstage centre — second fan channel behind the cyclorama"));
    first->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
        sacnCustomComponents(), {std::int64_t(C::customLabel), std::int64_t(C::delimiterSpace),
                                 std::int64_t(C::address), std::int64_t(C::delimiterSlash), std::int64_t(C::value)}));
    return {first};
}

const GalleryRegistration editor{GalleryScreen{
    QStringLiteral("s-acn-widget-editor"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts")},
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<SACNWidgetEditor>(widgets(state)); },
    {}}};

} // namespace
} // namespace kestrin
