#pragma once

// The application's main window as the program opens it, for the benchmarks
// that measure what the operator has on screen. Links kestrin_views.

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/FilePicker.h"
#include "views/main/MainWindow.h"

#include <QTemporaryDir>

#include <filesystem>

namespace kestrin::bench {

// Takes no file from anyone: the benchmark saves nothing.
class NoFiles : public FilePicker {
public:
    void present(const PanelRequest&, std::function<void(PanelResponse)> completion) override { completion({}); }
};

struct BenchMainWindow {
    explicit BenchMainWindow(AppCoordinator& coordinator)
        : scene(std::filesystem::path(navigation.path().toStdString()) / "DeviceNavigation.dat", nullptr),
          commands(coordinator, files), window(coordinator, scene, commands) {
        window.resize(1600, 900);
        window.show();
    }
    QTemporaryDir navigation;
    SceneViewModel scene;
    NoFiles files;
    SettingsDocumentCommands commands;
    MainWindow window;
};

} // namespace kestrin::bench
