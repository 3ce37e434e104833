// The program run as a child: a crash leaves a report that the next start
// finds and sends; a termination signal quits cleanly.
#include "support/ActionsShow.h"
#include "support/AvahiBrowse.h"
#include "support/ChildProcess.h"
#include "support/VirtualDisplay.h"
#include "support/Fixtures.h"
#include "support/HttpRecorder.h"
#include "support/Sockets.h"
#include "TestPaths.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/network/osc/OSCPacket.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace program_test {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The application in a support root of its own, on the offscreen platform.
class ProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<test::Child> launch(const std::string& endpoint = {},
                                        const std::vector<std::string>& environment = {"QT_QPA_PLATFORM=offscreen"}) {
        std::vector<std::string> args{"env", "KESTRIN_SUPPORT_DIRECTORY=" + root(),
                                      "KESTRIN_CRASH_REPORT_ENDPOINT=" + endpoint, "XDG_RUNTIME_DIR=" + root()};
        args.insert(args.end(), environment.begin(), environment.end());
        args.push_back(KESTRIN_EXECUTABLE);
        return std::make_unique<test::Child>(args);
    }

    std::string root() const { return folder.path().toStdString(); }
    // Everything the program logged so far.
    std::string logText() const {
        std::string text;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::path(root()) / "Support" / "Logs", error))
            text += contentsOf(entry.path());
        return text;
    }
    fs::path reports() const { return fs::path(root()) / "Crash Reports"; }

    // True once the program's event loop has started the models: the log says so.
    bool waitUntilRunning(std::chrono::seconds limit = std::chrono::seconds(30)) {
        const fs::path logs = fs::path(root()) / "Support" / "Logs";
        const bool up = test::spinUntil(
            [&] {
                std::error_code error;
                if (!fs::exists(logs, error)) return false;
                for (const auto& entry : fs::directory_iterator(logs, error)) {
                    if (contentsOf(entry.path()).find("[Lifecycle] Resuming from background") != std::string::npos) {
                        return true;
                    }
                }
                return false;
            },
            limit);
        // The launch steps run right after that line; give them a moment.
        test::spinFor(std::chrono::milliseconds(300));
        return up;
    }

    QTemporaryDir folder;
};

TEST_F(ProgramTest, ACrashLeavesAReportTheNextStartSends) {
    {
        auto child = launch();
        ASSERT_TRUE(child->started());
        ASSERT_TRUE(waitUntilRunning());
        ASSERT_EQ(::kill(child->pid(), SIGSEGV), 0);
        const int status = child->waitStatus();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the crash must still end the process with its signal";
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    }
    const fs::path pending = reports() / "pending.crash";
    ASSERT_TRUE(fs::exists(pending));
    const std::string report = contentsOf(pending);
    EXPECT_NE(report.find("signal: 11 SIGSEGV\n"), std::string::npos) << report;
    EXPECT_NE(report.find("release: 0.1.0-"), std::string::npos) << report;
    EXPECT_NE(report.find("backtrace:\n#0 0x"), std::string::npos) << report;
    // The trail of what the interface did before the crash: the main window came up.
    EXPECT_NE(report.find("[ui.lifecycle] window shown: "), std::string::npos) << report;

    // The next start sends it to the endpoint and keeps it under its event.
    test::HttpRecorder server;
    ASSERT_TRUE(server.isListening());
    auto next = launch(server.url("/api/crash").toStdString());
    ASSERT_TRUE(test::spinUntil([&] { return !server.requests().empty(); }, std::chrono::seconds(30)));
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/crash");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body["type"].toString(), "crash");
    EXPECT_EQ(body["report"].toString().toStdString(), report);
    const QJsonArray breadcrumbs = body["breadcrumbs"].toArray();
    EXPECT_TRUE(std::any_of(breadcrumbs.begin(), breadcrumbs.end(), [](const QJsonValue& crumb) {
        return crumb.toObject()["category"].toString() == "ui.lifecycle";
    })) << QJsonDocument(breadcrumbs).toJson().toStdString();
    const std::string eventId = body["event_id"].toString().toStdString();
    EXPECT_EQ(eventId.size(), 32u);
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_TRUE(fs::exists(reports() / ("Kestrin-" + eventId + ".crash")));
    ASSERT_TRUE(waitUntilRunning());
    ::kill(next->pid(), SIGTERM);
    EXPECT_EQ(next->wait(), 0);
}

