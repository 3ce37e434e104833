#pragma once

#include "families/showmotion/model/WidgetShowMotionHandlers.h"
#include "families/showmotion/widgets/ShowMotionCueWidget.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one ShowMotion cue widget: fills the widget's
// template from the latest cue the connection hands it and hands a new layer
// over only when the text changed; the placeholder while the connection is
// unassigned or disabled. Keeps no cue. Widget handler queue after
// construction.
class ShowMotionCueWidgetHandler : public CueRecordTextHandler<CueNoValues, ShowMotionCue>,
                                   public WidgetShowMotionCueHandler {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    void update(const ShowMotionCue& cue) override { showCue(cue); }
    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const ShowMotionCue& cue) const override;
};

} // namespace kestrin
