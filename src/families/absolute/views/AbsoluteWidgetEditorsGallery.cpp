// The Absolute widget editors in the gallery: over one widget, over a mixed
// selection of two, over two custom-styled ones, and with long texts.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"
#include "families/absolute/views/AbsoluteWidgetEditors.h"

namespace kestrin {
namespace {

// The three registrations at the end of the file copy this list, so it must stay above them:
// objects in one file are constructed in the order they are defined. A state added here without a
// branch in the builders shows the long texts, which are their fall-through case.
const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("custom"),
                                  QStringLiteral("long-texts")};

const QString longLabel = QStringLiteral(
    "Front of house follow spot operator position two — stage left balcony, second rail, behind the truss");

// Gives the selection the editor is opened over: one widget for "single" and the long texts, two
// for "mixed" and "custom". The settings made before the first return hold for every state unless
// a later branch replaces them.
std::vector<std::shared_ptr<AbsoluteCueWidget>> cueWidgets(const QString& state) {
    using C = AbsoluteCueCustomComponent;
    auto first = sheetWidget<AbsoluteCueWidget>();
    first->setStyle(AbsoluteCueWidget::Style::currentCueNumberLabelPlaybacks);
    first->setCustomLabel(QStringLiteral("Stage"));
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<AbsoluteCueWidget>();
    if (state == QLatin1String("mixed")) {
        // The second widget gets another style and label than the first, so the editor has to show
        // fields on which its selection disagrees.
        second->setStyle(AbsoluteCueWidget::Style::currentQNumberPlaybacks);
        second->setCustomLabel(QStringLiteral("Pit"));
        second->setPlaybacksString(QStringLiteral("5, 6"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        // Both widgets get the same pieces in the same order: title, space, current number,
        // hyphen, pending number. The selection agrees on its layout, though only the first widget
        // was given a label above.
        setCustomPieces<AbsoluteCueWidget>({first, second}, absoluteCueCustomComponents(),
                                     {std::int64_t(C::cueTitle), std::int64_t(C::delimiterSpace),
                                      std::int64_t(C::currentCueNumber), std::int64_t(C::delimiterHyphen),
                                      std::int64_t(C::pendingCueNumber)});
        return {first, second};
    }
    first->setStyle(AbsoluteCueWidget::Style::currentQNumberLabelPlaybacks);
    first->setCustomLabel(longLabel);
    // The list ends with the largest signed 64-bit number, the highest playback number that can be
    // read.
    first->setPlaybacksString(QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 9223372036854775807"));
    return {first};
}

std::vector<std::shared_ptr<AbsoluteElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = AbsoluteElapsedCustomComponent;
    auto first = sheetWidget<AbsoluteElapsedWidget>();
    first->setStyle(AbsoluteElapsedWidget::Style::elapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<AbsoluteElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        // Only the second widget is switched to previous here, and its style and playbacks are set
        // apart as well.
        second->setPrevious(true);
        second->setStyle(AbsoluteElapsedWidget::Style::elapsedssff);
        second->setPlaybacksString(QStringLiteral("2"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<AbsoluteElapsedWidget>({first, second}, absoluteElapsedCustomComponents(),
                                         {std::int64_t(C::elapsedTitle), std::int64_t(C::delimiterColon),
                                          std::int64_t(C::delimiterSpace), std::int64_t(C::hhmmssff)});
        // The braced list copies the shared pointers, not the widgets, so this changes the two
        // that are returned. The editor words its style rows after the first widget, so "custom"
        // and the long texts both show the previous wording.
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(AbsoluteElapsedWidget::Style::elapsedhhmmssff);
    first->setCustomLabel(longLabel);
    // Twelve numbers of three digits make the text long by their count, where the cue widget's
    // list also has one very long number.
    first->setPlaybacksString(QStringLiteral("101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112"));
    return {first};
}

std::vector<std::shared_ptr<AbsoluteIOWidget>> ioWidgets(const QString& state) {
    using C = CueIOCustomComponent;
    auto first = sheetWidget<AbsoluteIOWidget>();
    // Two names in one text, so even the "single" picture shows a list; the second widget of the
    // mixed selection watches just one.
    first->setIOVariableNamesString(QStringLiteral("Door, Lift"));
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<AbsoluteIOWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(AbsoluteIOWidget::Style::enabled);
        second->setIOVariableNamesString(QStringLiteral("Trap"));
        second->setCustomLabel(QStringLiteral("Stage"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        // The component numbers come from an enum named for cue I/O in general, while the table
        // passed beside them is the Absolute one, so the two have to agree on the numbers.
        setCustomPieces<AbsoluteIOWidget>({first, second}, absoluteIOCustomComponents(),
                                    {std::int64_t(C::name), std::int64_t(C::delimiterColon),
                                     std::int64_t(C::delimiterSpace), std::int64_t(C::enabled)});
        return {first, second};
    }
    first->setCustomLabel(longLabel);
    // The last name is Hebrew, so a single field holds a comma-separated list that runs in both
    // directions.
    first->setIOVariableNamesString(QStringLiteral(
        "Stage left trap door interlock, Orchestra pit lift upper limit, \u05D3\u05DC\u05EA \u05D1\u05DE\u05D4"));
    return {first};
}

// The builder runs for each picture and makes new widgets, so edits in one don't reach another.
// The empty last member names no size of its own, unlike the connection editor's screen.
const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("absolute-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<AbsoluteCueWidgetEditor>(cueWidgets(state)); },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("absolute-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<AbsoluteElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

const GalleryRegistration ioEditor{GalleryScreen{
    QStringLiteral("absolute-io-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<AbsoluteIOWidgetEditor>(ioWidgets(state)); },
    {}}};

} // namespace
} // namespace kestrin
