#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// The playback a ShowMotion automation controller reports: its cue, state
// and label.
struct ShowMotionPlayback {
    // Stored by number, which is the state's position.
    enum class State : int { running = 0, systemFault = 1, completed = 2, loaded = 3 };

    double cue = 0;
    State state = State::systemFault;
    QString label;

    // The state of a stored number; none for a number of no state.
    static std::optional<State> stateFromRaw(std::int64_t raw) noexcept {
        if (raw < 0 || raw > 3) return std::nullopt;
        return static_cast<State>(raw);
    }

    friend bool operator==(const ShowMotionPlayback&, const ShowMotionPlayback&) = default;
};

} // namespace kestrin
