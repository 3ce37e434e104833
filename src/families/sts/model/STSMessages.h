#pragma once

#include "foundation/StoredJson.h"
#include "models/network/cuefeed/PlaybackCueTracking.h"

#include <QString>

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

// The cue of one playback of an STS show controller, as a JSON datagram
// carries it. Texts are kept in their composed form, so that two texts that
// are canonically equivalent compare (and sort) as the same text.
struct STSCue {
    // Declaration order is the sort order (started first); the raw value is
    // what the settings document stores.
    enum class State : int { started = 0, loaded = 1, unloaded = 2, unknown = 3 };

    QString number;
    State state = State::unknown;
    QString label;

    // "Started", "Loaded", "Unloaded" exactly; any other text is unknown.
    static State stateFromText(std::string_view text) noexcept;
    // 0 to 3; none for any other number.
    static std::optional<State> stateFromRaw(std::int64_t raw) noexcept;

    friend bool operator==(const STSCue&, const STSCue&) = default;
};

// The localized label of a state, looked up once per process.
QString label(STSCue::State state);

// The playbacks of a datagram by name, in the order the datagram listed
// them; a name given twice keeps its first place and takes the later cue.
using STSPlayback = NamedPlaybacks<STSCue>;

// One JSON datagram of an STS show controller: its free text (read for the
// repeat test only) and every playback with its current cue.
struct STSInfo {
    QString siliconTheatreScenery;
    STSPlayback playback;
    friend bool operator==(const STSInfo&, const STSInfo&) = default;
};

// The two datagram formats as pure functions.
namespace STSMessages {

// Reads a parsed JSON datagram. Throws StoredValueError naming the member
// when a required member is missing or not of its type (a cue number sent
// as a number included); one bad playback refuses the whole datagram.
STSInfo decode(const CueFeedDatagram::Value& json);

// Parses and reads the bytes of one JSON datagram under the cue feeds' size
// and depth limits; throws CueFeedDatagram::RefusedError for anything it refuses.
STSInfo decodeDatagram(std::span<const std::uint8_t> bytes);

// A plain-text datagram whole, as UTF-8 with every invalid sequence replaced
// by U+FFFD; nothing is trimmed or refused.
QString decodeText(std::span<const std::uint8_t> bytes);

} // namespace STSMessages

} // namespace kestrin
