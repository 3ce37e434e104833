#pragma once

#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"
#include "models/layout/widgets/NamedPlaybackHandlers.h"

namespace kestrin {

// The live object behind one Hudson elapsed widget: times the running and
// completed cues of the playback it follows. Widget handler queue after
// construction.
class HudsonElapsedWidgetHandler
    : public NamedPlaybackElapsedHandler<HudsonElapsedWidgetHandler, HudsonPlaybackChoice, HudsonCueProvider,
                                         WidgetHudsonElapsedHandler> {
public:
    HudsonElapsedWidgetHandler(const HudsonElapsedHandlerSettings& settings, const Resolution& resolution,
                               std::weak_ptr<WidgetHandlerHost> composition);

    void update(const HudsonCueProvider& cue) override;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();
};

} // namespace kestrin
