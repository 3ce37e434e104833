// The grandMA2 widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, and with a custom style.
#include "families/ma2/views/MA2WidgetEditors.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

using O = WidgetMA2ObserveExecutors;

// Shared by both screens below and defined ahead of them, because objects in one source file are
// initialized in order and the registrations read it. "long-texts" is compared nowhere: it is what
// remains when the other names do not match.
const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Front of house specials, sub-master fader bank two — downstage left, balcony rail, behind the proscenium");

// Gives the selection the cue editor opens on: one widget for "single" and the long texts, two for
// "mixed" and "custom".
std::vector<std::shared_ptr<MA2CueWidget>> cueWidgets(const QString& state) {
    using C = MA2CueCustomComponent;
    auto first = sheetWidget<MA2CueWidget>();
    // Following one executor on one page is what makes the editor show the executor and page rows,
    // so 12 and 3 are visible in the single state.
    first->setObserveExecutors(O::executorPage);
    first->setExecutor(12);
    first->setPage(3);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<MA2CueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(MA2CueWidget::Style::qNumber);
        // With one widget on executorPage and the other on all, the selection no longer agrees, so
        // the executor and page rows are hidden. The style and the custom label differ as well.
        second->setObserveExecutors(O::all);
        second->setCustomLabel(QStringLiteral("Specials"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        second->setExecutor(14);
        // Both widgets get the same pieces. For executor 12 on page 3 they read: executor title,
        // space, "12/3: ", Q title, cue number, hyphen, and the timed go.
        setCustomPieces<MA2CueWidget>({first, second}, ma2CueCustomComponents(),
                                      {std::int64_t(C::executorTitle), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::executor), std::int64_t(C::delimiterSlash),
                                       std::int64_t(C::page), std::int64_t(C::delimiterColon),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::qTitle),
                                       std::int64_t(C::cueNumber), std::int64_t(C::delimiterHyphen),
                                       std::int64_t(C::timedGo)});
        return {first, second};
    }
    // The widest case: a style with executor, page and command, the long label, and 10000, the top
    // of the page range and its only five-digit number.
    first->setStyle(MA2CueWidget::Style::execPageCommandNumber);
    first->setCustomLabel(longLabel);
    first->setPage(10000);
    return {first};
}

// The elapsed counterpart of cueWidgets, with the same state names and the same fall-through to
// the long texts.
std::vector<std::shared_ptr<MA2ElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = MA2ElapsedCustomComponent;
    auto first = sheetWidget<MA2ElapsedWidget>();
    first->setStyle(MA2ElapsedWidget::Style::execDotPageElapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = sheetWidget<MA2ElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        // Only the second widget has previous set here and is moved to the main executor. The
        // style rows take their wording from the first widget, whatever the second one says.
        second->setPrevious(true);
        second->setObserveExecutors(O::master);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<MA2ElapsedWidget>({first, second}, ma2ElapsedCustomComponents(),
                                          {std::int64_t(C::executorTitle), std::int64_t(C::executorNumber),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                                           std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        // Set on both, so the selection agrees on previous, unlike in the mixed state. The pieces
        // are already in place by then, listed with the elapsed title.
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    // Previous wording, the longest time format and the long label together, with 220, the top of
    // the executor range. Following executorPage keeps the executor and page rows visible.
    first->setPrevious(true);
    first->setStyle(MA2ElapsedWidget::Style::execPageElapsedhhmmssff);
    first->setCustomLabel(longLabel);
    first->setObserveExecutors(O::executorPage);
    first->setExecutor(220);
    first->setPage(9999);
    return {first};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("ma2-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) { return widgetEditorSheet<MA2CueWidgetEditor>(cueWidgets(state)); },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("ma2-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MA2ElapsedWidgetEditor>(elapsedWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
