// The Hudson widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/hudson/views/HudsonWidgetEditors.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Revolve and fly system automation, upstage wagon three — stage right, second gallery, behind the cyclorama");

std::vector<std::shared_ptr<HudsonCueWidget>> cueWidgets(const QString& state) {
    using C = HudsonCueCustomComponent;
    auto first = sheetWidget<HudsonCueWidget>();
    first->setStyle(HudsonCueWidget::Style::cueNumberLabel);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<HudsonCueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(HudsonCueWidget::Style::state);
        second->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
        second->setCustomLabel(QStringLiteral("Revolve"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        second->setPlayback(QStringLiteral("2"));
        setCustomPieces<HudsonCueWidget>({first, second}, hudsonCueCustomComponents(),
                                      {std::int64_t(C::playbackTitle), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::playbackNumber), std::int64_t(C::delimiterColon),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::qTitle),
                                       std::int64_t(C::cueNumber), std::int64_t(C::delimiterHyphen),
                                       std::int64_t(C::cueState)});
        return {first, second};
    }
    first->setStyle(HudsonCueWidget::Style::playbackQNumberStateLabel);
    first->setCustomLabel(longLabel);
    first->setPlayback(QStringLiteral("Upstage wagon three, revolve outer ring"));
    return {first};
}

std::vector<std::shared_ptr<HudsonElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = HudsonElapsedCustomComponent;
    auto first = sheetWidget<HudsonElapsedWidget>();
    first->setStyle(HudsonElapsedWidget::Style::playbackElapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<HudsonElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setPlayback(QStringLiteral("2"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<HudsonElapsedWidget>({first, second}, hudsonElapsedCustomComponents(),
                                          {std::int64_t(C::playbackTitle), std::int64_t(C::playbackNumber),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                                           std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(HudsonElapsedWidget::Style::playbackElapsedhhmmssff);
    first->setCustomLabel(longLabel);
    first->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
    return {first};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("hudson-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<HudsonCueWidgetEditor>(cueWidgets(state)); },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("hudson-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<HudsonElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
