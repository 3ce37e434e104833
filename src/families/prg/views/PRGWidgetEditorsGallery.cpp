// The PRG widget editors in the gallery: over one widget, over a mixed
// selection of two, over two custom-styled ones, and with long texts.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/prg/views/PRGWidgetEditors.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom"),
                                  QStringLiteral("long-texts")};

std::vector<std::shared_ptr<PRGCueWidget>> cueWidgets(const QString& state) {
    using C = PRGCueCustomComponent;
    auto first = sheetWidget<PRGCueWidget>();
    first->setStyle(PRGCueWidget::Style::htrStatus);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<PRGCueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(PRGCueWidget::Style::qNumberLabel);
        second->setCustomLabel(QStringLiteral("Deck"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<PRGCueWidget>({first, second}, prgCueCustomComponents(),
                                      {std::int64_t(C::qTitle), std::int64_t(C::cueNumber),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::holdToRunTitle),
                                       std::int64_t(C::delimiterColon), std::int64_t(C::holdToRun)});
        return {first, second};
    }
    first->setStyle(PRGCueWidget::Style::custom);
    first->setCustomLabel(QStringLiteral(
        "Upstage automation deck, traveller track three — operator at the prompt side fly floor"));
    return {first};
}

std::vector<std::shared_ptr<PRGElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = PRGElapsedCustomComponent;
    auto first = sheetWidget<PRGElapsedWidget>();
    first->setStyle(PRGElapsedWidget::Style::elapsedhhmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<PRGElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<PRGElapsedWidget>({first, second}, prgElapsedCustomComponents(),
                                          {std::int64_t(C::elapsedTitle), std::int64_t(C::delimiterColon),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::mmss)});
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setCustomLabel(QStringLiteral("Time since the last automation cue on the stage-left wagon track"));
    return {first};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("prg-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<PRGCueWidgetEditor>(cueWidgets(state)); },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("prg-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<PRGElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
