// The ShowMotion widget editors in the gallery: over one widget, over a
// mixed selection of two, over two custom-styled ones, and with long texts.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/showmotion/views/ShowMotionWidgetEditors.h"

namespace kestrin {
namespace {

// Both screens below share this list and read it while they are constructed, so it has to stand
// above them: within one source file such constants are initialised from top to bottom.
const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom"),
                                  QStringLiteral("long-texts")};

// Builds the selection for one state. Each named state returns early and a name that matches none
// ends in the long-text case, so a state added to the list needs its own branch here and in
// elapsedWidgets.
std::vector<std::shared_ptr<ShowMotionCueWidget>> cueWidgets(const QString& state) {
    using C = ShowMotionCueCustomComponent;
    auto first = sheetWidget<ShowMotionCueWidget>();
    first->setStyle(ShowMotionCueWidget::Style::cueNumberStateLabel);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<ShowMotionCueWidget>();
    // The two widgets get different styles, cueNumberStateLabel and label, and the custom label is
    // set on the second alone.
    if (state == QLatin1String("mixed")) {
        second->setStyle(ShowMotionCueWidget::Style::label);
        second->setCustomLabel(QStringLiteral("Flys"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        // Both widgets get the same pieces, passed as raw component values: 1, 104, 3, 105, 5 for
        // title, space, number, slash and state.
        setCustomPieces<ShowMotionCueWidget>({first, second}, showMotionCueCustomComponents(),
                                             {std::int64_t(C::cueTitle), std::int64_t(C::delimiterSpace),
                                              std::int64_t(C::cueNumber), std::int64_t(C::delimiterSlash),
                                              std::int64_t(C::cueState)});
        return {first, second};
    }
    // Replaces the preset style set at the top; no pieces are chosen here, unlike in the custom
    // state.
    first->setStyle(ShowMotionCueWidget::Style::custom);
    first->setCustomLabel(QStringLiteral(
        "Fly tower line set forty-two — house curtain counterweight, controlled from the prompt corner"));
    return {first};
}

std::vector<std::shared_ptr<ShowMotionElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = ShowMotionElapsedCustomComponent;
    auto first = sheetWidget<ShowMotionElapsedWidget>();
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<ShowMotionElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        // Only the second widget is changed; the first keeps what sheetWidget gave it.
        second->setPrevious(true);
        second->setStyle(ShowMotionElapsedWidget::Style::elapsedmmssff);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<ShowMotionElapsedWidget>({first, second}, showMotionElapsedCustomComponents(),
                                                 {std::int64_t(C::previousTitle), std::int64_t(C::delimiterColon),
                                                  std::int64_t(C::delimiterSpace), std::int64_t(C::hhmmss)});
        return {first, second};
    }
    // With previous set, the long label is shown together with the previous wording of the style
    // rows.
    first->setPrevious(true);
    first->setCustomLabel(QStringLiteral("How long the previous fly cue ran on the counterweight rail"));
    return {first};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("show-motion-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        // The widgets are built inside the callback, when a state is asked for, and not while the
        // screen is being registered.
        return widgetEditorSheet<ShowMotionCueWidgetEditor>(cueWidgets(state));
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("show-motion-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<ShowMotionElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
