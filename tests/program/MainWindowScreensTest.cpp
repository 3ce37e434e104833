// The application itself under a private X server with the synthetic camera:
// pictures of the main window idle with the restored inspector, on its events
// page, and while a recording runs, for a person to look at, each taken once
// the screen shows it; the window shows, the recording starts and ends in a
// finished movie.
#include "support/ActionsShow.h"
#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"
#include "support/Fixtures.h"
#include "support/Sockets.h"
#include "TestPaths.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/device/DeviceSettings.h"
#include "models/network/osc/OSCPacket.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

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

// The screen, taken again until it shows what the step waits for, then
// kept as the named picture. Taken into a file of this run's own, so runs
// side by side never read each other's.
QImage screenWhen(const test::VirtualDisplay& display, const std::string& picture,
                  const std::function<bool(const QImage&)>& shows, std::chrono::milliseconds limit) {
    QTemporaryDir scratch;
    const std::string file = scratch.filePath("screen.png").toStdString();
    QImage screen;
    test::spinUntil(
        [&] {
            if (!display.screenshot(file)) return false;
            screen = QImage(QString::fromStdString(file));
            return !screen.isNull() && shows(screen);
        },
        limit);
    if (!screen.isNull()) screen.save(QString::fromStdString(picture));
    return screen;
}

// Some pixel of the region is strongly coloured as the predicate says.
bool anyPixel(const QImage& image, const QRect& region, const std::function<bool(const QColor&)>& is) {
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2)
        for (int x = inside.left(); x <= inside.right(); x += 2)
            if (is(image.pixelColor(x, y))) return true;
    return false;
}

// Where the main window is on the screen, as the X server's window tree
// says ("Kestrin" with Kestrin's class, the first mapped one of a real size).
QRect mainWindowGeometry(const test::VirtualDisplay& display) {
    static const QRegularExpression line(QStringLiteral(R"("Kestrin": \("kestrin" "Kestrin"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))"));
    auto match = line.globalMatch(QString::fromStdString(display.windows()));
    while (match.hasNext()) {
        const auto found = match.next();
        const QRect geometry(found.captured(3).toInt(), found.captured(4).toInt(), found.captured(1).toInt(),
                             found.captured(2).toInt());
        if (geometry.width() > 100 && geometry.height() > 100) return geometry;
    }
    return {};
}

double probedDuration(const fs::path& movie) {
    const auto probe = test::runProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                         "default=noprint_wrappers=1:nokey=1", movie.string()});
    if (probe.exitCode != 0 || probe.output.empty()) return -1;
    try {
        return std::stod(probe.output);
    } catch (const std::exception&) {
        return -1;
    }
}

