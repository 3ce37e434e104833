/*
 * Names, numbers and scales the console's masters, and folds the reports about one master into a
 * kept state. A single table of grand masters feeds their list, raw lookup, labels, units and
 * instance titles, while speed and playback masters are plain numbered ranges. The label, unit and
 * value functions ask typeOf which alternative the variant holds before they take it out. read
 * turns one message into a partly filled MA3Master, where an absent field means "not reported",
 * and merge lays that over the state held so far.
 */
#include "families/ma3/model/MA3Master.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/LocalizedStrings.h"
#include "models/network/osc/OSCArgument.h"

#include <cmath>

namespace kestrin {

const std::vector<MA3MasterType>& allMA3MasterTypes() {
    static const std::vector<MA3MasterType> all{MA3MasterType::grand, MA3MasterType::speed, MA3MasterType::playback};
    return all;
}

QString label(MA3MasterType type) {
    switch (type) {
    case MA3MasterType::grand: return localized("WIDGET_MA3_MASTER_TYPE_GRAND_LABEL");
    case MA3MasterType::speed: return localized("WIDGET_MA3_MASTER_TYPE_SPEED_LABEL");
    case MA3MasterType::playback: return localized("WIDGET_MA3_MASTER_TYPE_PLAYBACK_LABEL");
    }
    // Reached only by a number cast to the enumeration that names none of its cases; the text is
    // then null.
    return {};
}

namespace {

using G = MA3GrandMaster;

// What the lookups need to know about one grand master.
struct GrandRow {
    G master;
    // The middle of a translation key: "PROGRAMTIME" leads to
    // "WIDGET_MA3_GRAND_MASTER_PROGRAMTIME_LABEL", so a change here changes the key looked up.
    const char* name;
    const char* unit; // null: the rate's "∞"
    bool instance;
};

// A grand master without a row is missing from the list, is refused by the raw lookup and gets the
// label of the first row.
const std::vector<GrandRow>& grandRows() {
    static const std::vector<GrandRow> rows{
        {G::master, "MASTER", "PERCENT", false},        {G::world, "WORLD", "PERCENT", true},
        {G::highlight, "HIGHLIGHT", "PERCENT", true},    {G::lowlight, "LOWLIGHT", "PERCENT", true},
        {G::solo, "SOLO", "PERCENT", true},              {G::rate, "RATE", nullptr, false},
        {G::speed, "SPEED", "BPM", false},               {G::programTime, "PROGRAMTIME", "SECONDS", true},
        {G::programXFade, "PROGRAMXFADE", "SECONDS", true}, {G::soundOut, "SOUNDOUT", "PERCENT", false},
    };
    return rows;
}

const GrandRow& rowOf(G master) {
    for (const auto& row : grandRows())
        if (row.master == master) return row;
    // The fallback for a value without a row, which is why the table must never be empty.
    return grandRows().front();
}

// A fader percentage scaled as the console shows BPM and rates.
double curve(double factor, double percent) { return factor * std::pow(percent / 100.0, 1.907); }

} // namespace

const std::vector<MA3GrandMaster>& allMA3GrandMasters() {
    // Built from the table on the first call, so the list follows the row order and cannot drift
    // from it.
    static const std::vector<G> all = [] {
        std::vector<G> out;
        for (const auto& row : grandRows()) out.push_back(row.master);
        return out;
    }();
    return all;
}

const std::vector<MA3SpeedMaster>& allMA3SpeedMasters() {
    static const std::vector<MA3SpeedMaster> all = [] {
        std::vector<MA3SpeedMaster> out;
        // The enumeration names only the first and last numbers; its underlying type is int, so
        // the casts of 2 to 15 are valid values too.
        for (int n = 1; n <= 16; ++n) out.push_back(static_cast<MA3SpeedMaster>(n));
        return out;
    }();
    return all;
}

const std::vector<MA3PlaybackMaster>& allMA3PlaybackMasters() {
    static const std::vector<MA3PlaybackMaster> all = [] {
        std::vector<MA3PlaybackMaster> out;
        for (int n = 1; n <= 50; ++n) out.push_back(static_cast<MA3PlaybackMaster>(n));
        return out;
    }();
    return all;
}

std::optional<MA3GrandMaster> ma3GrandMasterFromRaw(std::int64_t raw) {
    // The table is searched instead of testing a range because the numbers have a gap: 9 and 13
    // are found, 11 is not.
    for (const auto& row : grandRows())
        if (static_cast<std::int64_t>(row.master) == raw) return row.master;
    return std::nullopt;
}

std::optional<MA3SpeedMaster> ma3SpeedMasterFromRaw(std::int64_t raw) {
    // The range is tested on the full 64 bits before the cast narrows to int; otherwise 4294967297
    // would pass as 1.
    if (raw < 1 || raw > 16) return std::nullopt;
    return static_cast<MA3SpeedMaster>(raw);
}

std::optional<MA3PlaybackMaster> ma3PlaybackMasterFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 50) return std::nullopt;
    return static_cast<MA3PlaybackMaster>(raw);
}

