#include "views/main/MainFoundDevicesMenu.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingModel.h"

#include <QMenuBar>

namespace kestrin {

MainFoundDevicesMenu::MainFoundDevicesMenu(QMenuBar& menuBar, SceneViewModel& scene, PortableSettings& document,
                                           RecordingModel* recording, QWidget* parent)
    : DiscoveryMenu(scene, document, parent), recording_(recording) {
    setObjectName("foundDevicesMenu");
    setTitle(LocalizedStringResource::plain("COMMANDS_MENU_DISCOVERED_TITLE").resolved());
    const auto menus = menuBar.actions();
    if (menus.isEmpty()) {
        menuBar.addMenu(this);
    } else {
        menuBar.insertMenu(menus.back(), this);
    }
    // The new connection shows on the connections page when settings open.
    connect(this, &DiscoveryMenu::connectionAdded, this,
            [&scene] { scene.setSettingsSidebarItem(SettingsRootItem::connections); });
    if (recording_)
        connect(recording_, &RecordingModel::recordButtonStateChanged, this, &MainFoundDevicesMenu::updateEnabled);
    updateEnabled();
}

void MainFoundDevicesMenu::updateEnabled() {
    menuAction()->setEnabled(!recording_ || recording_->recordButtonState() == RecordButtonState::stopped);
}

} // namespace kestrin
