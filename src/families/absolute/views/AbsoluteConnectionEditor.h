#pragma once

#include "views/connections/CueFeedConnectionEditor.h"

namespace kestrin {

class AbsoluteConnection;

// The settings of one Absolute show controller feed: the cue feed's
// common sections and nothing more.
class AbsoluteConnectionEditor : public CueFeedConnectionEditor {
    Q_OBJECT
public:
    AbsoluteConnectionEditor(NetworkModel& networkModel, AbsoluteConnection& connection, QWidget* parent = nullptr);
};

} // namespace kestrin