std::optional<MA3GrandMaster> ma3GrandMasterFromUserEnvFader(std::string_view faderName) {
    if (faderName == "FaderHighlight") return G::highlight;
    if (faderName == "FaderLowlight") return G::lowlight;
    if (faderName == "FaderSolo") return G::solo;
    // In this message the name means the program time. The same text in a sequence message selects
    // that sequence's own time master, so the two lookups are not interchangeable.
    if (faderName == "FaderTime") return G::programTime;
    if (faderName == "FaderCrossFade") return G::programXFade;
    return std::nullopt;
}

MA3MasterType typeOf(const MA3MasterSubtype& subtype) {
    if (std::holds_alternative<MA3SpeedMaster>(subtype)) return MA3MasterType::speed;
    if (std::holds_alternative<MA3PlaybackMaster>(subtype)) return MA3MasterType::playback;
    // Whatever is not speed or playback counts as grand. A further alternative in the variant
    // needs its own test above, or std::get for a grand master would throw.
    return MA3MasterType::grand;
}

std::int64_t rawValue(const MA3MasterSubtype& subtype) {
    // The number alone does not identify a master: the first grand, speed and playback masters all
    // give 1.
    return std::visit([](auto s) { return static_cast<std::int64_t>(s); }, subtype);
}

QString label(const MA3MasterSubtype& subtype) {
    const auto raw = rawValue(subtype);
    switch (typeOf(subtype)) {
    case MA3MasterType::grand:
        return localized(("WIDGET_MA3_GRAND_MASTER_" + std::string(rowOf(std::get<G>(subtype)).name) + "_LABEL").c_str());
    case MA3MasterType::speed:
        // Number 16 is the BPM master and has a label of its own; 1 to 15 share one text with the
        // number filled in.
        if (raw == 16) return localized("WIDGET_MA3_SPEED_MASTER_BPM_LABEL");
        return Texts::build("WIDGET_MA3_SPEED_MASTER_SPEED_LABEL", raw).resolved();
    case MA3MasterType::playback: return Texts::build("WIDGET_MA3_PLAYBACK_MASTER_LABEL", raw).resolved();
    }
    return {};
}

QString unitLabel(const MA3MasterSubtype& subtype) {
    switch (typeOf(subtype)) {
    case MA3MasterType::grand: {
        const auto* unit = rowOf(std::get<G>(subtype)).unit;
        // This must come before the key is built, since a std::string cannot be made from a null
        // pointer.
        if (!unit) return QStringLiteral("∞");
        return localized(("WIDGET_MA3_GRAND_MASTER_UNIT_" + std::string(unit)).c_str());
    }
    case MA3MasterType::speed: return localized("WIDGET_MA3_SPEED_MASTER_UNIT_BPM");
    case MA3MasterType::playback: return localized("WIDGET_MA3_PLAYBACK_MASTER_UNIT_PERCENT");
    }
    return {};
}

std::optional<QString> instanceLabel(const MA3MasterSubtype& subtype) {
    // The type is tested first because std::get throws when the variant holds another alternative.
    if (typeOf(subtype) != MA3MasterType::grand) return std::nullopt;
    const auto master = std::get<G>(subtype);
    if (!rowOf(master).instance) return std::nullopt;
    return master == G::world ? localized("WIDGET_MA3_GRAND_MASTER_INSTANCE_WORLD_LABEL")
                              : localized("WIDGET_MA3_GRAND_MASTER_INSTANCE_USER_ENV_LABEL");
}

bool usesDataPool(const MA3MasterSubtype& subtype) {
    return typeOf(subtype) == MA3MasterType::grand && std::get<G>(subtype) == G::world;
}

