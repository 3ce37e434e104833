#pragma once

#include "views/connections/CueFeedConnectionEditor.h"

namespace kestrin {

class ConnectionCueObservationSection;
class HudsonConnection;

// The settings of one Hudson connection: the cue feed's common sections,
// then the cue states the widgets follow.
class HudsonConnectionEditor : public CueFeedConnectionEditor {
    Q_OBJECT
public:
    HudsonConnectionEditor(HudsonConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    ConnectionCueObservationSection* cueObservationSection() const { return cueObservation_; }

private:
    ConnectionCueObservationSection* cueObservation_;
};

} // namespace kestrin
