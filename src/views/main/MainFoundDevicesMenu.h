#pragma once

#include "views/settings/connections/ConnectionsMenus.h"

#include <QPointer>

class QMenuBar;

namespace kestrin {

class RecordingModel;

// The menu bar's found devices: the devices the families' discoveries found,
// each added as a connection the way the settings window's add menu adds
// one (made by the document, then selected on the connections page).
// Disabled while a recording is starting, running or stopping. Main thread.
class MainFoundDevicesMenu : public DiscoveryMenu {
    Q_OBJECT
public:
    // Placed in the bar before its last menu (the support menu).
    MainFoundDevicesMenu(QMenuBar& menuBar, SceneViewModel& scene, PortableSettings& document,
                         RecordingModel* recording, QWidget* parent = nullptr);

private:
    void updateEnabled();
    QPointer<RecordingModel> recording_;
};

} // namespace kestrin