TEST(MainWindowScreens, IdleEventsPageAndRecording) {
    QTemporaryDir root;
    const fs::path home = root.path().toStdString();
    fs::create_directories(home / "Desktop");
    ASSERT_TRUE(test::writeShowWithOSCActionsSource(home));
    // The inspector was open when the application last went to the background.
    fs::create_directories(home / "Device");
    std::ofstream(home / "Device" / "DeviceNavigation.dat")
        << R"({"isMainViewInspectorPresented":true,"isMainViewSidebarAudioSectionExpanded":false,)"
           R"("isMainViewSidebarConnectionsSectionExpanded":true,"isMainViewSidebarActionsConnectionsSectionExpanded":true})";
    // Past the introduction on this computer, so the window opens on its working face.
    {
        auto stored = DeviceSettings().encode();
        stored["onboarding"] = 0;
        std::ofstream(home / "Device" / "DeviceSettings.dat") << stored.dump();
    }

    // The server says when it takes clients, however loaded the machine is.
    test::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    test::Child child({"env", "KESTRIN_SUPPORT_DIRECTORY=" + home.string(), "XDG_RUNTIME_DIR=" + home.string(),
                       "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(), "QT_QPA_PLATFORM=xcb",
                       "DISPLAY=" + display.name(), "KESTRIN_SYNTHETIC_CAMERA=testsrc2=size=1280x720:rate=30",
                       KESTRIN_EXECUTABLE});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::spinUntil([&] { return display.windows().find("\"Kestrin\"") != std::string::npos; }, 60s))
        << display.windows();
    const auto port = static_cast<std::uint16_t>(OSCActionsConnection::defaultPort);
    ASSERT_TRUE(test::spinUntil([&] { return !test::udpPortFree(port); }, 60s));
    // The window opens within the screen, which is smaller than it asks for.
    QRect window;
    ASSERT_TRUE(test::spinUntil([&] { return !(window = mainWindowGeometry(display)).isNull(); }, 20s))
        << display.windows();
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(window)) << window.x() << "," << window.y() << " " << window.width()
                                                         << "x" << window.height();
    const QPoint origin = window.topLeft();

    // Idle: the synthetic camera's bars are in the picture (a red one and a
    // green one; the loading dots are blue).
    const QRect picture = QRect(300, 150, 600, 400).translated(origin);
    const auto hued = [](int from, int to) {
        return [from, to](const QColor& c) {
            return c.hsvSaturation() > 150 && c.value() > 120 && c.hsvHue() >= from && c.hsvHue() <= to;
        };
    };
    const auto showsCamera = [&](const QImage& s) {
        return (anyPixel(s, picture, hued(0, 15)) || anyPixel(s, picture, hued(345, 359))) &&
               anyPixel(s, picture, hued(90, 150));
    };
    const QImage idle = screenWhen(display, "/tmp/kestrin-app-idle.png", showsCamera, 60s);
    ASSERT_FALSE(idle.isNull());
    EXPECT_TRUE(showsCamera(idle)) << "the camera's picture never showed";

    // The operator clicks the events page of the restored inspector: the
    // third segment of its picker, at the top right of the window.
    const QPoint segment(window.right() - 43, window.top() + 72);
    const auto click = test::runProgram({"env", "DISPLAY=" + display.name(), "xdotool", "mousemove",
                                         std::to_string(segment.x()), std::to_string(segment.y()), "click", "1"});
    EXPECT_EQ(click.exitCode, 0);
    const QRect inspector(window.right() - 249, window.top() + 90, 240, 600);
    const QImage events = screenWhen(
        display, "/tmp/kestrin-app-events.png",
        [&](const QImage& s) { return s.copy(inspector) != idle.copy(inspector); }, 20s);
    EXPECT_NE(events.copy(inspector), idle.copy(inspector)) << "the inspector did not change page";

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
        60s));
    // The running time shows in red in the toolbar.
    const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 110 && c.blue() < 110; };
    const QRect toolbar = QRect(0, 18, 400, 40).translated(origin);
    const QImage recording = screenWhen(
        display, "/tmp/kestrin-app-recording.png", [&](const QImage& s) { return anyPixel(s, toolbar, red); }, 20s);
    EXPECT_TRUE(anyPixel(recording, toolbar, red)) << "no running time in the toolbar";
    // Long enough to be a movie: its fragments already hold more than a second.
    EXPECT_TRUE(test::spinUntil([&] { return probedDuration(movie) > 1.0; }, 60s)) << probedDuration(movie);
    test::sendDatagram(port, encodeOSCPacket(OSCMessage{"/kestrin/record/stop", {}}));

    // Quitting finishes a recording still running before the program ends.
    ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_GT(probedDuration(movie), 1.0);
    // Quitting wrote the layout back.
    EXPECT_NE(test::readText(home / "Device" / "DeviceNavigation.dat").find("\"isMainViewInspectorPresented\":true"),
              std::string::npos);
    // The widgets drew their text on the queues' threads; those threads
    // ended before the application object, leaving no warning behind.
    std::string logged;
    for (const auto& entry : fs::directory_iterator(home / "Support" / "Logs")) logged += test::readText(entry.path());
    EXPECT_NE(logged.find("[Lifecycle] Preparing to quit"), std::string::npos);
    EXPECT_EQ(logged.find("QThreadStorage"), std::string::npos) << "a thread outlived the application";
}

} // namespace
} // namespace kestrin
