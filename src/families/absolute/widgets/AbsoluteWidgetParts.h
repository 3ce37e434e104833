#pragma once

#include "models/layout/widgets/CueListTextWidget.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The pieces of an Absolute cue or elapsed widget's custom style; the raw
// value is stored.
enum class AbsoluteCueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, currentCueNumber = 3, currentCueLabel = 4, playbackStates = 5, pendingCueNumber = 6,
    pendingCueLabel = 7, customLabel = 8,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their full wording.
const WidgetComponentFamily& absoluteCueCustomComponents();

// The observed playbacks as the operator types them: every run of digits is
// a number (a minus sign or a hyphen only separates), runs beyond 64 bits
// are skipped, and a number seen again is dropped.
std::vector<std::int64_t> parsePlaybacksText(const QString& text);
// "1,2,3,4".
QString playbacksText(const std::vector<std::int64_t>& playbacks);
// The stored "playbacks": an array of integers, each once; StoredValueError otherwise.
std::vector<std::int64_t> decodePlaybacks(const nlohmann::ordered_json& object);

// What an Absolute cue widget's handler is given of its widget.
struct AbsoluteCueHandlerSettings {
    CueListWidgetHandlerSettings text;
    std::vector<std::int64_t> playbacks;
};

// Text to draw from the controller: bounded, never cut inside a surrogate pair.
inline QString boundedFeedText(const QString& text) { return boundedConsoleText(text); }

} // namespace kestrin
