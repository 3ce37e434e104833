#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/layout/widgets/NamedPlaybackWidgets.h"
#include "models/layout/widgets/WidgetPlaybackChoice.h"

#include <QString>

#include <cstdint>

namespace kestrin {

// Which playbacks a Hudson widget follows; the raw value is stored.
enum class WidgetHudsonObservePlaybacks : int { all = 1, single = 2 };
QString label(WidgetHudsonObservePlaybacks observe);

// The playbacks a Hudson cue or elapsed widget follows.
using HudsonPlaybackChoice = WidgetPlaybackChoice<WidgetHudsonObservePlaybacks>;

// The pieces of a Hudson cue widget's custom style; the raw value is stored.
enum class HudsonCueCustomComponent : std::int64_t {
    playbackTitle = 1, cueTitle = 2, qTitle = 3, playbackNumber = 4, cueNumber = 5, cueLabel = 6, cueState = 7,
    customLabel = 8,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& hudsonCueCustomComponents();

// The pieces of a Hudson elapsed widget's custom style; the previous-cue
// title is 52, the playback number 3.
enum class HudsonElapsedCustomComponent : std::int64_t {
    playbackTitle = 1, elapsedTitle = 2, previousTitle = 52, playbackNumber = 3, ssff = 4, mmss = 5, mmssff = 6,
    hhmmss = 7, hhmmssff = 8, customLabel = 9,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& hudsonElapsedCustomComponents();

// What a Hudson widget's handler is given of its widget.
using HudsonHandlerSettings = CueValuesHandlerSettings<HudsonPlaybackChoice>;

// The rows of a Hudson widget's playback choice; the name is drawn only
// while a single playback is followed.
inline constexpr NamedPlaybackFieldNames hudsonPlaybackFieldNames{
    "WIDGET_HUDSON_PLAYBACKS_LABEL", "hudsonPlaybacksPicker", "WIDGET_HUDSON_PLAYBACK_LABEL",
    "WIDGET_HUDSON_PLAYBACK_PLACEHOLDER", "hudsonPlaybackField", true};

} // namespace kestrin
