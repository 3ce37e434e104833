// The program run as a child: a crash leaves a report that the next start
// finds and sends; a termination signal quits cleanly.
#include "support/AvahiBrowse.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/HttpRecorder.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace kestrin {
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
    std::unique_ptr<test::Child> launch(const std::string& endpoint = {}) {
        return std::make_unique<test::Child>(std::vector<std::string>{
            "env", "KESTRIN_SUPPORT_DIRECTORY=" + root(), "QT_QPA_PLATFORM=offscreen",
            "KESTRIN_CRASH_REPORT_ENDPOINT=" + endpoint, "XDG_RUNTIME_DIR=" + root(), KESTRIN_EXECUTABLE});
    }

    std::string root() const { return folder.path().toStdString(); }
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
    const std::string eventId = body["event_id"].toString().toStdString();
    EXPECT_EQ(eventId.size(), 32u);
    EXPECT_FALSE(fs::exists(pending));
    EXPECT_TRUE(fs::exists(reports() / (eventId + ".crash")));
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
    auto child = launch();
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(waitUntilRunning());
    // The new computer's document serves OSC actions on UDP, advertised by Bonjour.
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
    // Withdrawn before the process ended, not left for the daemon to notice.
    bool withdrawalLogged = false;
    for (const auto& entry : fs::directory_iterator(logs)) {
        withdrawalLogged |= contentsOf(entry.path()).find("_kestrin-osc._udp NetService Stopped") != std::string::npos;
    }
    EXPECT_TRUE(withdrawalLogged);
    // Others on the network drop it within the goodbye's one-second lifetime.
    EXPECT_TRUE(test::spinUntil([] { return test::browse("_kestrin-osc._udp").empty(); }, test::browseTimeout));
}

} // namespace
} // namespace kestrin
