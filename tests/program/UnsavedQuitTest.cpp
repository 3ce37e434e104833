// The program with unsaved changes in its show: a termination signal still
// ends it (it counts as the quit question's confirmation), and the unsaved
// flag is kept for the next start.
#include "models/device/DeviceSettings.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(UnsavedQuitTest, ATerminationSignalEndsTheProgramWithUnsavedChangesAndKeepsThemForTheNextStart) {
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    fs::create_directories(root / "Device");
    {
        auto stored = DeviceSettings().encode();
        stored["onboarding"] = 0;
        stored["needsSave"] = true;
        std::ofstream(root / "Device" / "DeviceSettings.dat") << stored.dump();
    }
    test::Child program({"env", "KESTRIN_SUPPORT_DIRECTORY=" + root.string(), "XDG_RUNTIME_DIR=" + root.string(),
                         "HOME=" + root.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                         "QT_QPA_PLATFORM=offscreen", KESTRIN_EXECUTABLE});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(test::spinUntil([&] { return test::loggedUnder(root).find("[Lifecycle] Resuming from background") != std::string::npos; },
                                30s))
        << test::loggedUnder(root);
    test::spinFor(500ms);
    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    ASSERT_TRUE(test::endsWithin(program, 30s)) << "the program waits for an answer nobody gives";
    EXPECT_EQ(program.wait(), 0);
    EXPECT_NE(test::loggedUnder(root).find("[Lifecycle] Preparing to quit"), std::string::npos);
    const auto device = nlohmann::json::parse(test::readText(root / "Device" / "DeviceSettings.dat"), nullptr, false);
    ASSERT_TRUE(device.is_object());
    EXPECT_EQ(device.value("needsSave", false), true) << "the next start must still say the show has unsaved changes";
}

} // namespace
} // namespace kestrin
