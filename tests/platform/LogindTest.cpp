// logind's sleep notice, inhibitor locks and power-off, against
// python3-dbusmock's logind on a private bus.
#include "platform/Logind.h"

#include "support/Fixtures.h"
#include "support/LogindMock.h"

#include <gtest/gtest.h>

#include <QDBusMessage>

#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace kestrin {
namespace {

using test::spinFor;
using test::spinUntil;

// What the descriptor points at, so that copies of it can be counted.
std::string targetOf(int fd) {
    // The kernel shows each open descriptor as a symbolic link. For a pipe the link reads like
    // pipe:[12345], with the inode number, so copies of one descriptor share the same text. A
    // descriptor that is not open gives an empty string.
    std::error_code error;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : target.string();
}

// Descriptors of this process open on that target.
int openDescriptorsOn(const std::string& target) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // An entry can vanish between listing and reading, so the error form is used instead of
        // one that throws. The error check also keeps unreadable entries, whose text is empty, out
        // of the count.
        if (std::filesystem::read_symlink(entry.path(), error).string() == target && !error) ++n;
    }
    return n;
}

// GoogleTest builds a new fixture, and with it a new LogindMock, for each test. A failed assertion
// in SetUp keeps the test body from running.
class LogindTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(logind.isRunning()) << "python3-dbusmock's logind did not start"; }
    test::LogindMock logind;
};

TEST_F(LogindTest, SleepNoticesComeOnlyFromLogind) {
    Logind manager(logind.client());
    std::vector<bool> notices;
    QObject::connect(&manager, &Logind::prepareForSleep, [&](bool sleeping) { notices.push_back(sleeping); });

    ASSERT_TRUE(logind.emitPrepareForSleep(true));
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 1; }));
    ASSERT_TRUE(logind.emitPrepareForSleep(false));
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));

    // Another peer sends the same signal from the same path: not logind.
    QDBusConnection impostor = logind.bus().connect("impostor");
    // Path, interface and member equal the real notice, so the sender on the bus is all that tells
    // the two apart.
    auto forged = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                             "PrepareForSleep");
    forged << true;
    ASSERT_TRUE(impostor.send(forged));
    // That nothing arrives can only be shown by letting time pass; a check right after sending
    // would succeed even if the notice were accepted later.
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(notices.size(), 2u);
}

// Three calls of acquire in different states must add up to one lock at logind and one open
// descriptor here.
TEST_F(LogindTest, AnInhibitorHoldsOneDescriptorUntilReleased) {
    LogindInhibitor inhibitor(logind.client(), "sleep:idle", "Kestrin", "Recording in progress", "block");
    inhibitor.acquire();
    inhibitor.acquire(); // while the first request is on its way
    ASSERT_TRUE(spinUntil([&] { return inhibitor.state() == LogindInhibitor::State::held; }));
    inhibitor.acquire(); // while held
    // Leaves time for the reply to a surplus request to come in before locks and descriptors are
    // counted.
    spinFor(std::chrono::milliseconds(200));

    ASSERT_GE(inhibitor.fileDescriptor(), 0);
    const std::string target = targetOf(inhibitor.fileDescriptor());
    ASSERT_FALSE(target.empty());
    // logind ends a lock only when the last copy of its descriptor is closed. A second copy, such
    // as one kept with the D-Bus reply, would hold the lock beyond release.
    EXPECT_EQ(openDescriptorsOn(target), 1);
    const auto held = logind.inhibitors();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].what, "sleep:idle");
    EXPECT_EQ(held[0].who, "Kestrin");
    EXPECT_EQ(held[0].why, "Recording in progress");
    EXPECT_EQ(held[0].mode, "block");

    inhibitor.release();
    EXPECT_EQ(inhibitor.state(), LogindInhibitor::State::released);
    EXPECT_EQ(inhibitor.fileDescriptor(), -1);
    // Counted by target and not by number, since the number of a closed descriptor can be given to
    // the next file opened.
    EXPECT_EQ(openDescriptorsOn(target), 0);
    // The mock learns of the closing in its own process, so its list empties a little later than
    // the state here changes.
    EXPECT_TRUE(spinUntil([&] { return logind.inhibitors().empty(); }));
    inhibitor.release(); // a second release closes nothing else
    EXPECT_EQ(inhibitor.state(), LogindInhibitor::State::released);
}

TEST_F(LogindTest, AReleaseBeforeTheReplyLeavesNoInhibitor) {
    struct Case {
        const char* name;
        bool destroyInstead;
    };
    for (const Case c : {Case{"released", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.name);
        auto inhibitor = std::make_unique<LogindInhibitor>(logind.client(), "sleep:idle", "Kestrin", "why", "block");
        inhibitor->acquire();
        // No events have been handled since acquire, so the reply cannot have been taken in yet.
        // Without this state the case would test an ordinary release.
        ASSERT_EQ(inhibitor->state(), LogindInhibitor::State::acquiring);
        if (c.destroyInstead) {
            // The request outlives the object here: its reply must neither reach the destroyed
            // inhibitor nor leave the descriptor open.
            inhibitor.reset();
        } else {
            inhibitor->release();
            EXPECT_EQ(inhibitor->state(), LogindInhibitor::State::released);
        }
        // The reply arrives meanwhile; its descriptor must be closed, not kept.
        spinFor(std::chrono::milliseconds(500));
        EXPECT_TRUE(spinUntil([&] { return logind.inhibitors().empty(); }));
        if (inhibitor) {
            EXPECT_EQ(inhibitor->state(), LogindInhibitor::State::released);
            EXPECT_EQ(inhibitor->fileDescriptor(), -1);
        }
    }
}

// An empty error text means success. The mock's record then shows that exactly one call went out
// and that the false given here arrived as its first argument.
TEST_F(LogindTest, PowerOffIsAskedOfLogind) {
    Logind manager(logind.client());
    std::optional<QString> answer;
    manager.powerOff(false, [&](const QString& error) { answer = error; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->isEmpty()) << answer->toStdString();
    const auto calls = logind.mock().methodCalls("PowerOff");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value(0).toBool(), false);
}

// The bus runs but no logind is on it, so each request is answered with an error. Both ways of
// reporting are covered: the callback of powerOff and the failed signal of the inhibitor.
TEST(LogindWithoutService, FailuresAreReportedNotHidden) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection client = bus.connect("lonely");
    Logind manager(client);
    std::optional<QString> answer;
    manager.powerOff(true, [&](const QString& error) { answer = error; });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->isEmpty());

    LogindInhibitor inhibitor(client, "sleep:idle", "Kestrin", "why", "block");
    std::optional<QString> failure;
    QObject::connect(&inhibitor, &LogindInhibitor::failed, [&](const QString& error) { failure = error; });
    inhibitor.acquire();
    ASSERT_TRUE(spinUntil([&] { return failure.has_value(); }));
    // After a failure the inhibitor must be back at released and not remain at acquiring.
    EXPECT_EQ(inhibitor.state(), LogindInhibitor::State::released);
    EXPECT_EQ(inhibitor.fileDescriptor(), -1);
}

} // namespace
} // namespace kestrin
