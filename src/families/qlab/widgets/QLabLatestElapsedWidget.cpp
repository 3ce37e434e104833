#include "families/qlab/widgets/QLabLatestElapsedWidget.h"

#include "families/qlab/widgets/QLabLatestElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

using C = QLabLatestElapsedCustomComponent;

// The template (tokens) or the subtitle (full labels) of a preset style:
// the list's name leads without a title of its own.
QString compose(const CueElapsedPreset<QLabLatestElapsedStyle>& row, bool previous, bool tokens) {
    const auto& family = qLabLatestElapsedCustomComponents();
    const auto piece = [&](std::int64_t raw) {
        return tokens ? formatterToken(raw) : family.component(raw)->label().resolved();
    };
    QString out;
    if (row.withLead) out = piece(static_cast<std::int64_t>(C::listName)) + u' ';
    return out + CueElapsedTextWidget::elapsedTitleText(previous) + piece(row.format);
}

} // namespace

const WidgetComponentFamily& qLabLatestElapsedCustomComponents() {
    static const auto family = WidgetComponentFamily::elapsed("QLabLatestElapsedCustomComponent", 52,
                                                              {{"WIDGET_QLAB", "LIST_TITLE", "LIST"}});
    return family;
}

const WidgetKindDescription& QLabLatestElapsedWidget::description() {
    using W = QLabLatestElapsedWidget;
    static const auto d = WidgetKindDescription::handledBy<W, QLabLatestElapsedWidgetHandler>({
        .components = &qLabLatestElapsedCustomComponents(),
        .defaultPieces = {std::int64_t(C::elapsedTitle), std::int64_t(C::delimiterColon),
                          std::int64_t(C::delimiterSpace), std::int64_t(C::ssff)},
        .storedKeys = {"style", "customLabel", "previous", "cueType", "cueList", "showTypeIcon", "showContinueModeIcon"},
        // The icon switches, then previous before the cue type.
        .formFields = [] {
            auto fields = qLabIconFields<W>();
            fields.push_back(widgetfields::elapsedPrevious());
            fields.push_back(widgetFormField<W, QLabCueType>(
                "cueType", fieldforms::choice("WIDGET_QLAB_CUE_TYPE_LABEL", qLabCueTypeChoices), "qLabCueTypePicker",
                &W::cueType, &W::setCueType, &W::cueTypeChanged));
            return fields;
        }(),
        .elapsedTitlePiece = std::int64_t(C::elapsedTitle),
        .previousTitlePiece = std::int64_t(C::previousTitle),
    });
    return d;
}

const WidgetStyleTable<QLabLatestElapsedStyle, CueElapsedPreset<QLabLatestElapsedStyle>>&
QLabLatestElapsedWidget::styleTable() {
    static const auto table = leadingElapsedPresets<Style>(qLabLatestElapsedCustomComponents());
    return table;
}

QString QLabLatestElapsedWidget::subtitle(Style style, bool previous) {
    if (const auto* row = styleTable().row(style)) return compose(*row, previous, false);
    return localized("WIDGET_COMMON_STYLE_CUSTOM");
}

std::optional<QString> QLabLatestElapsedWidget::makeFormatterText() const {
    if (const auto* row = styleTable().row(style())) return compose(*row, previous(), true);
    return styleParts().formatterText();
}

void QLabLatestElapsedWidget::setCueType(QLabCueType type) {
    changeValue(&QLabLatestChoice::cueType, type, &QLabLatestElapsedWidget::cueTypeChanged);
}
void QLabLatestElapsedWidget::setCueList(const QUuid& list) {
    changeValue(&QLabLatestChoice::cueList, list, &QLabLatestElapsedWidget::cueListChanged);
}
void QLabLatestElapsedWidget::setShowTypeIcon(bool show) {
    changeValue(&QLabLatestChoice::showTypeIcon, show, &QLabLatestElapsedWidget::showTypeIconChanged);
}
void QLabLatestElapsedWidget::setShowContinueModeIcon(bool show) {
    changeValue(&QLabLatestChoice::showContinueModeIcon, show, &QLabLatestElapsedWidget::showContinueModeIconChanged);
}
void QLabLatestElapsedWidget::connectionDidChange() {
    setCueList(qLabPlaceholderCueListId());
    DescribedElapsedWidget::connectionDidChange();
}

namespace {
const WidgetKindRegistry::Registration registration(QLabLatestElapsedWidget::entry());
} // namespace

} // namespace kestrin