QString valueText(const MA3MasterSubtype& subtype, double percent) {
    switch (typeOf(subtype)) {
    case MA3MasterType::grand:
        switch (std::get<G>(subtype)) {
        // At 50 percent the curve gives 0.5 to the power 1.907, about 0.2666; times 375 that is
        // shown as "100", and times 225, for speed, as "60".
        case G::rate: return ma3NumberText(curve(375.0, percent));
        case G::speed: return ma3NumberText(curve(225.0, percent));
        case G::programTime:
        // The full fader stands for ten seconds, so 37 percent is shown as "3.7".
        case G::programXFade: return ma3NumberText(percent * 10.0 / 100.0);
        default: return ma3NumberText(percent);
        }
    case MA3MasterType::speed: return ma3NumberText(curve(225.0, percent));
    case MA3MasterType::playback: return ma3NumberText(percent);
    }
    return {};
}

std::size_t MA3MasterAddressHash::operator()(const MA3MasterAddress& a) const noexcept {
    std::size_t h = static_cast<std::size_t>(a.type) * 1000003u;
    // The variant's index is mixed in so that equal numbers of different types part: speed 1 gives
    // 32 and playback 1 gives 33. The hash covers the same three fields that equality compares.
    h ^= std::hash<std::int64_t>()(rawValue(a.subtype) * 31 + static_cast<std::int64_t>(a.subtype.index()));
    h = h * 1000003u ^ (a.instance ? std::hash<std::int64_t>()(*a.instance) : 0x9e3779b9u);
    return h;
}

MA3Master MA3Master::read(std::optional<std::int64_t> dataPool, const MA3MasterAddress& address,
                          const std::vector<OSCArgument>& arguments) {
    using namespace ma3args;
    MA3Master m;
    m.dataPoolNumber = dataPool;
    m.typeSubtype = address;
    const auto count = arguments.size();
    // This also guards the reads of the first two arguments below.
    if (count < 2 || count > 3) return m;
    // A wrong-typed argument leaves its own field absent, nothing more.
    const auto function = optionalText(arguments[0]);
    const auto status = integer(arguments[1]);
    if (count == 2) {
        m.keyFunction = function;
        // A status number without a meaning leaves the status absent, while the key function is
        // still kept.
        if (status) m.keyStatus = ma3KeyStatusFromRaw(*status);
        return m;
    }
    // The third argument's type picks the form; of any other type it fits none.
    const auto& third = arguments[2];
    const bool isFloat = std::holds_alternative<float>(third.value());
    if (!isFloat && !std::holds_alternative<std::int32_t>(third.value())) return m;
    m.faderFunction = function;
    if (status) m.faderSource = ma3FaderSourceFromRaw(*status);
    if (isFloat) {
        // A value that is not finite is no value.
        if (const auto value = finiteFloat(third)) {
            // A report of 104.0 is held as 100.0.
            m.faderPosition = clamp(static_cast<double>(*value), 0.0, 100.0);
            m.value = m.faderPosition;
        }
    } else if (const auto knob = integer(third)) {
        // A step is relative, so value stays absent here; merge applies the step to the value it
        // keeps.
        m.rotaryKnobPosition = clamp(std::int64_t(*knob), std::int64_t(-100), std::int64_t(100));
    }
    return m;
}

// The data pool and address are neither compared nor changed, so the caller must pass a report
// about the same master.
void MA3Master::merge(const MA3Master& newer) {
    if (newer.keyFunction) keyFunction = newer.keyFunction;
    if (newer.keyStatus) keyStatus = newer.keyStatus;
    if (newer.faderFunction) faderFunction = newer.faderFunction;
    if (newer.faderSource) faderSource = newer.faderSource;
    if (newer.faderPosition) faderPosition = newer.faderPosition;
    if (newer.value) value = newer.value;
    if (newer.rotaryKnobPosition) {
        rotaryKnobPosition = ma3args::clamp(*newer.rotaryKnobPosition, std::int64_t(-100), std::int64_t(100));
        // The step comes after any new value has been taken over. A kept 95 with a step of 10 ends
        // at 100; without a kept value there is nothing to move. The fader position is not moved.
        if (value) value = ma3args::clamp(*value + static_cast<double>(*rotaryKnobPosition), 0.0, 100.0);
    }
}

} // namespace kestrin
