#pragma once

#include "views/connections/InterfaceInputConnectionEditor.h"

namespace kestrin {

class SACNConnection;

// The settings of one sACN input: enabled, status and name; the interface
// it receives on; the universe (1 to 63999) in a section of its own. Main
// thread.
class SACNConnectionEditor : public InterfaceInputConnectionEditor {
    Q_OBJECT
public:
    SACNConnectionEditor(SACNConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    StepperRow* universeRow() const { return numberRow(); }
};

} // namespace kestrin
