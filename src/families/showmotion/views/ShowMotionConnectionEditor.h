#pragma once

#include "views/connections/CueFeedConnectionEditor.h"

namespace kestrin {

class ConnectionCueObservationSection;
class ShowMotionConnection;

// The settings of one ShowMotion automation feed: the cue feed's common
// sections (interface, multicast group with its join dot, port), then the
// playback states the cue widgets follow. Main thread.
class ShowMotionConnectionEditor : public CueFeedConnectionEditor {
    Q_OBJECT
public:
    ShowMotionConnectionEditor(ShowMotionConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionCueObservationSection* cueObservationSection() const { return cueObservation_; }

private:
    ConnectionCueObservationSection* cueObservation_;
};

} // namespace kestrin
