#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kestrin {

namespace CueFeedDatagram {
class Value;
}

struct EmtechPlayback {
    enum class State : int { active = 0, inactive = 1 };
    std::int64_t id = 0;
    QString cue;
    QString label;
    State state = State::inactive;

    // Player numbers an Emtech widget can observe (the editors' player field).
    static constexpr std::int64_t minimumPlayer = 1;
    static constexpr std::int64_t maximumPlayer = 6;

    friend bool operator==(const EmtechPlayback&, const EmtechPlayback&) = default;
};

struct EmtechAxis {
    QString name;
    bool enabled = false;
    friend bool operator==(const EmtechAxis&, const EmtechAxis&) = default;
};

// One datagram of an Emtech show controller.
struct EmtechInfo {
    QString empireTechnicalFabricationConsole;
    std::vector<EmtechPlayback> playbacks;
    std::vector<EmtechAxis> axes;
    friend bool operator==(const EmtechInfo&, const EmtechInfo&) = default;
};

// One player's cue as the connection keeps it; received is when it was
// first taken (monotonic) and takes no part in equality.
struct EmtechCue {
    std::int64_t playback = 0;
    QString number;
    std::chrono::steady_clock::time_point received;
    QString label;
    EmtechPlayback::State state = EmtechPlayback::State::inactive;

    friend bool operator==(const EmtechCue& a, const EmtechCue& b) {
        return a.playback == b.playback && a.number == b.number && a.label == b.label && a.state == b.state;
    }
};

struct EmtechCueTransition {
    EmtechCue previousCue;
    std::chrono::steady_clock::time_point transitionedAt;
};

// The datagram format as pure functions.
namespace EmtechMessages {

// Reads a parsed datagram: every member required, integers whole and within
// 64 bits; throws StoredValueError naming the member, nothing is partial.
EmtechInfo decode(const CueFeedDatagram::Value& json);

// Parses and reads the bytes of one datagram under the cue feeds' limits;
// throws CueFeedDatagram::RefusedError.
EmtechInfo decodeDatagram(std::span<const std::uint8_t> bytes);

} // namespace EmtechMessages

} // namespace kestrin
