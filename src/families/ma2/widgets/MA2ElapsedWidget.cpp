/*
 * Gives the elapsed widget its stored form, preset styles, texts and executor settings. Each
 * preset is a separator choice and a time format, which the local compose turns into a template or
 * a subtitle; makeFormatterText and subtitle both look the style up and fall back when it has no
 * row. Whether the widget shows the elapsed or the previous time changes the title in those texts.
 */
#include "families/ma2/widgets/MA2ElapsedWidget.h"

#include "families/ma2/widgets/MA2ElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

using C = MA2ElapsedCustomComponent;

// The template (tokens) or the subtitle (full labels) of a preset style.
QString compose(const MA2ElapsedStyleRow& row, bool previous, bool tokens) {
    const auto& family = ma2ElapsedCustomComponents();
    // In token form a piece needs only its number, but a label is read from the component family,
    // so a format added to the style table has to exist there too.
    const auto piece = [&](C c) {
        const auto raw = static_cast<std::int64_t>(c);
        return tokens ? formatterToken(raw) : family.component(raw)->label().resolved();
    };
    return localized("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_TITLE") + u' ' + piece(C::executorNumber) +
           (row.dotted ? u'.' : u' ') + localized("WIDGET_MA2_COMPONENT_FULL_PAGE_TITLE") + u' ' +
           piece(C::pageNumber) + u' ' + CueElapsedTextWidget::elapsedTitleText(previous) + piece(row.format);
}

} // namespace

// Names both title pieces, elapsed and previous, and stores "previous" besides the keys the cue
// widget has. Built once, on the first call.
const WidgetKindDescription& MA2ElapsedWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MA2ElapsedWidget, MA2ElapsedWidgetHandler>({
        .components = &ma2ElapsedCustomComponents(),
        .defaultPieces = {3, 103, 104, 6},
        .storedKeys = {"style", "customLabel", "previous", "observeExecutors", "executor", "page"},
        .formFields = widgetfields::withPrevious(ma2ExecutorFields<MA2ElapsedWidget>()),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
    });
    return d;
}

// Two separators times three time formats. The flag is the row's dotted: true puts "." between the
// executor number and the page title, false a space. Custom has no row.
const WidgetStyleTable<MA2ElapsedStyle, MA2ElapsedStyleRow>& MA2ElapsedWidget::styleTable() {
    static const WidgetStyleTable<Style, MA2ElapsedStyleRow> table({
        {Style::execDotPageElapsedssff, true, C::ssff},
        {Style::execDotPageElapsedmmssff, true, C::mmssff},
        {Style::execDotPageElapsedhhmmssff, true, C::hhmmssff},
        {Style::execPageElapsedssff, false, C::ssff},
        {Style::execPageElapsedmmssff, false, C::mmssff},
        {Style::execPageElapsedhhmmssff, false, C::hhmmssff},
    });
    return table;
}

// Takes style and previous as arguments, so it can word a style no widget currently has. A style
// without a row reads as custom.
QString MA2ElapsedWidget::subtitle(Style style, bool previous) {
    if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

// A preset's template is composed afresh from the style and previous, so it depends on both; a
// style without a row takes the text of the widget's own pieces.
std::optional<QString> MA2ElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, previous(), true);
    return styleParts().formatterText();
}

// As in the cue widget, each setter names the field and the signal that belongs to it.
void MA2ElapsedWidget::setObserveExecutors(WidgetMA2ObserveExecutors observe) {
    changeValue(&MA2ExecutorChoice::observeExecutors, observe, &MA2ElapsedWidget::observeExecutorsChanged);
}

void MA2ElapsedWidget::setExecutor(std::int64_t executor) {
    changeValue(&MA2ExecutorChoice::executor, executor, &MA2ElapsedWidget::executorChanged);
}

void MA2ElapsedWidget::setPage(std::int64_t page) {
    changeValue(&MA2ExecutorChoice::page, page, &MA2ElapsedWidget::pageChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(MA2ElapsedWidget::entry());
} // namespace

} // namespace kestrin
