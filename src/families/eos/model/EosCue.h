#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// The active cue of one Eos cue list as the console last reported it. A
// value: copied between queues, never shared.
struct EosCue {
    // The reported cue text before its first space.
    QString number;
    QString label;
    QString note;
    // When it became the list's active cue; kept when the same cue is reported again.
    QDateTime received;
    std::int64_t duration = 0;      // milliseconds
    std::int64_t timeRemaining = 0; // milliseconds; 0 once it has run to its end

    // "2.5s 50%": elapsed seconds and the share of the duration (100 for a
    // cue without duration).
    QString progressText() const;

    friend bool operator==(const EosCue&, const EosCue&) = default;
};

// The change from the previous active cue of a list.
struct EosCueTransition {
    EosCue previousCue;
    QDateTime transitionedAt;

    // How long the previous cue was active, in seconds.
    double previousRunSeconds() const;
};

} // namespace kestrin
