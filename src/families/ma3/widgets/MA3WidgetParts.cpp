#include "families/ma3/widgets/MA3WidgetParts.h"

#include "foundation/StoredJson.h"

namespace kestrin {

namespace {

using Sort = WidgetCustomComponent::Sort;

// One piece named prefix_COMPONENT_FULL_name and prefix_COMPONENT_BRIEF_name.
WidgetCustomComponent ma3Piece(std::int64_t raw, Sort sort, const char* name, const char* prefix = "WIDGET_MA3") {
    return WidgetComponentFamily::piece(raw, sort, prefix, name);
}

WidgetComponentFamily familyOf(std::string name, std::vector<WidgetCustomComponent> pieces) {
    return WidgetComponentFamily::withDelimiters(std::move(name), std::move(pieces));
}

std::int64_t integerAt(const nlohmann::ordered_json& object, const char* key) {
    return stored::toInteger(stored::require(object, key), key, INT64_MIN, INT64_MAX);
}

// Absent or null: the default.
std::optional<std::int64_t> optionalIntegerAt(const nlohmann::ordered_json& object, const char* key) {
    const auto* value = stored::find(object, key);
    if (!value || value->is_null()) return std::nullopt;
    return stored::toInteger(*value, key, INT64_MIN, INT64_MAX);
}

template <class E>
E observationFrom(std::int64_t raw, const char* key) {
    if (raw != 1 && raw != 2) throw StoredValueError("The value of \"" + std::string(key) + "\" is not 1 or 2.");
    return static_cast<E>(raw);
}

} // namespace

QString label(WidgetMA3ObserveDataPools observe) {
    return observe == WidgetMA3ObserveDataPools::all ? QStringLiteral("All") : QStringLiteral("Data Pool");
}

MA3SequenceChoice MA3SequenceChoice::decode(const nlohmann::ordered_json& object) {
    MA3SequenceChoice choice;
    if (const auto raw = optionalIntegerAt(object, "observeDataPools"))
        choice.observeDataPools = observationFrom<WidgetMA3ObserveDataPools>(*raw, "observeDataPools");
    choice.dataPool = optionalIntegerAt(object, "dataPool").value_or(1);
    choice.observeSequences =
        observationFrom<WidgetMA3ObserveSequences>(integerAt(object, "observeSequences"), "observeSequences");
    choice.sequence = integerAt(object, "sequence");
    return choice;
}

void MA3SequenceChoice::encode(nlohmann::ordered_json& object) const {
    object["observeDataPools"] = static_cast<int>(observeDataPools);
    object["dataPool"] = dataPool;
    object["observeSequences"] = static_cast<int>(observeSequences);
    object["sequence"] = sequence;
}

MA3CueChoice MA3CueChoice::decode(const nlohmann::ordered_json& object) {
    MA3CueChoice choice;
    static_cast<MA3SequenceChoice&>(choice) = MA3SequenceChoice::decode(object);
    choice.selectedMaster =
        ma3SelectedMasterFromStored(integerAt(object, "selectedMaster")).value_or(MA3SelectedMaster::master);
    return choice;
}

void MA3CueChoice::encode(nlohmann::ordered_json& object) const {
    MA3SequenceChoice::encode(object);
    object["selectedMaster"] = static_cast<int>(selectedMaster);
}

std::optional<std::int64_t> defaultInstance(MA3GrandMaster master) {
    if (instanceLabel(master)) return 1;
    return std::nullopt;
}

MA3MasterSubtype MA3MasterChoice::subtype() const {
    switch (masterType) {
    case MA3MasterType::grand: return grand;
    case MA3MasterType::speed: return speed;
    case MA3MasterType::playback: return playback;
    }
    return grand;
}

MA3MasterChoice MA3MasterChoice::decode(const nlohmann::ordered_json& object) {
    MA3MasterChoice choice;
    choice.dataPool = optionalIntegerAt(object, "dataPool").value_or(1);
    const auto type = integerAt(object, "masterType");
    choice.masterType = type == 2 ? MA3MasterType::speed : type == 3 ? MA3MasterType::playback : MA3MasterType::grand;
    const auto subtype = integerAt(object, "masterSubtype");
    switch (choice.masterType) {
    case MA3MasterType::grand:
        choice.grand = ma3GrandMasterFromRaw(subtype).value_or(MA3GrandMaster::master);
        break;
    case MA3MasterType::speed: choice.speed = ma3SpeedMasterFromRaw(subtype).value_or(MA3SpeedMaster::speed1); break;
    case MA3MasterType::playback:
        choice.playback = ma3PlaybackMasterFromRaw(subtype).value_or(MA3PlaybackMaster::playback1);
        break;
    }
    // A missing instance overrides the grand master's default one.
    choice.instance = optionalIntegerAt(object, "masterSubtypeInstance");
    return choice;
}

void MA3MasterChoice::encode(nlohmann::ordered_json& object) const {
    object["dataPool"] = dataPool;
    object["masterType"] = static_cast<int>(masterType);
    object["masterSubtype"] = rawValue(subtype());
    if (instance) object["masterSubtypeInstance"] = *instance;
}

WidgetMA3MasterData MA3MasterChoice::data() const {
    const auto s = subtype();
    return {usesDataPool(s) ? std::optional(dataPool) : std::nullopt, {masterType, s, instance}};
}

const WidgetComponentFamily& ma3CueCustomComponents() {
    static const auto family = [] {
        using S = Sort;
        return familyOf(
            "MA3CueCustomComponent",
            {ma3Piece(22, S::title, "DATA_POOL_TITLE"), ma3Piece(1, S::title, "SEQUENCE_TITLE"),
             ma3Piece(24, S::title, "CUE_TITLE"), ma3Piece(28, S::title, "Q_TITLE"),
             ma3Piece(2, S::title, "CUE_INFO_TITLE"), ma3Piece(3, S::title, "KEY_FUNCTION_TITLE"),
             ma3Piece(4, S::title, "KEY_STATUS_TITLE"), ma3Piece(5, S::title, "FADER_FUNCTION_TITLE"),
             ma3Piece(6, S::title, "FADER_SOURCE_TITLE"), ma3Piece(7, S::title, "FADER_POSITION_TITLE"),
             ma3Piece(8, S::title, "ROTARY_KNOB_POSITION_TITLE"), ma3Piece(9, S::title, "SELECTED_MASTER_TITLE"),
             ma3Piece(23, S::data, "DATA_POOL_NUMBER"), ma3Piece(10, S::data, "SEQUENCE_NUMBER"),
             ma3Piece(25, S::data, "SEQUENCE_NAME"), ma3Piece(26, S::data, "CUE_NUMBER"),
             ma3Piece(27, S::data, "CUE_LABEL"), ma3Piece(11, S::data, "CUE_INFO"),
             ma3Piece(12, S::data, "KEY_FUNCTION"), ma3Piece(13, S::data, "KEY_STATUS"),
             ma3Piece(14, S::data, "FADER_FUNCTION"), ma3Piece(15, S::data, "FADER_SOURCE"),
             ma3Piece(16, S::data, "FADER_POSITION"), ma3Piece(17, S::data, "ROTARY_KNOB_POSITION"),
             ma3Piece(18, S::data, "SELECT_MASTER"), ma3Piece(19, S::data, "VALUE"), ma3Piece(20, S::data, "UNIT"),
             ma3Piece(21, S::customLabel, "CUSTOM_LABEL", "WIDGET_COMMON")});
    }();
    return family;
}

const WidgetComponentFamily& ma3ElapsedCustomComponents() {
    static const auto family = [] {
        using S = Sort;
        constexpr const char* common = "WIDGET_COMMON";
        return familyOf("MA3ElapsedCustomComponent",
                        {ma3Piece(10, S::title, "DATA_POOL_TITLE"), ma3Piece(1, S::title, "SEQUENCE_TITLE"),
                         ma3Piece(2, S::title, "ELAPSED_TITLE", common),
                         ma3Piece(52, S::title, "PREVIOUS_ELAPSED_TITLE", common),
                         ma3Piece(11, S::data, "DATA_POOL_NUMBER"), ma3Piece(3, S::data, "SEQUENCE_NUMBER"),
                         ma3Piece(4, S::data, "TIME_FORMAT_SSFF", common), ma3Piece(5, S::data, "TIME_FORMAT_MMSS", common),
                         ma3Piece(6, S::data, "TIME_FORMAT_MMSSFF", common),
                         ma3Piece(7, S::data, "TIME_FORMAT_HHMMSS", common),
                         ma3Piece(8, S::data, "TIME_FORMAT_HHMMSSFF", common),
                         ma3Piece(9, S::customLabel, "CUSTOM_LABEL", common)});
    }();
    return family;
}

const WidgetComponentFamily& ma3MasterCustomComponents() {
    static const auto family = [] {
        using S = Sort;
        return familyOf("MA3MasterCustomComponent",
                        {ma3Piece(10, S::title, "DATA_POOL_TITLE"), ma3Piece(1, S::title, "MASTER_TITLE"),
                         ma3Piece(11, S::data, "DATA_POOL_NUMBER"), ma3Piece(2, S::data, "MASTER_TYPE"),
                         ma3Piece(3, S::data, "MASTER"), ma3Piece(4, S::data, "VALUE"), ma3Piece(5, S::data, "UNIT"),
                         ma3Piece(6, S::data, "KEY_FUNCTION"), ma3Piece(7, S::data, "FADER_FUNCTION"),
                         ma3Piece(8, S::data, "FADER_SOURCE"),
                         ma3Piece(9, S::customLabel, "CUSTOM_LABEL", "WIDGET_COMMON")});
    }();
    return family;
}

QString replaceToken(QString text, std::int64_t raw, const QString& with) {
    return text.replace(formatterToken(raw), with);
}

} // namespace kestrin
