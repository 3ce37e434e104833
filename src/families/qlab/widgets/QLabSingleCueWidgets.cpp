/*
 * Defines the latest-cue and playhead widgets as stored and edited: their text pieces, preset
 * styles, JSON form, editor fields and setters. Both kinds share one family of pieces and the same
 * icon switches, and differ in their choice: a cue type for one, a previous switch for the other.
 * Each description() ties these parts to the live handler of its kind, and the registrations at
 * the end enter both kinds in the registry. Setters pass through changeValue() with the signal
 * that belongs to the field.
 */
#include "families/qlab/widgets/QLabSingleCueWidgets.h"

#include "families/qlab/widgets/QLabCountdownText.h"
#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"
#include "foundation/StoredJson.h"
#include "foundation/StoredUuid.h"

namespace kestrin {

namespace {

using C = QLabLatestCustomComponent;
using Sort = WidgetCustomComponent::Sort;

// The custom label takes its name from the common widget texts, every other piece from the QLab
// ones. Notes are the only piece allowed to span lines.
WidgetCustomComponent piece(C raw, Sort sort, const char* name) {
    auto c = WidgetComponentFamily::piece(static_cast<std::int64_t>(raw), sort,
                                          raw == C::customLabel ? "WIDGET_COMMON" : "WIDGET_QLAB", name);
    c.canBeMultiline = raw == C::notes;
    return c;
}

// Any UUID, the all-zero one included; only a text that is none fails.
QUuid listAt(const nlohmann::ordered_json& object) { return stored::toUuid(stored::require(object, "cueList"), "cueList"); }

std::vector<C> numberName() { return {C::number, C::name}; }
// Used for the timing preset of both kinds and, through spacedPieces(), for their default custom
// pieces, so a change here alters both.
std::vector<C> numberNameTiming() { return {C::number, C::name, C::preWait, C::duration, C::postWait}; }

// A new widget's custom style: the timing style's pieces, a space between each two.
std::vector<std::int64_t> spacedPieces(const std::vector<C>& data) {
    std::vector<std::int64_t> pieces;
    for (const auto piece : data) {
        // The space goes before each piece but the first, so none leads or trails: number, name
        // and preWait become number, space, name, space, preWait. The five timing pieces give nine
        // entries.
        if (!pieces.empty()) pieces.push_back(static_cast<std::int64_t>(C::delimiterSpace));
        pieces.push_back(static_cast<std::int64_t>(piece));
    }
    return pieces;
}

} // namespace

std::vector<FieldChoice> qLabCueTypeChoices() {
    std::vector<FieldChoice> choices;
    for (const auto type : QLabCueTypes::selectableCases()) {
        const auto title = QLabCueTypes::title(type);
        // The form identifies a type by its enum number, whereas encode() stores the type's raw
        // text; the two are not interchangeable.
        choices.push_back({static_cast<std::int64_t>(type), QString::fromUtf8(title.data(), qsizetype(title.size()))});
    }
    return choices;
}

const WidgetComponentFamily& qLabLatestCustomComponents() {
    // Built once on the first call and kept for the life of the program, because both descriptions
    // hold a pointer to this family.
    static const auto family = [] {
        std::vector<WidgetCustomComponent> pieces{
            piece(C::listTitle, Sort::title, "LIST_TITLE"),     piece(C::cueTitle, Sort::title, "CUE_TITLE"),
            piece(C::qTitle, Sort::title, "Q_TITLE"),           piece(C::listName, Sort::data, "LIST"),
            piece(C::number, Sort::data, "CUE_NUMBER"),         piece(C::name, Sort::data, "CUE_NAME"),
            piece(C::typeLabel, Sort::data, "CUE_TYPE"),        piece(C::preWait, Sort::data, "CUE_PREWAIT"),
            piece(C::duration, Sort::data, "CUE_DURATION"),     piece(C::postWait, Sort::data, "CUE_POSTWAIT"),
            piece(C::notes, Sort::data, "CUE_NOTES"),           piece(C::customLabel, Sort::customLabel, "CUSTOM_LABEL"),
        };
        // Delimiters are added after the twelve pieces above.
        for (auto& d : WidgetComponentFamily::delimiters()) pieces.push_back(std::move(d));
        return WidgetComponentFamily("QLabLatestCustomComponent", std::move(pieces));
    }();
    return family;
}

// Reads back what encode() writes. The choice is filled in a local, so when a value is rejected by
// an exception no half-read choice gets out.
QLabLatestChoice QLabLatestChoice::decode(const nlohmann::ordered_json& object) {
    QLabLatestChoice c;
    const auto raw = stored::toString(stored::require(object, "cueType"), "cueType");
    const auto type = QLabCueTypes::fromRaw(raw);
    // An unknown type is an error rather than a default, since any substitute would make the
    // widget follow other cues than the stored ones.
    if (!type) throw StoredValueError("The value of \"cueType\" names no QLab cue type.");
    c.cueType = *type;
    c.cueList = listAt(object);
    decodeQLabIconSwitches(object, c.showTypeIcon, c.showContinueModeIcon);
    return c;
}
void QLabLatestChoice::encode(nlohmann::ordered_json& object) const {
    object["cueType"] = std::string(QLabCueTypes::rawValue(cueType));
    // QUuid writes lower-case digits in braces by default; here the braces are left out and the
    // letters raised, so an id beginning a1b2c3d4 is stored as A1B2C3D4.
    object["cueList"] = cueList.toString(QUuid::WithoutBraces).toUpper().toStdString();
    encodeQLabIconSwitches(object, showTypeIcon, showContinueModeIcon);
}
QLabPlayheadChoice QLabPlayheadChoice::decode(const nlohmann::ordered_json& object) {
    QLabPlayheadChoice c;
    // Stands where the latest-cue choice has its cue type; the remaining keys are the same in both
    // kinds.
    c.previous = stored::toBool(stored::require(object, "previous"), "previous");
    c.cueList = listAt(object);
    decodeQLabIconSwitches(object, c.showTypeIcon, c.showContinueModeIcon);
    return c;
}
void QLabPlayheadChoice::encode(nlohmann::ordered_json& object) const {
    object["previous"] = previous;
    object["cueList"] = cueList.toString(QUuid::WithoutBraces).toUpper().toStdString();
    encodeQLabIconSwitches(object, showTypeIcon, showContinueModeIcon);
}

// Both switches go through require(), with no default given here. The key names must match those
// in encodeQLabIconSwitches(), or saved widgets could not be read back.
void decodeQLabIconSwitches(const nlohmann::ordered_json& object, bool& showTypeIcon, bool& showContinueModeIcon) {
    showTypeIcon = stored::toBool(stored::require(object, "showTypeIcon"), "showTypeIcon");
    showContinueModeIcon = stored::toBool(stored::require(object, "showContinueModeIcon"), "showContinueModeIcon");
}
void encodeQLabIconSwitches(nlohmann::ordered_json& object, bool showTypeIcon, bool showContinueModeIcon) {
    object["showTypeIcon"] = showTypeIcon;
    object["showContinueModeIcon"] = showContinueModeIcon;
}

// Each row gives a style and the pieces its text is made of, in order. The table is a
// function-local static, so the reference returned stays valid.
const WidgetStyleTable<QLabLatestStyle, CuePresetStyle<QLabLatestStyle, C>>& QLabLatestWidget::styleTable() {
    using S = QLabLatestStyle;
    static const WidgetStyleTable<S, CuePresetStyle<S, C>> table({
        {S::number, nullptr, false, {C::number}},
        {S::numberName, nullptr, false, numberName()},
        {S::numberNameTiming, nullptr, false, numberNameTiming()},
    });
    return table;
}
QLabLatestStyle QLabLatestWidget::styleFromStored(std::int64_t raw) noexcept {
    // numberNameTiming is handed over as the fallback for a stored number that matches no style;
    // it is also the default style in description().
    return styleTable().fromStored(raw, QLabLatestStyle::numberNameTiming);
}
const WidgetStyleTable<QLabPlayheadStyle, CuePresetStyle<QLabPlayheadStyle, C>>& QLabPlayheadWidget::styleTable() {
    using S = QLabPlayheadStyle;
    // The playhead has no style with the number alone, so its presets start at number and name.
    static const WidgetStyleTable<S, CuePresetStyle<S, C>> table({
        {S::numberName, nullptr, false, numberName()},
        {S::numberNameTiming, nullptr, false, numberNameTiming()},
    });
    return table;
}
QLabPlayheadStyle QLabPlayheadWidget::styleFromStored(std::int64_t raw) noexcept {
    return styleTable().fromStored(raw, QLabPlayheadStyle::numberNameTiming);
}

const WidgetKindDescription& QLabLatestWidget::description() {
    using W = QLabLatestWidget;
    // Built on the first call, then shared by all widgets of the kind.
    static const auto d = WidgetKindDescription::handledBy<W, QLabLatestWidgetHandler>({
        .components = &qLabLatestCustomComponents(),
        .defaultPieces = spacedPieces(numberNameTiming()),
        .storedKeys = {"style", "customLabel", "cueType", "cueList", "showTypeIcon", "showContinueModeIcon"},
        .formFields = [] {
            auto fields = qLabIconFields<W>();
            // The picker is bound to the getter, the setter and the change signal of the cue type,
            // so an edit in the form takes the same path as a call to setCueType().
            fields.push_back(widgetFormField<W, QLabCueType>(
                "cueType", fieldforms::choice("WIDGET_QLAB_CUE_TYPE_LABEL", qLabCueTypeChoices), "qLabCueTypePicker",
                &W::cueType, &W::setCueType, &W::cueTypeChanged));
            return fields;
        }(),
        .defaultStyle = static_cast<int>(QLabLatestStyle::numberNameTiming),
    });
    return d;
}

const WidgetKindDescription& QLabPlayheadWidget::description() {
    using W = QLabPlayheadWidget;
    static const auto d = WidgetKindDescription::handledBy<W, QLabPlayheadWidgetHandler>({
        .components = &qLabLatestCustomComponents(),
        .defaultPieces = spacedPieces(numberNameTiming()),
        .storedKeys = {"style", "customLabel", "previous", "cueList", "showTypeIcon", "showContinueModeIcon"},
        // The previous switch is the editor's own row: its caption also reads mixed.
        .formFields = qLabIconFields<W>(),
        .defaultStyle = static_cast<int>(QLabPlayheadStyle::numberNameTiming),
    });
    return d;
}

void QLabLatestWidget::setCueType(QLabCueType type) {
    // changeValue() receives the field, the new value and the signal together; the three must name
    // the same property, or listeners would hear of the wrong one.
    changeValue(&QLabLatestChoice::cueType, type, &QLabLatestWidget::cueTypeChanged);
}
void QLabLatestWidget::setCueList(const QUuid& list) {
    changeValue(&QLabLatestChoice::cueList, list, &QLabLatestWidget::cueListChanged);
}
void QLabLatestWidget::setShowTypeIcon(bool show) {
    changeValue(&QLabLatestChoice::showTypeIcon, show, &QLabLatestWidget::showTypeIconChanged);
}
void QLabLatestWidget::setShowContinueModeIcon(bool show) {
    changeValue(&QLabLatestChoice::showContinueModeIcon, show, &QLabLatestWidget::showContinueModeIconChanged);
}
void QLabPlayheadWidget::setShowTypeIcon(bool show) {
    changeValue(&QLabPlayheadChoice::showTypeIcon, show, &QLabPlayheadWidget::showTypeIconChanged);
}
void QLabPlayheadWidget::setShowContinueModeIcon(bool show) {
    changeValue(&QLabPlayheadChoice::showContinueModeIcon, show, &QLabPlayheadWidget::showContinueModeIconChanged);
}
void QLabLatestWidget::connectionDidChange() {
    // A cue list id belongs to the connection it was chosen on, so it is replaced by the
    // placeholder that qLabSingleCueWarning() tests for. Once connected, the widget then asks for
    // a list. This happens before the base class handles the change.
    setCueList(qLabPlaceholderCueListId());
    DescribedCueWidget::connectionDidChange();
}
void QLabPlayheadWidget::connectionDidChange() {
    // Same reset as for the latest cue; the previous switch and the icon switches do not depend on
    // the connection and stay.
    setCueList(qLabPlaceholderCueListId());
    DescribedCueWidget::connectionDidChange();
}
void QLabPlayheadWidget::setPrevious(bool previous) {
    changeValue(&QLabPlayheadChoice::previous, previous, &QLabPlayheadWidget::previousChanged);
}
void QLabPlayheadWidget::setCueList(const QUuid& list) {
    changeValue(&QLabPlayheadChoice::cueList, list, &QLabPlayheadWidget::cueListChanged);
}

namespace {
// Constructed during static initialisation for the effect of registering. Nothing reads these two
// objects, but without them the kinds would not be entered here.
const WidgetKindRegistry::Registration latest(QLabLatestWidget::entry());
const WidgetKindRegistry::Registration playhead(QLabPlayheadWidget::entry());
} // namespace

} // namespace kestrin
