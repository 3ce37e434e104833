// The program run as children: a second start hands the document it was
// asked to open to the running one, which opens it, and ends without
// starting anything of its own; a process started as a unit-test host shows
// only its text and starts nothing.
#include "models/settings/PortableSettings.h"

#include "support/ChildProcess.h"
#include "support/DBusMock.h"
#include "support/Fixtures.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>

namespace kestrin {
namespace shell_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

class ApplicationShellTest : public ::testing::Test {
protected:
    std::vector<std::string> environment() const {
        return {"env", "KESTRIN_SUPPORT_DIRECTORY=" + root.string(), "XDG_RUNTIME_DIR=" + root.string(),
                "HOME=" + root.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(), "QT_QPA_PLATFORM=offscreen"};
    }
    std::unique_ptr<test::Child> launch(const std::vector<std::string>& more = {}) {
        auto args = environment();
        args.push_back(KESTRIN_EXECUTABLE);
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<test::Child>(args);
    }

    QTemporaryDir folder;
    fs::path root = folder.path().toStdString();
    test::PrivateBus bus;
};

TEST_F(ApplicationShellTest, ADocumentOpenedByASecondStartReachesTheRunningApplication) {
    ASSERT_TRUE(bus.isRunning());
    // A show file written elsewhere, as another computer would.
    fs::path document;
    {
        QTemporaryDir elsewhere;
        fs::create_directories(root / "Shows");
        const auto show = PortableSettings::loadShared(elsewhere.path().toStdString());
        Recording recording = show->recording();
        recording.showName = QStringLiteral("Forwarded Show");
        show->setRecording(recording);
        const auto written = show->exportSettingsFile(root / "Shows" / "Forwarded", false);
        ASSERT_TRUE(written);
        document = *written;
    }
    auto first = launch();
    ASSERT_TRUE(first->started());
    ASSERT_TRUE(test::spinUntil(
        [&] { return test::loggedUnder(root).find("[Lifecycle] Resuming from background") != std::string::npos; }, 30s))
        << test::loggedUnder(root);

    auto second = launch({document.string()});
    ASSERT_TRUE(second->started());
    ASSERT_TRUE(test::endsWithin(*second, 20s)) << "the second start ends once the first has the document";
    EXPECT_EQ(second->wait(), 0);
    ASSERT_TRUE(test::spinUntil([&] { return test::loggedUnder(root).find("[Open] Forwarded.kestrin") != std::string::npos; }, 30s))
        << test::loggedUnder(root);
    // Nothing of the second start ran: one start of the models, one launch report.
    EXPECT_EQ(count(test::loggedUnder(root), "[Lifecycle] Resuming from background"), 1u) << test::loggedUnder(root);

    ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
    EXPECT_EQ(first->wait(), 0);
}

TEST_F(ApplicationShellTest, AUnitTestHostStartsNothingOfTheApplication) {
    auto args = environment();
    args.push_back("KESTRIN_TEST_HOST=1");
    args.push_back(KESTRIN_EXECUTABLE);
    test::Child host(args);
    ASSERT_TRUE(host.started());
    test::spinFor(1500ms);
    // Still up, showing its window, and nothing was made in the support folder:
    // no log, no per-computer settings, no crash-report folder.
    EXPECT_FALSE(test::endsWithin(host, 0ms)) << "the host ended by itself";
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(root)) made.push_back(entry.path().filename().string());
    EXPECT_TRUE(made.empty()) << made.front();
    ::kill(host.pid(), SIGTERM);
    host.waitStatus();
}

} // namespace
} // namespace shell_test
} // namespace kestrin
