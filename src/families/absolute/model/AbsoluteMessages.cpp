/*
 * Turns the parsed value of one show controller datagram into an AbsoluteInfo, and reduces that to
 * the AbsoluteCueProvider the widgets are fed. Bytes enter through decodeDatagram, which hands the
 * parsed value to decode; make then takes the result together with the provider before it, so that
 * start times carry over from one datagram to the next. A required member that is missing or
 * malformed throws, so a bad datagram gives no result rather than a half-filled one. Nothing is
 * remembered here between calls: earlier data comes in as the previous argument.
 */
#include "families/absolute/model/AbsoluteMessages.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/cuefeed/CueFeedDatagram.h"

#include <algorithm>
#include <charconv>

namespace kestrin {

using CueFeedDatagram::required;
using CueFeedDatagram::requiredText;

namespace {

AbsolutePlayback decodePlaybacks(const CueFeedDatagram::Value& value) {
    AbsolutePlayback table;
    const auto object = CueFeedDatagram::toObject(value, "playback");
    table.playbacks.reserve(CueFeedDatagram::size(object));
    CueFeedDatagram::forEachMember(object, [&](std::string_view name, const CueFeedDatagram::Value& member) {
        // The value is read before the name: a skipped member must still be
        // a playback object.
        CueFeedDatagram::toObject(member, "playback");
        const auto state = CueFeedDatagram::toString(required(member, "state"), "state");
        // Text that stateFromText doesn't know counts as stopped, whereas a missing state or one
        // that is no string fails the whole datagram.
        const AbsolutePlaybackInfo info{AbsolutePlaybackInfo::stateFromText(state).value_or(
            AbsolutePlaybackInfo::State::stopped)};
        const auto number = AbsoluteMessages::playbackNumber(name);
        // A member whose name is no 64-bit number is left out without failing the datagram.
        if (!number) return;
        // Different names can mean the same number: "1", "+1" and "01" all give 1. The later
        // member replaces the state in place, so "1" running, "2" stopped, "01" stopped ends as 1
        // stopped, 2 stopped.
        auto found = std::find_if(table.playbacks.begin(), table.playbacks.end(),
                                  [&](const auto& entry) { return entry.first == *number; });
        if (found != table.playbacks.end())
            found->second = info;
        else
            table.playbacks.emplace_back(*number, info);
    });
    return table;
}

AbsoluteCue decodeCue(const CueFeedDatagram::Value& value, const char* key, const AbsoluteCue* previous) {
    CueFeedDatagram::toObject(value, key);
    AbsoluteCue cue;
    cue.number = requiredText(value, "number", previous ? &previous->number : nullptr);
    cue.label = requiredText(value, "label", previous ? &previous->label : nullptr);
    // A cue without the table keeps an empty optional, which compares unequal to a cue whose table
    // is there but lists nothing.
    if (const auto playback = CueFeedDatagram::find(value, "playback")) cue.playback = decodePlaybacks(*playback);
    return cue;
}

} // namespace

std::optional<AbsolutePlaybackInfo::State> AbsolutePlaybackInfo::stateFromText(std::string_view text) {
    if (text == "running" || text == "Running") return State::running;
    if (text == "stopped" || text == "Stopped") return State::stopped;
    return std::nullopt;
}

QString label(AbsolutePlaybackInfo::State state) {
    return localized(state == AbsolutePlaybackInfo::State::running ? "WIDGET_ABSOLUTE_PLAYBACK_STATE_RUNNING_LABEL"
                                                                   : "WIDGET_ABSOLUTE_PLAYBACK_STATE_STOPPED_LABEL");
}

// The pointer goes into the vector, so it is good only until the table is changed or destroyed.
const AbsolutePlaybackInfo* AbsolutePlayback::find(std::int64_t number) const {
    for (const auto& [n, info] : playbacks)
        if (n == number) return &info;
    return nullptr;
}

AbsoluteCueProvider AbsoluteCueProvider::make(const AbsoluteInfo& info, const AbsoluteCueProvider* previous,
                                              AbsoluteTime now) {
    AbsoluteCueProvider provider;
    // The number alone decides: a new label under the same number is still the same cue and keeps
    // its times.
    const bool sameCue = previous && previous->currentCueNumber == info.currentCue.number;
    if (info.currentCue.playback) provider.playbacks = info.currentCue.playback->playbacks;
    provider.playbacksReceived.reserve(provider.playbacks.size());
    // Stopped playbacks get no time, so one that stops and runs again under the same cue starts
    // afresh. Running at 10 and at 12 it keeps 10; stopped at 13 and running at 14 it takes 14.
    for (const auto& [number, playback] : provider.playbacks) {
        if (playback.state != AbsolutePlaybackInfo::State::running) continue;
        // sameCue is true only when there is a previous provider, so the pointer is not null where
        // it is followed.
        const auto kept = sameCue ? previous->received(number) : std::nullopt;
        provider.playbacksReceived.emplace_back(number, kept.value_or(now));
    }
    provider.currentCueNumber = info.currentCue.number;
    provider.currentCueLabel = info.currentCue.label;
    if (info.pendingCue) {
        provider.pendingCueNumber = info.pendingCue->number;
        provider.pendingCueLabel = info.pendingCue->label;
    }
    return provider;
}

const AbsolutePlaybackInfo* AbsoluteCueProvider::playback(std::int64_t number) const {
    for (const auto& [n, info] : playbacks)
        if (n == number) return &info;
    return nullptr;
}

std::optional<AbsoluteTime> AbsoluteCueProvider::received(std::int64_t number) const {
    for (const auto& [n, time] : playbacksReceived)
        if (n == number) return time;
    return std::nullopt;
}

bool AbsoluteCueProvider::sameReceivedTimes(const AbsoluteCueProvider& other) const {
    if (playbacksReceived.size() != other.playbacksReceived.size()) return false;
    // Checking one direction is enough because the sizes match and decodePlaybacks lists no number
    // twice. A number the other side lacks gives an empty optional, which never equals a time.
    return std::all_of(playbacksReceived.begin(), playbacksReceived.end(),
                       [&](const auto& entry) { return other.received(entry.first) == entry.second; });
}

QString AbsoluteCueProvider::playbackStatesText(const std::vector<std::int64_t>& numbers) const {
    QStringList pieces;
    for (const auto number : numbers) {
        const auto* info = playback(number);
        pieces << QString::number(number) + QStringLiteral(": ") +
                      (info ? label(info->state) : QStringLiteral("Unknown"));
    }
    return pieces.join(QStringLiteral(", "));
}

namespace AbsoluteMessages {

std::optional<std::int64_t> playbackNumber(std::string_view name) {
    std::string_view digits = name;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
    // This has to come before from_chars: "+-5" loses its plus sign above, and from_chars would
    // accept the "-5" that is left. A lone sign or an empty name is refused here too.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars reads the minus sign itself, so the most negative value fits.
    const std::string_view parsed = negative ? name : digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    // Too many digits end here: 9223372036854775807 is read, 9223372036854775808 is out of range
    // and gives none.
    if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
    return value;
}

AbsoluteInfo decode(const CueFeedDatagram::Value& json, const AbsoluteInfo* previous) {
    CueFeedDatagram::toObject(json, "datagram");
    AbsoluteInfo info;
    info.absoluteMotionControl =
        requiredText(json, "absoluteMotionControl", previous ? &previous->absoluteMotionControl : nullptr);
    info.currentCue = decodeCue(required(json, "currentCue"), "currentCue", previous ? &previous->currentCue : nullptr);
    if (const auto pending = CueFeedDatagram::find(json, "pendingCue"))
        info.pendingCue = decodeCue(*pending, "pendingCue",
                                    previous && previous->pendingCue ? &*previous->pendingCue : nullptr);
    if (const auto io = CueFeedDatagram::find(json, "io")) {
        const auto array = CueFeedDatagram::toArray(*io, "io");
        std::vector<AbsoluteIOVariable> variables;
        variables.reserve(CueFeedDatagram::size(array));
        // A variable is matched with the one at its place in the last datagram.
        const auto* before = previous && previous->io ? &*previous->io : nullptr;
        CueFeedDatagram::forEachElement(array, [&](const CueFeedDatagram::Value& element) {
            CueFeedDatagram::toObject(element, "io");
            // One variable is added for each element, so the size so far is the index of the
            // element being read. Elements beyond the end of the last list have no earlier name to
            // share.
            const auto place = variables.size();
            const auto* name = before && place < before->size() ? &(*before)[place].name : nullptr;
            variables.push_back({requiredText(element, "name", name), CueFeedDatagram::toBool(required(element, "enabled"), "enabled")});
        });
        info.io = std::move(variables);
    }
    return info;
}

// No previous datagram is passed, so every text is made anew.
AbsoluteInfo decodeDatagram(std::span<const std::uint8_t> bytes) {
    return CueFeedDatagram::decodeWith(bytes, [](const CueFeedDatagram::Value& json) { return decode(json); });
}

} // namespace AbsoluteMessages

} // namespace kestrin
