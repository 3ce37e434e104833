#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// The pieces of an Emtech cue widget's custom style; the raw value is stored.
enum class EmtechCueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, playerTitle = 3, statusTitle = 4, player = 5, cueNumber = 6, cueLabel = 7, status = 8,
    customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// In declaration order; titles contribute their full wording.
const WidgetComponentFamily& emtechCueCustomComponents();

// The players an Emtech cue or elapsed widget follows, as stored:
// "observePlaybacks" (1 all, 2 playback; anything else refuses the widget)
// and "playback".
struct EmtechCueValues : WidgetEmtechCueData {
    static EmtechCueValues decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
};

// What an Emtech handler is given of a cue or elapsed widget.
using EmtechCueHandlerSettings = CueValuesHandlerSettings<EmtechCueValues>;

// The label of a choice, for the editors.
QString emtechObservePlaybacksLabel(WidgetEmtechObservePlaybacks observe);

// "Active" or "Inactive" as the widgets show a player's state; each localized once.
const QString& emtechStateText(EmtechPlayback::State state);

} // namespace kestrin
