#pragma once

#include "views/connections/InterfaceInputConnectionEditor.h"

namespace kestrin {

class PRGConnection;

// The settings of one PRG console feed: enabled, status and name; the
// interface and the multicast group with its join dot; the console number
// (1 to 6), which alone decides the port. Main thread.
class PRGConnectionEditor : public InterfaceInputConnectionEditor {
    Q_OBJECT
public:
    PRGConnectionEditor(PRGConnection& connection, NetworkModel& networkModel, QWidget* parent = nullptr);

    StepperRow* consoleNumberRow() const { return numberRow(); }
};

} // namespace kestrin
