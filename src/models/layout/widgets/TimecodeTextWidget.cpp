#include "models/layout/widgets/TimecodeTextWidget.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetParts.h"

namespace kestrin {

namespace {

using Sort = WidgetCustomComponent::Sort;
using C = TimecodeCustomComponent;
using S = TimecodeWidgetStyle;

WidgetCustomComponent timecodePiece(C piece, Sort sort, const char* name) {
    return {static_cast<std::int64_t>(piece), sort, std::string("COMMON_TIMECODE_COMPONENT_FULL_") + name,
            std::string("COMMON_TIMECODE_COMPONENT_BRIEF_") + name,
            sort == Sort::title ? std::string("COMMON_TIMECODE_COMPONENT_FULL_") + name : std::string()};
}

} // namespace

WidgetComponentFamily timecodeComponentFamily(std::string name, bool freewheel) {
    std::vector<WidgetCustomComponent> all{
        timecodePiece(C::hours, Sort::data, "HH"),
        timecodePiece(C::minutes, Sort::data, "MM"),
        timecodePiece(C::seconds, Sort::data, "SS"),
        timecodePiece(C::frames, Sort::data, "FF"),
        timecodePiece(C::fractions, Sort::data, "FRACTIONS"),
    };
    if (freewheel) all.push_back(timecodePiece(C::freewheel, Sort::data, "FREEWHEEL"));
    all.push_back({static_cast<std::int64_t>(C::customLabel), Sort::customLabel,
                   "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL", "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""});
    all.push_back(timecodePiece(C::timecodeTitle, Sort::title, "TIMECODE_TITLE"));
    all.push_back(timecodePiece(C::mtcTitle, Sort::title, "MTC_TITLE"));
    all.push_back(timecodePiece(C::smpteTitle, Sort::title, "SMPTE_TITLE"));
    all.push_back(timecodePiece(C::ltcTitle, Sort::title, "LTC_TITLE"));
    for (auto& d : WidgetComponentFamily::delimiters()) all.push_back(std::move(d));
    return WidgetComponentFamily(std::move(name), std::move(all));
}

TimecodeStyleTable timecodeStyleTable(bool freewheel) {
    const auto preset = [freewheel](S style, C title, bool fractions) {
        std::vector<C> pieces{title, C::delimiterColon, C::delimiterSpace};
        if (freewheel) pieces.push_back(C::freewheel);
        for (const auto piece : {C::hours, C::delimiterColon, C::minutes, C::delimiterColon, C::seconds,
                                 C::delimiterPeriod, C::frames})
            pieces.push_back(piece);
        if (fractions) {
            pieces.push_back(C::delimiterSpace);
            pieces.push_back(C::fractions);
        }
        return TimecodePresetStyle{style, std::move(pieces)};
    };
    return TimecodeStyleTable({
        preset(S::tc_hhmmssFF, C::timecodeTitle, false),
        preset(S::mtc_hhmmssFF, C::mtcTitle, false),
        preset(S::smpte_hhmmssFF, C::smpteTitle, false),
        preset(S::ltc_hhmmssFF, C::ltcTitle, false),
        preset(S::tc_hhmmssFFfr, C::timecodeTitle, true),
        preset(S::mtc_hhmmssFFfr, C::mtcTitle, true),
        preset(S::smpte_hhmmssFFfr, C::smpteTitle, true),
        preset(S::ltc_hhmmssFFfr, C::ltcTitle, true),
    });
}

const std::array<TimecodeWidgetStyle, 8>& timecodeLegacyStyles(bool freewheel) {
    static const std::array<S, 8> styles{S::tc_hhmmssFF,   S::mtc_hhmmssFF,   S::smpte_hhmmssFF,
                                         S::tc_hhmmssFFfr, S::mtc_hhmmssFFfr, S::smpte_hhmmssFFfr,
                                         S::ltc_hhmmssFF,  S::ltc_hhmmssFFfr};
    static const std::array<S, 8> linear{S::tc_hhmmssFF, S::mtc_hhmmssFF, S::smpte_hhmmssFF, S::tc_hhmmssFF,
                                         S::mtc_hhmmssFF, S::smpte_hhmmssFF, S::ltc_hhmmssFF, S::ltc_hhmmssFF};
    return freewheel ? linear : styles;
}

QString composeTimecodePreset(const WidgetComponentFamily& family, const TimecodePresetStyle& row, bool tokens) {
    QString out;
    for (const auto piece : row.pieces) {
        const auto* component = family.component(static_cast<std::int64_t>(piece));
        if (!component) continue;
        // A style's name is its pieces' brief labels, separators included,
        // as the custom pieces show them ("␣" for a space).
        out += tokens ? family.formatterValue(*component) : component->labelBrief().resolved();
    }
    return out;
}

CueListTextWidget::Parts TimecodeTextWidget::decodeParts(const nlohmann::ordered_json& object, WidgetKind kind,
                                                         const WidgetMigrationIds& ids,
                                                         std::optional<ResolutionPreset> preset,
                                                         const WidgetComponentFamily& family) {
    if (!object.is_object() || object.contains("styleCustomStyleComponents"))
        return CueListTextWidget::decodeParts(object, kind, ids, preset, family);
    // An older form kept no custom pieces: the first preset's stand in.
    auto completed = object;
    std::vector<std::int64_t> pieces;
    const auto table = timecodeStyleTable(family.component(std::int64_t(C::freewheel)) != nullptr);
    for (const auto piece : table.row(S::tc_hhmmssFF)->pieces) pieces.push_back(static_cast<std::int64_t>(piece));
    completed["styleCustomStyleComponents"] = pieces;
    return CueListTextWidget::decodeParts(completed, kind, ids, preset, family);
}

} // namespace kestrin
