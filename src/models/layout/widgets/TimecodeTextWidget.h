#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/layout/widgets/HeldBackData.h"
#include "models/network/midi/MSCShowControlText.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The styles every timecode kind shares; the raw value is stored.
enum class TimecodeWidgetStyle : int {
    tc_hhmmssFF = 1, mtc_hhmmssFF = 2, smpte_hhmmssFF = 3, ltc_hhmmssFF = 4, tc_hhmmssFFfr = 5, mtc_hhmmssFFfr = 6,
    smpte_hhmmssFFfr = 7, ltc_hhmmssFFfr = 8, custom = 9999,
};

// The pieces of a timecode text; the raw value is stored. Only the
// linear-timecode kind has the freewheel mark.
enum class TimecodeCustomComponent : std::int64_t {
    hours = 1, minutes = 2, seconds = 3, frames = 4, fractions = 5, freewheel = 6, customLabel = 7,
    timecodeTitle = 51, mtcTitle = 52, smpteTitle = 53, ltcTitle = 54,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};

// A kind's pieces in declaration order, the freewheel mark after the fractions when asked for.
WidgetComponentFamily timecodeComponentFamily(std::string name, bool freewheel);

// A preset timecode style: its pieces in order.
struct TimecodePresetStyle {
    TimecodeWidgetStyle style;
    std::vector<TimecodeCustomComponent> pieces;
};
using TimecodeStyleTable = WidgetStyleTable<TimecodeWidgetStyle, TimecodePresetStyle>;

// The eight presets: a title, ": ", (the freewheel mark,) hh:mm:ss.ff, and in
// the fractions styles a blank and the fractions.
TimecodeStyleTable timecodeStyleTable(bool freewheel);
// The styles the oldest form's A to H become: the linear-timecode kind
// never takes a fractions style from it.
const std::array<TimecodeWidgetStyle, 8>& timecodeLegacyStyles(bool freewheel);

// What a preset's pieces make: their template pieces (tokens) or brief
// labels (subtitle, a space written by its label), run together.
QString composeTimecodePreset(const WidgetComponentFamily& family, const TimecodePresetStyle& row, bool tokens);

// A text widget of one timecode: the styled cue text shape, except that a
// stored form without its custom pieces takes the kind's first preset.
// Main thread.
class TimecodeTextWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    // decodeParts of the styled shape, with the given pieces when none are stored.
    static Parts decodeParts(const nlohmann::ordered_json& object, WidgetKind kind, const WidgetMigrationIds& ids,
                             std::optional<ResolutionPreset> preset, const WidgetComponentFamily& family);

protected:
    using CueStyledTextWidget::CueStyledTextWidget;
};

// The timecode kind W of kind K; Freewheel for the linear-timecode kind.
template <class W, WidgetKind K, bool Freewheel>
class DescribedTimecodeWidget : public DescribedValuesWidget<W, TimecodeTextWidget, K, TimecodeWidgetStyle, CueNoValues> {
    using Described = DescribedValuesWidget<W, TimecodeTextWidget, K, TimecodeWidgetStyle, CueNoValues>;

public:
    using Style = TimecodeWidgetStyle;
    using Stored = typename Described::Stored;
    using Described::style;

    DescribedTimecodeWidget(CueListTextWidget::Parts parts, Stored stored)
        : Described(std::move(parts), std::move(stored)) {
        this->linkParts();
    }

    static const TimecodeStyleTable& styleTable() {
        static const TimecodeStyleTable table = timecodeStyleTable(Freewheel);
        return table;
    }
    static std::vector<std::int64_t> defaultPieces() {
        std::vector<std::int64_t> pieces;
        for (const auto piece : styleTable().row(Style::tc_hhmmssFF)->pieces) pieces.push_back(std::int64_t(piece));
        return pieces;
    }
    static const std::vector<Style>& allStyles() { return styleTable().styles(); }
    static Style styleFromStored(std::int64_t raw) noexcept {
        return styleTable().fromStored(raw, Style::tc_hhmmssFF);
    }
    static QString subtitle(Style style) {
        if (const auto* row = styleTable().row(style))
            return composeTimecodePreset(*W::description().components, *row, false);
        return localized("WIDGET_COMMON_STYLE_CUSTOM");
    }
    std::optional<QString> makeFormatterText() const override {
        if (const auto* row = styleTable().row(style()))
            return composeTimecodePreset(*W::description().components, *row, true);
        return this->styleParts().formatterText();
    }
    // What the handler is given: the shared settings and the kind's pieces.
    CueValuesHandlerSettings<CueNoValues> settingsFor(const WidgetData& data) {
        return {this->handlerSettings(data), {}, W::description().components};
    }
    // The kind's description: its pieces, its handler H and the stored keys
    // after the shared parts.
    template <class H>
    static WidgetKindDescription describedWith(const WidgetComponentFamily& components) {
        return WidgetKindDescription::handledBy<W, H>({
            .components = &components,
            .defaultPieces = defaultPieces(),
            .storedKeys = {"style", "customLabel"},
            .storedCustomLabel = StoredCustomLabel::mayBeAbsent,
        });
    }
    // The oldest form's timecode widget, with the default pieces and no
    // custom label; its styles A to H by timecodeLegacyStyles, any other the first preset.
    static std::shared_ptr<W> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset) {
        const auto& d = W::description();
        const auto raw = static_cast<int>(legacy.style);
        const Style style =
            raw >= 1 && raw <= 8 ? timecodeLegacyStyles(Freewheel)[std::size_t(raw - 1)] : Style::tc_hhmmssFF;
        return std::make_shared<W>(
            CueListTextWidget::legacyParts(legacy, K, preset, *d.components, d.defaultPieces),
            Stored{style, QString(), false, 0, {}});
    }

protected:
    QString presetSubtitle() const override { return subtitle(style()); }
};

// The live renderer of a timecode widget fed with an optional position M
// (none: not yet or no longer running): the template filled with the
// position's fields, "--" without one; drawn only when the text changed.
// Widget handler queue after construction.
template <class M>
class TimecodeTextHandler : public HeldBackData<CueRecordTextHandler<CueNoValues, std::optional<M>>, std::optional<M>> {
    using Base = HeldBackData<CueRecordTextHandler<CueNoValues, std::optional<M>>, std::optional<M>>;

public:
    using Base::Base;

    std::optional<QString> componentValue(int rawValue, const std::optional<M>& timecode) const override {
        using C = TimecodeCustomComponent;
        const QString none = QStringLiteral("--");
        switch (static_cast<C>(rawValue)) {
        case C::hours: return timecode ? TimecodeTexts::hoursText(*timecode) : none;
        case C::minutes: return timecode ? TimecodeTexts::minutesText(*timecode) : none;
        case C::seconds: return timecode ? TimecodeTexts::secondsText(*timecode) : none;
        case C::frames: return timecode ? TimecodeTexts::framesText(*timecode) : none;
        case C::fractions: return timecode ? TimecodeTexts::fractionsText(*timecode) : QStringLiteral("(.--s)");
        case C::freewheel:
            return timecode && timecode->errorCorrected ? QStringLiteral("*") : QString();
        case C::customLabel: return this->formatter().formatterCustomLabel();
        default: return std::nullopt;
        }
    }

protected:
    QString textOf(const std::optional<M>& timecode) const override { return this->fillTemplate(timecode); }
    void showTimecode(const std::optional<M>& timecode) { this->showHeldBack(timecode); }
};

} // namespace kestrin
