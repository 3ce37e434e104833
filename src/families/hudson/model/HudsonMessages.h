#pragma once

#include "foundation/StoredJson.h"
#include "models/network/cuefeed/PlaybackCueTracking.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

namespace CueFeedDatagram {
class Value;
}

// When a cue was first seen; a monotonic clock, so that a step of the wall
// clock never bends an elapsed time.
using HudsonTime = std::chrono::steady_clock::time_point;

// The cue of one playback of a Hudson show controller.
struct HudsonCue {
    // Declaration order is the order of the cue lists (running first); the
    // raw value is what the settings document stores.
    enum class State : int { running = 0, stopped = 1, completed = 2, loaded = 3 };

    double cue = 0;
    State state = State::stopped;
    QString label;

    // "Running", "Stopped", "Completed", "Loaded" exactly; any other text is stopped.
    static State stateFromText(std::string_view text) noexcept;
    // 0 to 3; none for any other number.
    static std::optional<State> stateFromRaw(std::int64_t raw) noexcept;

    friend bool operator==(const HudsonCue&, const HudsonCue&) = default;
};

// The localized label of a state, looked up at each call.
QString label(HudsonCue::State state);

// The playbacks of a datagram by name, in the order the datagram listed
// them; a name given twice keeps its first place and takes the later cue.
using HudsonPlayback = NamedPlaybacks<HudsonCue>;

// One datagram of a Hudson show controller.
struct HudsonInfo {
    QString hudsonScenic;
    HudsonPlayback playback;
    friend bool operator==(const HudsonInfo&, const HudsonInfo&) = default;
};

// One cue as the Hudson widgets are given it.
struct HudsonCueProvider {
    QString playback;
    QString number;
    HudsonTime received{};
    QString label;
    HudsonCue::State state = HudsonCue::State::stopped;

    // The receipt time takes no part.
    friend bool operator==(const HudsonCueProvider& a, const HudsonCueProvider& b) {
        return a.playback == b.playback && a.number == b.number && a.label == b.label && a.state == b.state;
    }
};

// A change from one cue to the next: the cue before, and when it was replaced.
using HudsonCueTransition = PlaybackCueTransition<HudsonCueProvider>;

// The datagram format as pure functions.
namespace HudsonMessages {

// The cue number as the shortest text that reads back as the same value,
// always with a fractional part: 5 gives "5.0", 12.25 "12.25", 1e21 "1.0e+21".
QString cueNumberText(double cue);

// Reads a parsed datagram. Throws StoredValueError naming the member when a
// required member is missing, null or of another type, or a cue number is
// not finite; one bad playback refuses the whole datagram.
HudsonInfo decode(const CueFeedDatagram::Value& json);

// Parses and reads the bytes of one datagram under the cue feeds' size and
// depth limits; throws CueFeedDatagram::RefusedError for anything it refuses.
HudsonInfo decodeDatagram(std::span<const std::uint8_t> bytes);

} // namespace HudsonMessages

} // namespace kestrin
