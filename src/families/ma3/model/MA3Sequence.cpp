/*
 * Reads the console's reports about a sequence, keeps a merged state and derives the running cue
 * and display texts from it. read fills only the fields that one message carries; merge lays them
 * over the kept sequence and lets a knob step move the value of the selected master. That master
 * is not stored but looked up from the fader function, through a table that also supplies labels
 * and units. The number formatting and the typed argument readers here serve the masters in
 * MA3Master.cpp as well.
 */
#include "families/ma3/model/MA3Sequence.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/osc/OSCArgument.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace kestrin {

std::optional<MA3KeyStatus> ma3KeyStatusFromRaw(std::int64_t raw) {
    // Other numbers give no status, so a merge keeps the earlier one.
    if (raw == 0) return MA3KeyStatus::keyUp;
    if (raw == 1) return MA3KeyStatus::keyDown;
    return std::nullopt;
}

QString label(MA3KeyStatus status) {
    return status == MA3KeyStatus::keyDown ? localized("WIDGET_MA3_KEY_STATUS_DOWN_LABEL")
                                           : localized("WIDGET_MA3_KEY_STATUS_UP_LABEL");
}

std::optional<MA3FaderSource> ma3FaderSourceFromRaw(std::int64_t raw) {
    switch (raw) {
    case 0: return MA3FaderSource::physicalRotatoryKnob;
    case 1: return MA3FaderSource::onScreenFaderCommand;
    // The numbering skips 2, which falls to the default and gives no source.
    case 3: return MA3FaderSource::physicalFader;
    default: return std::nullopt;
    }
}

QString label(MA3FaderSource source) {
    switch (source) {
    case MA3FaderSource::physicalRotatoryKnob: return localized("WIDGET_MA3_FADER_SOURCE_ROTARY_KNOB_LABEL");
    case MA3FaderSource::onScreenFaderCommand: return localized("WIDGET_MA3_FADER_SOURCE_ONSCREEN_LABEL");
    case MA3FaderSource::physicalFader: return localized("WIDGET_MA3_FADER_SOURCE_FADER_LABEL");
    }
    return {};
}

namespace {

using SM = MA3SelectedMaster;

// Ties a selected master to the fader name the console sends and to its two translation keys.
struct SelectedMasterRow {
    SM master;
    std::string_view faderName;
    const char* labelKey;
    const char* unitKey;
};

const std::array<SelectedMasterRow, 11>& selectedMasterRows() {
    // rowOf finds a row by position, so the rows must stand in the order of the enumeration's
    // numbers, starting at 1. A row out of place would give another master's label and unit.
    static const std::array<SelectedMasterRow, 11> rows{{
        {SM::master, "FaderMaster", "WIDGET_MA3_SELECTED_MASTER_MASTER_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::xFade, "FaderCrossFade", "WIDGET_MA3_SELECTED_MASTER_XFADE_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::xFadeA, "FaderCrossFadeA", "WIDGET_MA3_SELECTED_MASTER_XFADEA_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::xFadeB, "FaderCrossFadeB", "WIDGET_MA3_SELECTED_MASTER_XFADEB_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::temp, "FaderTemp", "WIDGET_MA3_SELECTED_MASTER_TEMP_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::rate, "FaderRate", "WIDGET_MA3_SELECTED_MASTER_RATE_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::speed, "FaderSpeed", "WIDGET_MA3_SELECTED_MASTER_SPEED_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_BPM"},
        {SM::highlight, "FaderHighlight", "WIDGET_MA3_SELECTED_MASTER_HIGHLIGHT_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::lowlight, "FaderLowlight", "WIDGET_MA3_SELECTED_MASTER_LOWLIGHT_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::solo, "FaderSolo", "WIDGET_MA3_SELECTED_MASTER_SOLO_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_PERCENT"},
        {SM::time, "FaderTime", "WIDGET_MA3_SELECTED_MASTER_TIME_LABEL", "WIDGET_MA3_SELECTED_MASTER_UNIT_SECONDs"},
    }};
    return rows;
}

// The index is not checked: the master's number must be 1 to 11, so a stored number has to pass
// ma3SelectedMasterFromStored first.
const SelectedMasterRow& rowOf(SM master) { return selectedMasterRows()[static_cast<std::size_t>(master) - 1]; }

// Tabs and Unicode space separators, the no-break space included, but not line breaks, which
// QString::trimmed would remove too.
bool isLineSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedSpaces(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isLineSpace(text[from])) ++from;
    while (to > from && isLineSpace(text[to - 1])) --to;
    // For text made only of blanks both ends meet and the result is empty.
    return text.mid(from, to - from);
}

} // namespace

