#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

namespace CueFeedDatagram {
class Value;
}

// When a playback was first seen running; a monotonic clock, so that a step
// of the wall clock never bends an elapsed time.
using AbsoluteTime = std::chrono::steady_clock::time_point;

struct AbsolutePlaybackInfo {
    enum class State : int { running = 0, stopped = 1 };
    State state = State::stopped;

    // "running"/"Running" and "stopped"/"Stopped"; none for any other text.
    static std::optional<State> stateFromText(std::string_view text);
    friend bool operator==(const AbsolutePlaybackInfo&, const AbsolutePlaybackInfo&) = default;
};

// The localized label of a state, looked up at each call.
QString label(AbsolutePlaybackInfo::State state);

// A cue's playbacks table: playback number to state, in the order the
// datagram listed them (a number given twice keeps its first place).
struct AbsolutePlayback {
    std::vector<std::pair<std::int64_t, AbsolutePlaybackInfo>> playbacks;

    const AbsolutePlaybackInfo* find(std::int64_t number) const;
    friend bool operator==(const AbsolutePlayback&, const AbsolutePlayback&) = default;
};

struct AbsoluteCue {
    QString number;
    QString label;
    std::optional<AbsolutePlayback> playback;
    friend bool operator==(const AbsoluteCue&, const AbsoluteCue&) = default;
};

struct AbsoluteIOVariable {
    QString name;
    bool enabled = false;
    friend bool operator==(const AbsoluteIOVariable&, const AbsoluteIOVariable&) = default;
};

// One datagram of an Absolute show controller.
struct AbsoluteInfo {
    QString absoluteMotionControl;
    AbsoluteCue currentCue;
    std::optional<AbsoluteCue> pendingCue;
    std::optional<std::vector<AbsoluteIOVariable>> io;
    friend bool operator==(const AbsoluteInfo&, const AbsoluteInfo&) = default;
};

// The cue data the Absolute widgets are fed: the current cue, its playbacks
// with the time each running one started, and the pending cue.
struct AbsoluteCueProvider {
    QString currentCueNumber;
    QString currentCueLabel;
    std::vector<std::pair<std::int64_t, AbsolutePlaybackInfo>> playbacks;
    std::vector<std::pair<std::int64_t, AbsoluteTime>> playbacksReceived;
    std::optional<QString> pendingCueNumber;
    std::optional<QString> pendingCueLabel;

    // A running playback keeps the time of the previous provider while the
    // cue number stays the same; any other running playback takes now.
    static AbsoluteCueProvider make(const AbsoluteInfo& info, const AbsoluteCueProvider* previous, AbsoluteTime now);

    const AbsolutePlaybackInfo* playback(std::int64_t number) const;
    std::optional<AbsoluteTime> received(std::int64_t number) const;
    // The same running playbacks with the same times, in whatever order the
    // datagrams listed them.
    bool sameReceivedTimes(const AbsoluteCueProvider& other) const;
    // "1: Running, 3: Unknown" for the numbers asked for, in their order.
    QString playbackStatesText(const std::vector<std::int64_t>& numbers) const;

    // The times take no part.
    friend bool operator==(const AbsoluteCueProvider& a, const AbsoluteCueProvider& b) {
        return a.currentCueNumber == b.currentCueNumber && a.currentCueLabel == b.currentCueLabel &&
               a.playbacks == b.playbacks && a.pendingCueNumber == b.pendingCueNumber &&
               a.pendingCueLabel == b.pendingCueLabel;
    }
};

// A change of the running playbacks: what was current before, and when.
struct AbsoluteCueTransition {
    AbsoluteCueProvider previousCue;
    AbsoluteTime transitionedAt;
};

// The datagram format as pure functions.
namespace AbsoluteMessages {

// A playbacks-table member name as a number: an optional sign and decimal
// digits within 64 bits; none otherwise.
std::optional<std::int64_t> playbackNumber(std::string_view name);

// Reads a parsed datagram. Throws StoredValueError naming the member when a
// required member is missing, null or of another type; nothing is partial.
// Texts the same as in previous (the last datagram read) are shared with it
// rather than made again; what is read is the same either way.
AbsoluteInfo decode(const CueFeedDatagram::Value& json, const AbsoluteInfo* previous = nullptr);

// Parses and reads the bytes of one datagram under the cue feeds' size and
// depth limits (CueFeedDatagram); throws StoredValueError (or its
// StoredFileUnreadable) for anything it refuses.
AbsoluteInfo decodeDatagram(std::span<const std::uint8_t> bytes);

} // namespace AbsoluteMessages

} // namespace kestrin
