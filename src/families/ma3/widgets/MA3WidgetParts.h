#pragma once

#include "families/ma3/model/MA3WidgetData.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <vector>

namespace kestrin {

// "All" and "Data Pool": the console's own words, shown as they are.
QString label(WidgetMA3ObserveDataPools observe);

// The data pools and sequences a cue or elapsed widget follows, as stored:
// "observeDataPools" (1 or 2, absent: one pool), "dataPool" (absent: 1),
// "observeSequences" (1 or 2) and "sequence"; StoredValueError for an
// observation that names no case.
struct MA3SequenceChoice {
    WidgetMA3ObserveDataPools observeDataPools = WidgetMA3ObserveDataPools::pool;
    std::int64_t dataPool = 1;
    WidgetMA3ObserveSequences observeSequences = WidgetMA3ObserveSequences::sequence;
    std::int64_t sequence = 1;

    static MA3SequenceChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    WidgetMA3CueData data() const { return {observeDataPools, dataPool, observeSequences, sequence, std::nullopt}; }
    friend bool operator==(const MA3SequenceChoice&, const MA3SequenceChoice&) = default;
};

// The cue widget's choice, with the sequence master it shows: stored
// "selectedMaster" 1...11 (any other number the master fader).
struct MA3CueChoice : MA3SequenceChoice {
    MA3SelectedMaster selectedMaster = MA3SelectedMaster::master;

    static MA3CueChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    WidgetMA3CueData data() const {
        auto d = MA3SequenceChoice::data();
        d.selectedMaster = selectedMaster;
        return d;
    }
    friend bool operator==(const MA3CueChoice&, const MA3CueChoice&) = default;
};

// The master a master widget follows: one subtype kept per type, only the
// chosen type's used and stored. "dataPool" (absent: 1), "masterType" (2
// speed, 3 playback, else grand), "masterSubtype" (the chosen type's; one
// that names none reads as its first), "masterSubtypeInstance" (only when set).
struct MA3MasterChoice {
    std::int64_t dataPool = 1;
    MA3MasterType masterType = MA3MasterType::grand;
    MA3GrandMaster grand = MA3GrandMaster::master;
    MA3SpeedMaster speed = MA3SpeedMaster::speed1;
    MA3PlaybackMaster playback = MA3PlaybackMaster::playback1;
    std::optional<std::int64_t> instance;

    MA3MasterSubtype subtype() const;
    static MA3MasterChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    // The data pool only for a master that lives in one.
    WidgetMA3MasterData data() const;
    friend bool operator==(const MA3MasterChoice&, const MA3MasterChoice&) = default;
};

// The instance a grand master takes when it is chosen: 1 for those with
// instances, none for the others.
std::optional<std::int64_t> defaultInstance(MA3GrandMaster master);

// The pieces of each kind's custom style; the raw values are stored.
enum class MA3CueCustomComponent : std::int64_t {
    dataPoolTitle = 22, sequenceTitle = 1, cueTitle = 24, qTitle = 28, cueInfoTitle = 2, keyFunctionTitle = 3,
    keyStatusTitle = 4, faderFunctionTitle = 5, faderSourceTitle = 6, faderPositionTitle = 7,
    rotatoryKnobPositionTitle = 8, selectedMasterTitle = 9, dataPoolNumber = 23, sequenceNumber = 10,
    sequenceName = 25, cueNumber = 26, cueLabel = 27, cueInfo = 11, keyFunction = 12, keyStatus = 13,
    faderFunction = 14, faderSource = 15, faderPosition = 16, rotatoryKnobPosition = 17, selectedMaster = 18,
    value = 19, unit = 20, customLabel = 21,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& ma3CueCustomComponents();

enum class MA3ElapsedCustomComponent : std::int64_t {
    dataPoolTitle = 10, sequenceTitle = 1, elapsedTitle = 2, previousTitle = 52, dataPoolNumber = 11,
    sequenceNumber = 3, ssff = 4, mmss = 5, mmssff = 6, hhmmss = 7, hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& ma3ElapsedCustomComponents();

enum class MA3MasterCustomComponent : std::int64_t {
    dataPoolTitle = 10, masterTitle = 1, dataPoolNumber = 11, type = 2, subtype = 3, value = 4, unit = 5,
    keyFunction = 6, faderFunction = 7, faderSource = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& ma3MasterCustomComponents();

// Every occurrence of a token replaced by a fixed text, for the pieces a
// widget writes into its own template (selected master, type, unit).
QString replaceToken(QString text, std::int64_t raw, const QString& with);

// The rows of the data pools and sequences a widget of class W follows.
template <class W>
std::vector<WidgetFormField> ma3SequenceFields() {
    using P = WidgetMA3ObserveDataPools;
    using S = WidgetMA3ObserveSequences;
    auto pools = fieldforms::choice("WIDGET_MA3_DATA_POOLS_LABEL", [] {
        std::vector<FieldChoice> choices;
        for (const auto c : allObserveDataPools()) choices.push_back({static_cast<std::int64_t>(c), label(c)});
        return choices;
    });
    auto sequences = fieldforms::choice("WIDGET_MA3_SEQUENCES_LABEL", [] {
        std::vector<FieldChoice> choices;
        for (const auto c : allObserveSequences()) choices.push_back({static_cast<std::int64_t>(c), label(c)});
        return choices;
    });
    return {widgetFormField<W, P>("observeDataPools", std::move(pools), "ma3DataPoolsPicker", &W::observeDataPools,
                                  &W::setObserveDataPools, &W::observeDataPoolsChanged),
            widgetFormField<W, std::int64_t>(
                "dataPool", fieldforms::number("WIDGET_MA3_DATA_POOL_LABEL", "WIDGET_MA3_DATA_POOL_PLACEHOLDER", 1, 128),
                "ma3DataPoolField", &W::dataPool, &W::setDataPool, &W::dataPoolChanged)
                .shownOnlyWhen("observeDataPools", static_cast<std::int64_t>(P::pool)),
            widgetFormField<W, S>("observeSequences", std::move(sequences), "ma3SequencesPicker",
                                  &W::observeSequences, &W::setObserveSequences, &W::observeSequencesChanged),
            widgetFormField<W, std::int64_t>(
                "sequence", fieldforms::number("WIDGET_MA3_SEQUENCE_LABEL", "WIDGET_MA3_SEQUENCE_PLACEHOLDER", 1, 9999),
                "ma3SequenceField", &W::sequence, &W::setSequence, &W::sequenceChanged)
                .shownOnlyWhen("observeSequences", static_cast<std::int64_t>(S::sequence))};
}

} // namespace kestrin