const std::vector<MA3SelectedMaster>& allMA3SelectedMasters() {
    static const std::vector<SM> all = [] {
        std::vector<SM> out;
        for (const auto& row : selectedMasterRows()) out.push_back(row.master);
        return out;
    }();
    return all;
}

std::optional<MA3SelectedMaster> ma3SelectedMasterFromFaderName(std::string_view faderName) {
    // Whole names are compared, case included, so "FaderCrossFade" does not catch
    // "FaderCrossFadeA".
    for (const auto& row : selectedMasterRows())
        if (row.faderName == faderName) return row.master;
    return std::nullopt;
}

std::optional<MA3SelectedMaster> ma3SelectedMasterFromStored(std::int64_t stored) {
    // The upper bound is the number of rows in the table and must change with it.
    if (stored < 1 || stored > 11) return std::nullopt;
    return static_cast<SM>(stored);
}

QString label(MA3SelectedMaster master) { return localized(rowOf(master).labelKey); }
QString unitLabel(MA3SelectedMaster master) { return localized(rowOf(master).unitKey); }

QString ma3NumberText(double value) {
    // Infinity and NaN give an empty text.
    if (!std::isfinite(value)) return {};
    QLocale locale;
    // The decimal sign still follows the default locale; only the grouping of thousands is
    // dropped.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounding comes before the test for a whole number, so 99.96 is shown as "100" and not
    // "100.0", while 12.34 keeps one decimal as 12.3.
    const double tenths = std::round(value * 10.0) / 10.0;
    if (tenths == std::trunc(tenths)) return locale.toString(tenths, 'f', 0);
    return locale.toString(tenths, 'f', 1);
}

QString valueText(MA3SelectedMaster master, double percent) {
    switch (master) {
    // The same curve as for the speed masters in MA3Master.cpp, so 50 percent is shown as "60" in
    // both; a change to one belongs in the other.
    case SM::speed: return ma3NumberText(225.0 * std::pow(percent / 100.0, 1.907));
    case SM::time: return ma3NumberText(percent * 10.0 / 100.0);
    default: return ma3NumberText(percent);
    }
}

// "Main; 3.5 Blackout" splits into the sequence name "Main", the cue number "3.5" and the label
// "Blackout".
std::optional<MA3CueInfoParts> MA3CueInfoParts::split(const QString& cueInfo) {
    // The first semicolon separates; later ones stay in the cue part. The sequence name is taken
    // as it stands, without trimming.
    const auto semicolon = cueInfo.indexOf(u';');
    if (semicolon < 0) return std::nullopt;
    MA3CueInfoParts parts;
    parts.sequenceName = cueInfo.left(semicolon);
    // Trimmed before the search below, or the blank after the semicolon would be taken for the end
    // of the cue number.
    const QString rest = trimmedSpaces(cueInfo.mid(semicolon + 1));
    const auto blank = rest.indexOf(u' ');
    if (blank < 0) {
        parts.cueNumber = rest;
    } else {
        parts.cueNumber = rest.left(blank);
        // Trimmed again because several blanks may stand between the number and the label.
        parts.cueLabel = trimmedSpaces(rest.mid(blank + 1));
    }
    return parts;
}

namespace ma3args {

std::optional<std::string> text(const OSCArgument& argument) {
    // get_if returns null for another type, so a mismatch ends as an absent value and not as an
    // exception.
    if (const auto* s = std::get_if<std::string>(&argument.value())) return *s;
    return std::nullopt;
}

std::optional<QString> optionalText(const OSCArgument& argument) {
    if (const auto* s = std::get_if<std::string>(&argument.value())) return QString::fromStdString(*s);
    return std::nullopt;
}

std::optional<std::int32_t> integer(const OSCArgument& argument) {
    if (const auto* i = std::get_if<std::int32_t>(&argument.value())) return *i;
    return std::nullopt;
}

std::optional<float> finiteFloat(const OSCArgument& argument) {
    if (const auto* f = std::get_if<float>(&argument.value()); f && std::isfinite(*f)) return *f;
    return std::nullopt;
}

} // namespace ma3args

