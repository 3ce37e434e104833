#pragma once

#include "families/sts/model/WidgetSTSHandlers.h"
#include "families/sts/widgets/STSWidgetParts.h"
#include "models/layout/widgets/NamedPlaybackHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one STS cue widget, fed the cues of the playback it
// follows. A plain-text cue leaves the playback, number and state empty.
// Widget handler queue after construction.
class STSCueWidgetHandler : public NamedPlaybackCueHandler<STSPlaybackChoice, STSCueProvider, WidgetSTSCueHandler> {
public:
    using NamedPlaybackCueHandler::NamedPlaybackCueHandler;

    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const STSCueProvider& cue) const override;
};

} // namespace kestrin
