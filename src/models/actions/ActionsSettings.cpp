#include "models/actions/ActionsSettings.h"

#include "foundation/LogText.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <set>

namespace kestrin {
namespace {

QString twoDigits(int value) { return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value); }

// A group of numerals as a number; none for numerals that are not ASCII
// digits or a value beyond 64 bits.
std::optional<std::uint64_t> groupValue(const QString& group) {
    const std::string text = group.toStdString();
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

stored::Json encodeObservation(const TimecodeObservation& time) { return {{"h", time.h}, {"m", time.m}, {"s", time.s}}; }

TimecodeObservation decodeObservation(const stored::Json& json) {
    stored::toObject(json, "timecode");
    const auto field = [&](const char* key) {
        return static_cast<std::uint8_t>(stored::toInteger(stored::require(json, key), key, 0, 255));
    };
    return {field("h"), field("m"), field("s")};
}

stored::Json encodeRange(const TimecodeActionsRange& range) {
    stored::Json json = stored::Json::object();
    json["id"] = logtext::uuidText(range.id);
    json["label"] = range.label.toStdString();
    json["start"] = encodeObservation(range.startTimecode);
    json["end"] = encodeObservation(range.endTimecode);
    return json;
}

TimecodeActionsRange decodeRange(const stored::Json& json) {
    stored::toObject(json, "timecodeRanges");
    TimecodeActionsRange range;
    const QUuid id(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    if (id.isNull()) throw StoredValueError("\"id\" of a timecode range is not a UUID");
    range.id = id;
    range.label = QString::fromStdString(stored::toString(stored::require(json, "label"), "label"));
    range.startTimecode = decodeObservation(stored::require(json, "start"));
    range.endTimecode = decodeObservation(stored::require(json, "end"));
    range.start = range.startTimecode.text();
    range.end = range.endTimecode.text();
    return range;
}

constexpr ActionsTarget targetsInOrder[] = {
    ActionsTarget::startRecord,     ActionsTarget::stopRecord,      ActionsTarget::toggleRecord,
    ActionsTarget::takeSnapshot,    ActionsTarget::showNumberPlus,  ActionsTarget::showNumberMinus,
    ActionsTarget::showNumberReset, ActionsTarget::systemQuit,      ActionsTarget::systemShutdown,
};

} // namespace

QString TimecodeObservation::text() const {
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

std::optional<TimecodeObservation> TimecodeObservation::parse(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    QString group;
    const auto close = [&] {
        if (group.isEmpty()) return;
        if (const auto value = groupValue(group)) numbers.push_back(*value);
        group.clear();
    };
    // Character by character as a reader sees them: a digit with a mark on
    // it, or a numeral outside the basic plane, is one character that is a
    // number, and its group cannot be read as a number.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = characters.toNextBoundary();
        if (end <= start) end = text.size();
        const QStringView character = QStringView(text).sliced(start, end - start);
        if (QChar::isNumber(character.toUcs4().value(0))) {
            group.append(character);
        } else {
            close();
        }
        start = end;
    }
    close();
    if (numbers.empty() || numbers.size() > 3) return std::nullopt;
    const std::uint64_t hours = numbers[0] % 24;
    const std::uint64_t minutes = numbers.size() > 1 ? numbers[1] % 1440 : 0;
    const std::uint64_t seconds = numbers.size() > 2 ? numbers[2] % 86400 : 0;
    const std::uint64_t total = (hours * 3600 + minutes * 60 + seconds) % 86400;
    return TimecodeObservation{static_cast<std::uint8_t>(total / 3600), static_cast<std::uint8_t>((total / 60) % 60),
                               static_cast<std::uint8_t>(total % 60)};
}

bool TimecodeActionsRange::commit(QString& text, TimecodeObservation& time) {
    const auto parsed = TimecodeObservation::parse(text);
    if (!parsed) {
        const QString last = time.text();
        if (last == text) return false;
        text = last;
        return true;
    }
    const QString normal = parsed->text();
    if (normal == text && *parsed == time) return false;
    text = normal;
    time = *parsed;
    return true;
}

std::vector<MIDIActionsMap> ActionsSettings::defaultMIDIMaps() {
    std::vector<MIDIActionsMap> maps;
    for (const auto target : targetsInOrder) maps.push_back(MIDIActionsMap::make(target));
    return maps;
}

TimecodeActionsSettings ActionsSettings::makeTimecodeActionsSettings() const {
    TimecodeActionsSettings settings;
    settings.enabled = timecodeEnabled;
    settings.start = timecodeStart;
    settings.startDelay = timecodeStartDelay;
    settings.stop = timecodeStop;
    settings.stopDelay = timecodeStopDelay;
    for (const auto& range : timecodeRanges)
        if (range.startTimecode < range.endTimecode) settings.ranges.push_back({range.startTimecode, range.endTimecode});
    return settings;
}

bool ActionsSettings::isCapturing() const {
    return std::any_of(midiMaps.begin(), midiMaps.end(), [](const MIDIActionsMap& map) { return map.capturing; });
}

void ActionsSettings::addTimecodeRange() { timecodeRanges.emplace_back(); }

void ActionsSettings::removeTimecodeRange(const QUuid& id) {
    std::erase_if(timecodeRanges, [&](const TimecodeActionsRange& range) { return range.id == id; });
}

void ActionsSettings::removeTimecodeRanges(const std::vector<std::size_t>& offsets) {
    std::vector<QUuid> ids;
    for (const auto offset : std::set<std::size_t>(offsets.begin(), offsets.end()))
        if (offset < timecodeRanges.size()) ids.push_back(timecodeRanges[offset].id);
    for (const auto& id : ids) removeTimecodeRange(id);
}

bool ActionsSettings::oscDiffers(const ActionsSettings& other) const {
    return useOSCActionsId != other.useOSCActionsId || oscActionsId != other.oscActionsId;
}

bool ActionsSettings::midiDiffers(const ActionsSettings& other) const {
    return !std::equal(midiMaps.begin(), midiMaps.end(), other.midiMaps.begin(), other.midiMaps.end(),
                       [](const MIDIActionsMap& a, const MIDIActionsMap& b) {
                           // Learning itself reaches the processor its own way.
                           return a.target == b.target && a.command == b.command && a.dataString == b.dataString;
                       });
}

bool ActionsSettings::timecodeDiffers(const ActionsSettings& other) const {
    return timecodeEnabled != other.timecodeEnabled || timecodeStart != other.timecodeStart ||
           timecodeStartDelay != other.timecodeStartDelay || timecodeStop != other.timecodeStop ||
           timecodeStopDelay != other.timecodeStopDelay ||
           !std::equal(timecodeRanges.begin(), timecodeRanges.end(), other.timecodeRanges.begin(),
                       other.timecodeRanges.end(),
                       [](const TimecodeActionsRange& a, const TimecodeActionsRange& b) {
                           // A label or an uncommitted text changes nothing that runs.
                           return a.id == b.id && a.startTimecode == b.startTimecode && a.endTimecode == b.endTimecode;
                       });
}

bool ActionsSettings::sameRangeTexts(const ActionsSettings& other) const {
    return std::equal(timecodeRanges.begin(), timecodeRanges.end(), other.timecodeRanges.begin(),
                      other.timecodeRanges.end(), [](const TimecodeActionsRange& a, const TimecodeActionsRange& b) {
                          return a.id == b.id && a.start == b.start && a.end == b.end;
                      });
}

stored::Json ActionsSettings::encode() const {
    stored::Json json = stored::Json::object();
    json["useOSCActionsId"] = useOSCActionsId;
    json["oscActionsId"] = oscActionsId;
    stored::Json maps = stored::Json::array();
    for (const auto& map : midiMaps) maps.push_back(kestrin::encode(map));
    json["midiMaps"] = std::move(maps);
    json["timecodeEnabled"] = timecodeEnabled;
    json["timecodeStartDelay"] = timecodeStartDelay;
    json["timecodeStop"] = static_cast<int>(timecodeStop);
    json["timecodeStopDelay"] = timecodeStopDelay;
    stored::Json ranges = stored::Json::array();
    for (const auto& range : timecodeRanges) ranges.push_back(encodeRange(range));
    json["timecodeRanges"] = std::move(ranges);
    return json;
}

ActionsSettings ActionsSettings::decode(const stored::Json& json) {
    stored::toObject(json, "actions");
    ActionsSettings settings;
    settings.useOSCActionsId = stored::toBool(stored::require(json, "useOSCActionsId"), "useOSCActionsId");
    settings.oscActionsId = stored::toInteger(stored::require(json, "oscActionsId"), "oscActionsId", INT64_MIN, INT64_MAX);
    std::vector<MIDIActionsMap> read;
    for (const auto& element : stored::toArray(stored::require(json, "midiMaps"), "midiMaps"))
        read.push_back(decodeMIDIActionsMap(element));
    settings.midiMaps.clear();
    for (const auto target : targetsInOrder) {
        const auto found = std::find_if(read.begin(), read.end(), [&](const MIDIActionsMap& m) { return m.target == target; });
        settings.midiMaps.push_back(found != read.end() ? *found : MIDIActionsMap::make(target));
    }
    if (const auto* enabled = stored::find(json, "timecodeEnabled"))
        settings.timecodeEnabled = stored::toBool(*enabled, "timecodeEnabled");
    if (const auto* delay = stored::find(json, "timecodeStartDelay"))
        settings.timecodeStartDelay = stored::toInteger(*delay, "timecodeStartDelay", INT64_MIN, INT64_MAX);
    if (const auto* stop = stored::find(json, "timecodeStop"))
        settings.timecodeStop = static_cast<TimecodeStop>(stored::toInteger(*stop, "timecodeStop", 1, 2));
    if (const auto* delay = stored::find(json, "timecodeStopDelay"))
        settings.timecodeStopDelay = stored::toInteger(*delay, "timecodeStopDelay", INT64_MIN, INT64_MAX);
    if (const auto* ranges = stored::find(json, "timecodeRanges"))
        for (const auto& element : stored::toArray(*ranges, "timecodeRanges"))
            settings.timecodeRanges.push_back(decodeRange(element));
    return settings;
}

} // namespace kestrin