MA3Sequence MA3Sequence::read(std::int64_t dataPool, std::int64_t number, const std::vector<OSCArgument>& arguments) {
    using namespace ma3args;
    MA3Sequence s;
    s.dataPoolNumber = dataPool;
    s.number = number;
    const auto count = arguments.size();
    if (count < 2 || count > 4) return s;
    // A wrong-typed argument leaves its own field absent, nothing more.
    const auto function = optionalText(arguments[0]);
    const auto status = integer(arguments[1]);
    // Shared by the message with two arguments and the one with cue info, so both treat the
    // function and status alike.
    const auto keyForm = [&](std::optional<QString> cueInfo) {
        s.keyFunction = function;
        if (status) s.keyStatus = ma3KeyStatusFromRaw(*status);
        s.cueInfo = std::move(cueInfo);
    };
    if (count == 2) {
        keyForm(std::nullopt);
        return s;
    }
    const auto& third = arguments[2];
    if (count == 3) {
        // Text in third place makes this a key message with cue info. Anything else goes on to the
        // fader and knob forms.
        if (const auto info = optionalText(third)) {
            keyForm(info);
            return s;
        }
    }
    // The third argument's type picks the form; of any other type it fits none.
    const bool isFloat = std::holds_alternative<float>(third.value());
    const bool isInteger = std::holds_alternative<std::int32_t>(third.value());
    // Four arguments with text in third place also end here, with only the data pool and number
    // set.
    if (!isFloat && !isInteger) return s;
    s.faderFunction = function;
    if (status) s.faderSource = ma3FaderSourceFromRaw(*status);
    // A fourth argument that is not text leaves the cue info absent, and the fader fields are
    // still read.
    if (count == 4) s.cueInfo = optionalText(arguments[3]);
    if (isFloat) {
        // A value that is not finite is no value.
        if (const auto value = finiteFloat(third)) {
            s.faderPosition = clamp(static_cast<double>(*value), 0.0, 100.0);
            // The value is filed under the master that the function names. Without a function, or
            // with an unknown name, only the fader position is kept.
            if (function) {
                if (const auto master = ma3SelectedMasterFromFaderName(function->toStdString())) s.values[*master] = *value;
            }
        }
    } else if (const auto knob = integer(third)) {
        // A step of -300 is held as -100. It touches no entry in values, because the value it
        // moves is known only to the kept state.
        s.rotaryKnobPosition = clamp(std::int64_t(*knob), std::int64_t(-100), std::int64_t(100));
    }
    return s;
}

// Looked up on each call, so the answer changes as soon as a merge replaces the fader function.
std::optional<MA3SelectedMaster> MA3Sequence::selectedMaster() const {
    if (!faderFunction) return std::nullopt;
    return ma3SelectedMasterFromFaderName(faderFunction->toStdString());
}

void MA3Sequence::merge(const MA3Sequence& newer) {
    if (newer.cueInfo) cueInfo = newer.cueInfo;
    if (newer.keyFunction) keyFunction = newer.keyFunction;
    if (newer.keyStatus) keyStatus = newer.keyStatus;
    if (newer.faderFunction) faderFunction = newer.faderFunction;
    if (newer.faderSource) faderSource = newer.faderSource;
    if (newer.faderPosition) faderPosition = newer.faderPosition;
    // Must follow the update of the fader function: a report that names another master then acts
    // on that one, and a report without a function acts on the master kept so far.
    const auto master = selectedMaster();
    if (master) {
        // Only the selected master's entry is replaced; the values of the other masters stay.
        if (const auto it = newer.values.find(*master); it != newer.values.end()) values[*master] = it->second;
    }
    if (newer.rotaryKnobPosition) {
        rotaryKnobPosition = ma3args::clamp(*newer.rotaryKnobPosition, std::int64_t(-100), std::int64_t(100));
        if (master) {
            // The step moves a value that is already known: 50 with a step of -20 becomes 30.
            // Without an entry for the master nothing is created, as a step has no starting point.
            if (const auto it = values.find(*master); it != values.end())
                it->second = ma3args::clamp(it->second + static_cast<double>(*rotaryKnobPosition), 0.0, 100.0);
        }
    }
}

// A key status must be present, but whether up or down does not matter; the function's case is
// ignored.
bool MA3Sequence::isOff() const { return keyStatus && keyFunction && keyFunction->toLower() == u"off"; }

std::optional<MA3ElapsedCue> MA3Sequence::elapsedCue(std::chrono::steady_clock::time_point received) const {
    // Reports without a key status, such as fader moves, say nothing about a cue starting or
    // ending.
    if (!keyStatus) return std::nullopt;
    // Tested before the cue info, so an "Off" that carries cue info still gives an entry without a
    // cue.
    if (keyFunction && keyFunction->toLower() == u"off") return MA3ElapsedCue{std::nullopt, received, false};
    // Only the press counts; the release of the same key gives nothing and so cannot restart the
    // time. The moment is the caller's, as no clock is read here.
    if (cueInfo && *keyStatus == MA3KeyStatus::keyDown) return MA3ElapsedCue{cueInfo, received, true};
    return std::nullopt;
}

} // namespace kestrin
