#pragma once

#include "families/hudson/widgets/HudsonWidgetParts.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"
#include "models/layout/widgets/NamedPlaybackHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Hudson cue widget, fed the cues of the playback
// it follows. Widget handler queue after construction.
class HudsonCueWidgetHandler
    : public NamedPlaybackCueHandler<HudsonPlaybackChoice, HudsonCueProvider, WidgetHudsonCueHandler> {
public:
    using NamedPlaybackCueHandler::NamedPlaybackCueHandler;

    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const HudsonCueProvider& cue) const override;
};

} // namespace kestrin
