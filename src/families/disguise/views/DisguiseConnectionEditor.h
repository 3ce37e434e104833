#pragma once

#include "families/disguise/model/DisguiseConnection.h"
#include "views/connections/OSCVariableConnectionEditor.h"

namespace kestrin {

// The settings of one disguise connection: the common OSC variable rows (the
// transport is the stored one), and the twenty addresses the widgets read.
// Main thread.
class DisguiseConnectionEditor : public OSCVariableConnectionEditor<DisguiseFamily> {
    Q_OBJECT
public:
    DisguiseConnectionEditor(DisguiseConnection& connection, NetworkModel& networkModel, SceneViewModel* scene,
                           QWidget* parent = nullptr);
};

} // namespace kestrin