TEST_F(ProgramTest, AStartAfterACrashWithoutEndpointSendsNothing) {
    fs::create_directories(reports());
    std::ofstream(reports() / "pending.crash") << "Kestrin crash report\nsignal: 11 SIGSEGV\n";
    test::HttpRecorder server; // listening, but nobody is told of it
    auto child = launch();
    ASSERT_TRUE(waitUntilRunning());
    test::spinFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(reports() / "pending.crash")) << "found, so not shown again at the next start";
    ::kill(child->pid(), SIGTERM);
    EXPECT_EQ(child->wait(), 0);
}

TEST_F(ProgramTest, TerminationWithNothingRunningExitsCleanlyAndSaves) {
    ASSERT_TRUE(test::writeShowWithOSCActionsSource(root()));
    auto child = launch();
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(waitUntilRunning());
    // The show's OSC actions source serves on UDP, advertised by Bonjour.
    ASSERT_TRUE(test::spinUntil([] { return !test::browse("_kestrin-osc._udp").empty(); }, test::browseTimeout));
    const fs::path deviceSettings = fs::path(root()) / "Device" / "DeviceSettings.dat";
    fs::remove(deviceSettings);
    ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
    EXPECT_EQ(child->wait(), 0);
    EXPECT_TRUE(fs::exists(deviceSettings)) << "the per-computer settings are written while quitting";
    EXPECT_FALSE(fs::exists(reports() / "pending.crash")) << "a clean quit is no crash";
    const fs::path logs = fs::path(root()) / "Support" / "Logs";
    bool quitLogged = false;
    for (const auto& entry : fs::directory_iterator(logs)) {
        quitLogged |= contentsOf(entry.path()).find("[Lifecycle] Preparing to quit") != std::string::npos;
    }
    EXPECT_TRUE(quitLogged);
    // Withdrawn before the process ended, not left for the daemon to notice:
    // others on the network drop it within the goodbye's one-second lifetime.
    EXPECT_TRUE(test::spinUntil([] { return test::browse("_kestrin-osc._udp").empty(); }, test::browseTimeout));
}

// A FIFO where the log belongs would hang the start, and a reader that came
// and went would end the program with SIGPIPE: it is set aside, a new log
// file takes its place, and the program ignores SIGPIPE.
TEST_F(ProgramTest, AFifoWhereTheLogBelongsIsSetAsideAndTheProgramIgnoresSIGPIPE) {
    const fs::path logs = fs::path(root()) / "Support" / "Logs";
    fs::create_directories(logs);
    const fs::path log = logs / "KestrinLog1.log";
    ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
    auto child = launch();
    ASSERT_TRUE(child->started());
    // Only the new file is read: opening the set-aside FIFO would wait for a writer.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            std::error_code error;
            return fs::is_regular_file(fs::symlink_status(log, error)) &&
                   contentsOf(log).find("[Lifecycle] Resuming from background") != std::string::npos;
        },
        std::chrono::seconds(30)));
    EXPECT_NE(contentsOf(log).find("was not a regular file and was set aside as KestrinLog1.log.unreadable-"),
              std::string::npos);
    const std::string status = contentsOf("/proc/" + std::to_string(child->pid()) + "/status");
    const auto at = status.find("SigIgn:");
    ASSERT_NE(at, std::string::npos);
    const unsigned long long ignored = std::stoull(status.substr(at + 7), nullptr, 16);
    EXPECT_TRUE(ignored & (1ULL << (SIGPIPE - 1))) << status.substr(at, 30);
    ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
    EXPECT_EQ(child->wait(), 0);
}

// The container's duration in seconds as ffprobe reads it; negative when it
// cannot read the file.
double probedDuration(const fs::path& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-show_format", "-of", "json", path.string()});
    if (result.exitCode != 0) return -1;
    const auto json = nlohmann::json::parse(result.output, nullptr, false);
    if (!json.is_object() || !json.contains("format")) return -1;
    return std::stod(json["format"].value("duration", std::string("-1")));
}

