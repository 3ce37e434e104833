// The Emtech widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, and with custom styles.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/emtech/views/EmtechWidgetEditors.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Upstage flying rig operator position two — fly floor stage left, second rail, behind the counterweights");

std::vector<std::shared_ptr<EmtechCueWidget>> cueWidgets(const QString& state) {
    auto first = sheetWidget<EmtechCueWidget>();
    first->setStyle(EmtechCueWidget::Style::cueNumberLabelStatus);
    first->setCustomLabel(QStringLiteral("Fly floor"));
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<EmtechCueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(EmtechCueWidget::Style::qNumberStatus);
        second->setObservePlaybacks(WidgetEmtechObservePlaybacks::all);
        second->setPlayback(3);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        using C = EmtechCueCustomComponent;
        setCustomPieces<EmtechCueWidget>({first, second}, emtechCueCustomComponents(),
                                      {std::int64_t(C::playerTitle), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::player), std::int64_t(C::delimiterHyphen),
                                       std::int64_t(C::cueNumber), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::status)});
        second->setPlayback(5);
        return {first, second};
    }
    first->setStyle(EmtechCueWidget::Style::qNumberLabelStatus);
    first->setCustomLabel(longLabel);
    first->setPlayback(6);
    return {first};
}

std::vector<std::shared_ptr<EmtechElapsedWidget>> elapsedWidgets(const QString& state) {
    auto first = sheetWidget<EmtechElapsedWidget>();
    first->setStyle(EmtechElapsedWidget::Style::elapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<EmtechElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setPlayback(4);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        using C = EmtechElapsedCustomComponent;
        setCustomPieces<EmtechElapsedWidget>({first, second}, emtechElapsedCustomComponents(),
                                          {std::int64_t(C::playerTitle), std::int64_t(C::player),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                                           std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        for (const auto& widget : {first, second}) widget->setObservePlaybacks(WidgetEmtechObservePlaybacks::all);
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(EmtechElapsedWidget::Style::elapsedhhmmssff);
    first->setCustomLabel(longLabel);
    return {first};
}

std::vector<std::shared_ptr<EmtechIOWidget>> ioWidgets(const QString& state) {
    auto first = sheetWidget<EmtechIOWidget>();
    first->setIOVariableNamesString(QStringLiteral("Lift 1,Lift 2"));
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<EmtechIOWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(EmtechIOWidget::Style::enabled);
        second->setIOVariableNamesString(QStringLiteral("Trap"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        using C = CueIOCustomComponent;
        setCustomPieces<EmtechIOWidget>({first, second}, emtechIOCustomComponents(),
                                     {std::int64_t(C::nameTitle), std::int64_t(C::delimiterSpace),
                                      std::int64_t(C::name), std::int64_t(C::delimiterSlash),
                                      std::int64_t(C::enabled)});
        return {first, second};
    }
    first->setCustomLabel(longLabel);
    first->setIOVariableNamesString(QStringLiteral(
        "Downstage lift one,Downstage lift two,Upstage revolve,Orchestra pit elevator,Fly bar 12,Fly bar 13"));
    return {first};
}

template <class W, class Editor>
GalleryScreen screen(const char* name, std::vector<std::shared_ptr<W>> (*widgets)(const QString&)) {
    return GalleryScreen{QString::fromLatin1(name), states,
                         [widgets](GalleryContext&, const QString& state) {
                             return widgetEditorSheet<Editor>(widgets(state));
                         },
                         {}};
}

const GalleryRegistration cueEditor{
    screen<EmtechCueWidget, EmtechCueWidgetEditor>("emtech-cue-widget-editor", cueWidgets)};
const GalleryRegistration elapsedEditor{
    screen<EmtechElapsedWidget, EmtechElapsedWidgetEditor>("emtech-elapsed-widget-editor", elapsedWidgets)};
const GalleryRegistration ioEditor{
    screen<EmtechIOWidget, EmtechIOWidgetEditor>("emtech-io-widget-editor", ioWidgets)};

} // namespace
} // namespace kestrin
