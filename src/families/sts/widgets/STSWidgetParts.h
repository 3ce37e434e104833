#pragma once

#include "models/layout/widgets/DescribedCueWidgets.h"
#include "models/layout/widgets/NamedPlaybackWidgets.h"
#include "models/layout/widgets/WidgetPlaybackChoice.h"

#include <QString>

#include <cstdint>

namespace kestrin {

// Which playbacks an STS widget follows; the raw value is stored.
enum class WidgetSTSObservePlaybacks : int { all = 1, single = 2 };
QString label(WidgetSTSObservePlaybacks observe);

// The playbacks an STS cue or elapsed widget follows.
using STSPlaybackChoice = WidgetPlaybackChoice<WidgetSTSObservePlaybacks>;

// The pieces of an STS cue widget's custom style; the raw value is stored
// (and does not follow the declaration order).
enum class STSCueCustomComponent : std::int64_t {
    playbackTitle = 5, cueTitle = 1, qTitle = 2, playbackNumber = 6, cueNumber = 7, cueLabel = 3, cueState = 8,
    customLabel = 4,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& stsCueCustomComponents();

// The pieces of an STS elapsed widget's custom style: the playback title is
// 8 and its number 9, after the time pieces 2 to 6.
enum class STSElapsedCustomComponent : std::int64_t {
    playbackTitle = 8, elapsedTitle = 1, previousTitle = 51, playbackNumber = 9, ssff = 2, mmss = 3, mmssff = 4,
    hhmmss = 5, hhmmssff = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& stsElapsedCustomComponents();

// What an STS widget's handler is given of its widget.
using STSHandlerSettings = CueValuesHandlerSettings<STSPlaybackChoice>;

// The rows of an STS widget's playback choice; the editor enables them only
// for widgets on JSON connections.
inline constexpr NamedPlaybackFieldNames stsPlaybackFieldNames{
    "WIDGET_STS_PLAYBACKS_LABEL", "stsPlaybacksPicker", "WIDGET_STS_PLAYBACK_LABEL", "WIDGET_STS_PLAYBACK_PLACEHOLDER",
    "stsPlaybackField", false};

} // namespace kestrin
