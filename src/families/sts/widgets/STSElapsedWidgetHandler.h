#pragma once

#include "families/sts/model/WidgetSTSHandlers.h"
#include "families/sts/widgets/STSElapsedWidget.h"
#include "models/layout/widgets/NamedPlaybackHandlers.h"

namespace kestrin {

// What an STS elapsed widget's handler is given of its widget.
using STSElapsedHandlerSettings = STSHandlerSettings;

// The live object behind one STS elapsed widget: times the started cues of
// the playback it follows, and every plain-text cue (with no playback).
// Widget handler queue after construction.
class STSElapsedWidgetHandler
    : public NamedPlaybackElapsedHandler<STSElapsedWidgetHandler, STSPlaybackChoice, STSCueProvider,
                                         WidgetSTSElapsedHandler> {
public:
    STSElapsedWidgetHandler(const STSElapsedHandlerSettings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);

    void update(const STSCueProvider& cue) override;

    static const QString& noActiveWarning();
    static const QString& noPreviousWarning();
};

} // namespace kestrin
