#pragma once

#include "views/connections/CueFeedConnectionEditor.h"

namespace kestrin {

class ConnectionCueObservationSection;
class EmtechConnection;

// The settings of one Emtech show controller feed: the cue feed's common
// sections, then the player states whose cues the cue widgets show.
class EmtechConnectionEditor : public CueFeedConnectionEditor {
    Q_OBJECT
public:
    EmtechConnectionEditor(EmtechConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionCueObservationSection* cueObservationSection() const { return observation_; }

private:
    ConnectionCueObservationSection* observation_;
};

} // namespace kestrin
