// The application itself under a private X server with the synthetic camera:
// pictures of the main window idle with the restored inspector, on its events
// page, and while a recording runs, for a person to look at; the window shows, the recording
// starts and ends in a finished movie.
#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/network/osc/OSCPacket.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path onlyMovieIn(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".mov") return entry.path();
    }
    return {};
}

TEST(MainWindowScreens, IdleEventsPageAndRecording) {
    QTemporaryDir root;
    const fs::path home = root.path().toStdString();
    fs::create_directories(home / "Desktop");
    // The inspector was open when the application last went to the background.
    fs::create_directories(home / "Device");
    std::ofstream(home / "Device" / "DeviceNavigation.dat")
        << R"({"isMainViewInspectorPresented":true,"isMainViewSidebarAudioSectionExpanded":false,)"
           R"("isMainViewSidebarConnectionsSectionExpanded":true,"isMainViewSidebarActionsConnectionsSectionExpanded":true})";

    test::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    test::Child child({"env", "KESTRIN_SUPPORT_DIRECTORY=" + home.string(), "XDG_RUNTIME_DIR=" + home.string(),
                       "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(), "QT_QPA_PLATFORM=xcb",
                       "DISPLAY=" + display.name(), "KESTRIN_SYNTHETIC_CAMERA=testsrc2=size=1280x720:rate=30",
                       KESTRIN_EXECUTABLE});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::spinUntil([&] { return display.windows().find("\"Kestrin\"") != std::string::npos; }, 30s))
        << display.windows();
    const auto port = static_cast<std::uint16_t>(OSCActionsConnection::defaultPort);
    ASSERT_TRUE(test::spinUntil([&] { return !test::udpPortFree(port); }, 30s));
    test::spinFor(2s);
    EXPECT_TRUE(display.screenshot("/tmp/kestrin-app-idle.png"));

    // The operator clicks the events page of the restored inspector: the
    // third segment of its picker, at the top right of the 1280 x 720 window.
    const auto click = test::runProgram({"env", "DISPLAY=" + display.name(), "xdotool", "mousemove", "1236", "72",
                                         "click", "1"});
    EXPECT_EQ(click.exitCode, 0);
    test::spinFor(1s);
    EXPECT_TRUE(display.screenshot("/tmp/kestrin-app-events.png"));

    // The same start an operator's console sends; asked again until a movie appears.
    fs::path movie;
    ASSERT_TRUE(test::spinUntil(
        [&, next = std::chrono::steady_clock::now()]() mutable {
            movie = onlyMovieIn(home / "Desktop");
            std::error_code error;
            if (!movie.empty() && fs::file_size(movie, error) > 0) return true;
            if (std::chrono::steady_clock::now() >= next) {
                test::sendDatagram(port, encodeOSCPacket(OSCMessage{"/kestrin/record/start", {}}));
                next += 1s;
            }
            return false;
        },
        20s));
    test::spinFor(3s);
    EXPECT_TRUE(display.screenshot("/tmp/kestrin-app-recording.png"));
    test::sendDatagram(port, encodeOSCPacket(OSCMessage{"/kestrin/record/stop", {}}));
    test::spinFor(2s);

    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    EXPECT_EQ(child.wait(), 0);
    const auto probe = test::runProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                         "default=noprint_wrappers=1:nokey=1", movie.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.output;
    EXPECT_GT(std::stod(probe.output), 1.0);
    // Quitting wrote the layout back.
    EXPECT_NE(test::readText(home / "Device" / "DeviceNavigation.dat").find("\"isMainViewInspectorPresented\":true"),
              std::string::npos);
}

} // namespace
} // namespace kestrin
