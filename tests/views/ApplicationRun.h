#pragma once

// The whole application driven as an operator drives it: put together and
// quit as the program does, under a private X server when one can be
// started, with helpers for the settings window.
#include "app/AppCoordinator.h"
#include "app/ModelControl.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "app/ui/SettingsItems.h"
#include "models/device/DeviceSettings.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"

#include "foundation/SupportRoot.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kestrin::test {

// The program's own assembly: the coordinator, one scene model, the document
// commands and the main window, then the launch start. beforeStart runs
// before the models start (a test hands the coordinator a service there).
struct RunningApplication {
    explicit RunningApplication(const std::function<void(AppCoordinator&)>& beforeStart = {}) {
        coordinator.loadDeviceSettings();
        // Past the introduction: the window opens on its working face.
        coordinator.deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        AppCoordinator::ApplicationHooks hooks;
        commands.installHooks(hooks);
        coordinator.setApplicationHooks(std::move(hooks));
        if (beforeStart) beforeStart(coordinator);
        window = std::make_unique<MainWindow>(coordinator, scene, commands);
        window->show();
        coordinator.start(true);
    }
    ~RunningApplication() {
        if (window) quit();
    }
    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;

    // The program's quit steps, in its order.
    void quit() {
        scene.saveNavigationState();
        coordinator.stop(true);
        if (auto* recording = coordinator.recordingControl()) recording->stopCapture();
        coordinator.portableSettings()->saveNow();
        DeviceSettings::shared().flush();
        coordinator.networkModel()->stop(true);
        window.reset();
        spinFor(std::chrono::milliseconds(20));
    }
    // The main window shown and holding the focus.
    bool shown() const {
        if (!QTest::qWaitForWindowExposed(window.get())) return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }
    PortableSettings& document() const { return *coordinator.portableSettings(); }

    AppCoordinator coordinator;
    SceneViewModel scene;
    ScriptedFilePicker picker;
    SettingsDocumentCommands commands{coordinator, picker};
    std::unique_ptr<MainWindow> window;
};

// A run of the whole application from an empty support folder, with the
// synthetic camera's graph, which a test may set, cleared afterwards.
class ApplicationRunTest : public DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        emptySupportRoot();
    }
    void TearDown() override {
        unsetenv(SyntheticCamera::environmentVariable);
        DesktopHomeTest::TearDown();
    }
};

// Under an X server of its own when one can be started: this program again
// on that display, from a support folder of its own, running only the
// current test, whose result becomes this one's. False when the test is to
// run here (it is that child, or there is no X server to start).
inline bool ranOnVirtualDisplay(std::chrono::milliseconds limit = std::chrono::seconds(110)) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return false;
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) return false;
    VirtualDisplay display;
    EXPECT_TRUE(display.ready()) << "Xvfb did not start";
    if (!display.ready()) return true;
    QTemporaryDir support;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const auto result = runProgram({"env", "DISPLAY=" + display.name(),
                                    "KESTRIN_SUPPORT_DIRECTORY=" + support.path().toStdString(),
                                    QCoreApplication::applicationFilePath().toStdString(), "--gtest_filter=" + name,
                                    "-platform", "xcb"},
                                   limit);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // A filter that ran nothing passes too: the run must have been this test.
    EXPECT_NE(result.output.find("[       OK ] " + name), std::string::npos) << result.output;
    return true;
}

// The settings window from the main window's shortcut, on the page clicked
// in its sidebar; none when it did not get there.
inline SettingsHome* openSettingsPage(MainWindow& window, SettingsRootItem page) {
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    if (!spinUntil([&] { return window.settingsWindow() && window.settingsWindow()->isVisible(); })) return nullptr;
    SettingsHome* settings = window.settingsWindow();
    if (!QTest::qWaitForWindowExposed(settings)) return nullptr;
    const auto& items = SettingsItems::allRootItems;
    const int row = int(std::find(items.begin(), items.end(), page) - items.begin());
    QListWidget& sidebar = *settings->sidebar();
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, {}, sidebar.visualItemRect(sidebar.item(row)).center());
    if (!spinUntil([&] { return settings->contentColumn()->currentWidget() == settings->pageViews(page).content; }))
        return nullptr;
    return settings;
}

// A click on the button opens its menu in a loop of its own; the item is
// clicked from inside that loop, once the menu shows.
inline bool chooseFromMenu(QToolButton& button, QMenu& menu, QAction& item) {
    bool chosen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &menu, [&] {
        if (chosen || !menu.isVisible()) return;
        chosen = true;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
    });
    poll.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    return spinUntil([&] { return chosen && !menu.isVisible(); });
}

inline void retype(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
}

} // namespace kestrin::test
