#pragma once

// The main window past the introduction, over a coordinator of its own in the
// test's home folder: the settings window opens from its menus as a person
// opens it.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "models/device/DeviceSettings.h"
#include "views/main/MainWindow.h"

#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>

namespace kestrin::test {

class MainWindowTest : public DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // A show an earlier test saved would be opened instead of a new one.
        emptySupportRoot();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        beforeWindow();
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        test::spinFor(std::chrono::milliseconds(20));
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    // The coordinator loaded, the window not yet made: a test's own models, or its start.
    virtual void beforeWindow() {}

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace kestrin::test