// The only file in the folder, empty when there is none or more than one.
fs::path onlyFileIn(const fs::path& folder) {
    std::error_code error;
    fs::path found;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        found = entry.path();
        ++count;
    }
    return count == 1 ? found : fs::path();
}

TEST_F(ProgramTest, TerminationDuringARecordingFinishesTheMovie) {
    // Movies go to the Desktop; the camera is a synthetic picture, the sound
    // the test run's sound server.
    const fs::path desktop = fs::path(root()) / "Desktop";
    fs::create_directories(desktop);
    ASSERT_TRUE(test::writeShowWithOSCActionsSource(root()));
    auto child = launch({}, {"QT_QPA_PLATFORM=offscreen", "HOME=" + root(), "XDG_CONFIG_HOME=" + root() + "/config",
                             "KESTRIN_SYNTHETIC_CAMERA=testsrc2=size=640x360:rate=30"});
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(waitUntilRunning());
    // The show's actions source listens for OSC on UDP.
    const auto port = static_cast<std::uint16_t>(OSCActionsConnection::defaultPort);
    ASSERT_TRUE(test::spinUntil([&] { return !test::udpPortFree(port); }, std::chrono::seconds(20)));

    // A start before the first camera frames records nothing, and a start while
    // recording is ignored, so it is asked again until a movie appears.
    const auto asked = std::chrono::steady_clock::now();
    fs::path movie;
    ASSERT_TRUE(test::spinUntil(
        [&, next = asked] () mutable {
            movie = onlyFileIn(desktop);
            std::error_code error;
            if (!movie.empty() && fs::file_size(movie, error) > 0) return true;
            if (std::chrono::steady_clock::now() >= next) {
                test::sendDatagram(port, encodeOSCPacket(OSCMessage{"/kestrin/record/start", {}}));
                next += std::chrono::seconds(1);
            }
            return false;
        },
        std::chrono::seconds(20)))
        << "the OSC start made no movie:\n" << logText();
    const auto begun = std::chrono::steady_clock::now();
    test::spinFor(std::chrono::seconds(4));
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(child->pid(), SIGTERM), 0);
    EXPECT_EQ(child->wait(), 0);

    // The whole run is in the file, short of at most the last fragment (one second).
    const double shortest = std::chrono::duration<double>(signalled - begun).count() - 1.0;
    const double longest = std::chrono::duration<double>(signalled - asked).count() + 1.0;
    const double duration = probedDuration(movie);
    EXPECT_GE(duration, shortest) << movie;
    EXPECT_LE(duration, longest) << movie;
    EXPECT_EQ(onlyFileIn(desktop), movie) << "one movie, not resumed into a second";
    EXPECT_FALSE(fs::exists(reports() / "pending.crash"));
}

TEST_F(ProgramTest, TheStartAfterACrashShowsTheFeedbackWindow) {
    {
        auto child = launch();
        ASSERT_TRUE(waitUntilRunning());
        ASSERT_EQ(::kill(child->pid(), SIGSEGV), 0);
        child->waitStatus();
    }
    ASSERT_TRUE(fs::exists(reports() / "pending.crash"));

    test::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    test::HttpRecorder server;
    ASSERT_TRUE(server.isListening());
    auto next = launch(server.url("/api/crash").toStdString(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display.name()});
    ASSERT_TRUE(next->started());
    const std::string title = "\"Kestrin Quit Unexpectedly\"";
    EXPECT_TRUE(test::spinUntil([&] { return display.windows().find(title) != std::string::npos; },
                                std::chrono::seconds(30)))
        << display.windows();
    ASSERT_TRUE(test::spinUntil([&] { return !server.requests().empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object()["type"].toString(), "crash");

    // A picture of the screen for a person to look at.
    test::spinFor(std::chrono::milliseconds(500));
    display.screenshot("/tmp/kestrin-crash-feedback-second-start.png");
    ::kill(next->pid(), SIGTERM);
    EXPECT_EQ(next->wait(), 0);
}

} // namespace
} // namespace program_test
} // namespace kestrin
