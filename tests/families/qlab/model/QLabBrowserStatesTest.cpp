// The QLab service's Bonjour browser as the browser reports its states: set
// up, waiting for its daemon, ready, failed (then replaced) and cancelled at
// the stop, each with its line in the system journal and what it does to
// discovery.
#include "QLabTestSupport.h"

#include "platform/SystemLog.h"
#include "support/JournalLines.h"
#include "support/LogLines.h"

#include <algorithm>
#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

// Every browser the service makes, with the events it was given.
struct Browsers {
    std::mutex mutex;
    std::vector<ServiceBrowser::Events> made;
    std::size_t count() {
        std::lock_guard lock(mutex);
        return made.size();
    }
    ServiceBrowser::Events last() {
        std::lock_guard lock(mutex);
        return made.back();
    }
};

class Browser final : public ServiceBrowser {};

class QLabBrowserStatesTest : public test::QLabBench {
protected:
    ServiceBrowserFactory factory() {
        return [browsers = browsers](const std::string&, ServiceBrowser::Events events) {
            std::lock_guard lock(browsers->mutex);
            browsers->made.push_back(std::move(events));
            return std::make_unique<Browser>();
        };
    }
    std::size_t debug(const std::string& text) const {
        return journal.count(SystemLog::Level::debug, "network", text);
    }
    std::size_t error(const std::string& text) const {
        return journal.count(SystemLog::Level::error, "network", text);
    }

    test::DebugLines debugLines;
    test::JournalLines journal;
    std::shared_ptr<Browsers> browsers = std::make_shared<Browsers>();
    const std::size_t before = test::appLines().size();
};

TEST_F(QLabBrowserStatesTest, EachStateHasItsJournalLineAndAFailedBrowserIsReplaced) {
    startModel(factory());
    ASSERT_TRUE(spinUntil([&] { return browsers->count() == 1; }, 3s));
    EXPECT_EQ(debug("[QLab Discovery] Starting"), 1u);
    EXPECT_EQ(journal.messages(SystemLog::Level::debug, "network", "[QLab Discovery] Starting"),
              std::vector<std::string>{"[QLab Discovery] Starting"});
    EXPECT_EQ(debug("[QLab Discovery] Browser Setup"), 1u);

    // Waiting for its daemon: an error line, discovery still off, and the
    // same browser kept over the next beats.
    browsers->last().state(false, std::string());
    ASSERT_TRUE(spinUntil([&] { return error("[QLab Discovery] Browser Waiting: ") == 1; }, 3s));
    test::spinFor(600ms);
    EXPECT_FALSE(service->discoveryIsRunning());
    EXPECT_EQ(browsers->count(), 1u);
    EXPECT_GE(debug("[QLab Discovery] Starting"), 2u) << "every beat starts discovery while it is off";

    browsers->last().state(true, std::string());
    ASSERT_TRUE(spinUntil([&] { return service->discoveryIsRunning(); }, 3s));
    EXPECT_EQ(debug("[QLab Discovery] Browser Ready"), 1u);

    // A failure stops discovery, and the next beat sets up a new browser.
    browsers->last().state(false, "daemon gone");
    ASSERT_TRUE(spinUntil([&] { return error("[QLab Discovery] Browser Failed: daemon gone") == 1; }, 3s));
    ASSERT_TRUE(spinUntil([&] { return browsers->count() == 2; }, 3s));
    EXPECT_FALSE(service->discoveryIsRunning());
    EXPECT_EQ(debug("[QLab Discovery] Browser Setup"), 2u);

    model.stop(true);
    EXPECT_EQ(debug("[QLab Discovery] Browser Cancelled"), 1u);
    EXPECT_EQ(debug("[QLab Discovery] Stopping: Already stopped"), 1u);
    // None of them reaches the application's own log.
    EXPECT_TRUE(test::appLinesSince(before, "[QLab Discovery] ").empty());
    EXPECT_TRUE(debugLines.containing("[QLab Discovery] ").empty());
}

} // namespace
} // namespace kestrin
