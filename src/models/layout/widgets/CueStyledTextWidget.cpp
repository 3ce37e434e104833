/*
 * Keeps a cue widget's style as a raw number, stores and reads it with the custom label as JSON,
 * and rebuilds the list subtitle from it whenever the style changes.
 */
#include "models/layout/widgets/CueStyledTextWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

namespace kestrin {

// Leaves the list subtitle unset: presetSubtitle() is pure virtual here and cannot be reached
// until the derived class is constructed.
CueStyledTextWidget::CueStyledTextWidget(Parts parts, int style, QString customLabel, std::int64_t cueList)
    : CueListTextWidget(std::move(parts), std::move(customLabel), cueList), style_(style) {}

void CueStyledTextWidget::refreshListSubtitle() {
    common().setListSubtitle(isCustomStyle() ? styleParts().subtitle() : presetSubtitle());
}

void CueStyledTextWidget::setStyleRaw(int style) {
    if (style == style_) return;
    style_ = style;
    // Comes before the signal, so a directly connected slot already reads the new subtitle.
    refreshListSubtitle();
    Q_EMIT styleChanged();
    propertyDidChange();
}

void CueStyledTextWidget::encodeStyle(nlohmann::ordered_json& object) const {
    object["style"] = style_;
    object["customLabel"] = customLabel().toStdString();
}

std::int64_t CueStyledTextWidget::decodeStyleRaw(const nlohmann::ordered_json& object) {
    // The full 64-bit range lets a number that names no style through, un-narrowed, to the
    // family's own mapping.
    return stored::toInteger(stored::require(object, "style"), "style", INT64_MIN, INT64_MAX);
}

QString CueStyledTextWidget::decodeCustomLabel(const nlohmann::ordered_json& object) {
    return QString::fromStdString(stored::toString(stored::require(object, "customLabel"), "customLabel"));
}

QString CueStyledTextWidget::decodeCustomLabel(const nlohmann::ordered_json& object, StoredCustomLabel presence) {
    if (presence == StoredCustomLabel::required) return decodeCustomLabel(object);
    // A null result from the lookup becomes an empty label.
    const auto* label = stored::find(object, "customLabel", presence == StoredCustomLabel::mayBeAbsentOrNull);
    return label ? QString::fromStdString(stored::toString(*label, "customLabel")) : QString();
}

QString CueStyledTextWidget::composePreset(const WidgetComponentFamily& family, const char* titleKey,
                                           bool spaceAfterTitle, const std::vector<std::int64_t>& pieces, bool tokens) {
    QString out;
    if (titleKey) {
        out = localized(titleKey);
        if (spaceAfterTitle) out += u' ';
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The blank goes only between pieces: title "Q" without a space and two pieces give "Q",
        // first piece, blank, second piece.
        if (i > 0) out += u' ';
        out += tokens ? formatterToken(pieces[i]) : family.component(pieces[i])->label().resolved();
    }
    return out;
}

} // namespace kestrin
