/*
 * Gives the cue widget its stored form, preset styles, text and executor settings. A preset style
 * is a row of pieces in styleTable, which compose turns into either a template for live values or
 * a readable subtitle. Stored numbers and widgets of the oldest overlay form are mapped onto the
 * same styles. The setters go through the base's changeValue, each with its own signal, and the
 * registration at the end enters the kind in the registry.
 */
#include "families/ma2/widgets/MA2CueWidget.h"

#include "families/ma2/widgets/MA2CueWidgetHandler.h"

namespace kestrin {

// Built on the first call and kept for the program's life, so the returned reference stays valid
// and the call also works during static initialization.
const WidgetKindDescription& MA2CueWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MA2CueWidget, MA2CueWidgetHandler>({
        .components = &ma2CueCustomComponents(),
        .defaultPieces = {5, 102, 7, 104, 9, 104, 3},
        .storedKeys = {"style", "customLabel", "observeExecutors", "executor", "page"},
        .formFields = ma2ExecutorFields<MA2CueWidget>(),
        .defaultStyle = static_cast<int>(MA2CueStyle::execDotPageCommandNumber),
    });
    return d;
}

// Custom has no row, as its pieces belong to the widget. The Q style puts no space before the
// number, while the cue style does: with cue 5, the Q title touches the 5.
const WidgetStyleTable<MA2CueStyle, MA2CueStyleRow>& MA2CueWidget::styleTable() {
    using C = MA2CueCustomComponent;
    constexpr C sp = C::delimiterSpace;
    constexpr C dot = C::delimiterPeriod;
    static const WidgetStyleTable<Style, MA2CueStyleRow> table({
        {Style::cueNumber, {C::cueTitle, sp, C::cueNumber}},
        {Style::qNumber, {C::qTitle, C::cueNumber}},
        {Style::execPageNumber, {C::executor, sp, C::page, sp, C::cueNumber}},
        {Style::execDotPageNumber, {C::executor, dot, C::page, sp, C::cueNumber}},
        {Style::execPageCommandNumber, {C::executor, sp, C::page, sp, C::command, sp, C::cueNumber}},
        {Style::execDotPageCommandNumber, {C::executor, dot, C::page, sp, C::command, sp, C::cueNumber}},
    });
    return table;
}

// Titles and delimiters add their formatter value in both forms; only data pieces differ. For
// execDotPageNumber the subtitle is the executor label, ".", the page label, a space and the cue
// number label, while the template has a token in place of each label.
QString MA2CueWidget::compose(const MA2CueStyleRow& row, bool tokens) {
    const auto& family = ma2CueCustomComponents();
    QString out;
    for (const auto piece : row.sequence) {
        const auto* component = family.component(static_cast<std::int64_t>(piece));
        // A piece the component family does not know is left out, and the rest of the row is still
        // composed.
        if (!component) continue;
        if (tokens || component->sort != WidgetCustomComponent::Sort::data)
            out += family.formatterValue(*component);
        else
            out += component->label().resolved();
    }
    return out;
}

// The fallback is the same style as defaultStyle in the description; keep the two equal, so that
// an unknown number reads like a new widget.
MA2CueWidget::Style MA2CueWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, Style::execDotPageCommandNumber);
}

std::shared_ptr<MA2CueWidget> MA2CueWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    const auto& d = description();
    // A legacy style outside the cases below keeps cueNumber, not the fallback styleFromStored
    // uses.
    Style style = Style::cueNumber;
    switch (legacy.style) {
    case LegacyWidgetStyle::styleA: style = Style::cueNumber; break;
    case LegacyWidgetStyle::styleB: style = Style::qNumber; break;
    case LegacyWidgetStyle::styleC: style = Style::execPageNumber; break;
    case LegacyWidgetStyle::styleD: style = Style::execDotPageNumber; break;
    case LegacyWidgetStyle::styleE: style = Style::execPageCommandNumber; break;
    case LegacyWidgetStyle::styleF: style = Style::execDotPageCommandNumber; break;
    case LegacyWidgetStyle::custom: style = Style::custom; break;
    default: break;
    }
    Stored stored{style, QString(), false, 0, {}};
    if (legacy.ma2) {
        stored.customLabel = legacy.ma2->customLabel;
        stored.values.observeExecutors = static_cast<WidgetMA2ObserveExecutors>(legacy.ma2->observeExecutors);
        stored.values.executor = legacy.ma2->executor;
        stored.values.page = legacy.ma2->page;
    }
    // The legacy custom pieces are handed over whichever style was chosen, not only for custom.
    return std::make_shared<MA2CueWidget>(
        legacyParts(legacy, staticKind, preset, *d.components, legacy.customStyleComponents), std::move(stored));
}

// Each setter pairs a field of MA2ExecutorChoice with the signal for that field; a wrong pairing
// would notify listeners of the wrong property.
void MA2CueWidget::setObserveExecutors(WidgetMA2ObserveExecutors observe) {
    changeValue(&MA2ExecutorChoice::observeExecutors, observe, &MA2CueWidget::observeExecutorsChanged);
}

void MA2CueWidget::setExecutor(std::int64_t executor) {
    changeValue(&MA2ExecutorChoice::executor, executor, &MA2CueWidget::executorChanged);
}

void MA2CueWidget::setPage(std::int64_t page) {
    changeValue(&MA2ExecutorChoice::page, page, &MA2CueWidget::pageChanged);
}

namespace {
const WidgetKindRegistry::Registration registration(MA2CueWidget::entry());
} // namespace

} // namespace kestrin
