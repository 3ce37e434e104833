/*
 * Defines the Eos elapsed widget: its custom pieces, kind description, presets, wording and
 * conversion from the older form. The style table drives both subtitle(), which words a style for
 * display, and makeFormatterText(), which builds the template the live handler fills. A style
 * without a row in the table is treated as custom in both.
 */
#include "families/eos/widgets/EosElapsedWidget.h"

#include "families/eos/widgets/EosElapsedWidgetHandler.h"

namespace kestrin {

using ElapsedComponent = EosElapsedCustomComponent;

// 52 is the raw value of the previous title, which lies outside the run of 1 to 9 used by the
// other pieces.
const WidgetComponentFamily& eosElapsedCustomComponents() {
    static const auto family =
        WidgetComponentFamily::elapsed("EosElapsedCustomComponent", 52, {{"WIDGET_EOS", "LIST_TITLE", "LIST_NUMBER"}});
    return family;
}

// The default pieces 2, 103, 104 and 4 are the elapsed title, a colon, a space and seconds with
// hundredths. The description also names both title pieces, 2 and 52, and the list number piece
// that makeFormatterText() relies on.
const WidgetKindDescription& EosElapsedWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<EosElapsedWidget, EosElapsedWidgetHandler>({
        .components = &eosElapsedCustomComponents(),
        .defaultPieces = {2, 103, 104, 4},
        .storedKeys = {"style", "customLabel", "previous", "cueList"},
        .formFields = {widgetfields::elapsedPrevious(),
                       widgetfields::cueList("WIDGET_EOS_CUE_LIST_LABEL", "WIDGET_EOS_CUE_LIST_PLACEHOLDER",
                                             "eosCueListField")},
        .followsCueList = true,
        .listNumberPiece = static_cast<std::int64_t>(ElapsedComponent::listNumber),
        .elapsedTitlePiece = static_cast<std::int64_t>(ElapsedComponent::elapsedTitle),
        .previousTitlePiece = static_cast<std::int64_t>(ElapsedComponent::previousTitle),
    });
    return d;
}

// The list leads with its number.
const WidgetStyleTable<EosElapsedStyle, CueElapsedPreset<EosElapsedStyle>>& EosElapsedWidget::styleTable() {
    static const auto table = leadingElapsedPresets<Style>(eosElapsedCustomComponents());
    return table;
}

namespace {

// Styles without a case, the first one among them, become elapsedssff. Two older styles, D and F,
// end up as the same new one, so the mapping cannot be reversed.
EosElapsedStyle legacyStyle(LegacyWidgetStyle style) {
    using Style = EosElapsedStyle;
    switch (style) {
    case LegacyWidgetStyle::styleB: return Style::elapsedmmssff;
    case LegacyWidgetStyle::styleC: return Style::elapsedhhmmssff;
    case LegacyWidgetStyle::styleD: return Style::listElapsedssff;
    case LegacyWidgetStyle::styleE: return Style::listElapsedmmssff;
    // The older form's sixth style showed seconds, not hours.
    case LegacyWidgetStyle::styleF: return Style::listElapsedssff;
    case LegacyWidgetStyle::custom: return Style::custom;
    default: return Style::elapsedssff;
    }
}

} // namespace

// The result is the optional list wording, then the elapsed or previous title, then the label of
// the time format. The format's component is used without a test, so each row of the table must
// name a format the family contains.
QString EosElapsedWidget::subtitle(Style style, bool previous) {
    const auto* row = styleTable().row(style);
    if (!row) return localized("WIDGET_COMMON_STYLE_CUSTOM");
    QString out;
    if (row->withLead) out = localized("WIDGET_EOS_COMPONENT_FULL_LIST_NUMBER") + u' ';
    const auto& format = *eosElapsedCustomComponents().component(row->format);
    return out + elapsedTitleText(previous) + localized(format.labelKey.c_str());
}

// For a preset, the list number is written in as plain text and only the time stays a token. With
// list 12 the text is the list title, 12, the elapsed or previous title and the token, so a change
// of list needs a new template.
std::optional<QString> EosElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) {
        QString out;
        if (row->withLead) {
            out = localized("WIDGET_EOS_COMPONENT_FULL_LIST_TITLE") + u' ' + QString::number(cueList()) + u' ';
        }
        return out + elapsedTitleText(previous()) + formatterToken(row->format);
    }
    // The piece is optional in the description type; it can be read directly because description()
    // sets it.
    return customFormatterText(*description().listNumberPiece);
}

// Default pieces are passed in place of the older ones, even if the older style was custom.
// Previous starts off and the custom label empty.
std::shared_ptr<EosElapsedWidget> EosElapsedWidget::fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
    const auto& d = description();
    return std::make_shared<EosElapsedWidget>(legacyParts(legacy, staticKind, preset, *d.components, d.defaultPieces),
                                              Stored{legacyStyle(legacy.style), QString(), false, legacy.cueList, {}});
}

namespace {
const WidgetKindRegistry::Registration registration(EosElapsedWidget::entry());
} // namespace

} // namespace kestrin
