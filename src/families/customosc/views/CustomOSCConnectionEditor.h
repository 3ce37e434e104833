#pragma once

#include "families/customosc/model/CustomOSCConnection.h"
#include "views/connections/OSCVariableConnectionEditor.h"

namespace kestrin {

// The settings of one custom OSC connection: the common OSC variable rows
// with the transport picker, and the twenty addresses the widgets read.
// Main thread.
class CustomOSCConnectionEditor : public OSCVariableConnectionEditor<CustomOSCFamily> {
    Q_OBJECT
public:
    CustomOSCConnectionEditor(CustomOSCConnection& connection, NetworkModel& networkModel, SceneViewModel* scene,
                           QWidget* parent = nullptr);
};

} // namespace kestrin
