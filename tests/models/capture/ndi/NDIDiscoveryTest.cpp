#include "models/capture/ndi/NDIDiscovery.h"

#include "support/FakeNdiSender.h"
#include "support/LogLines.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeNdiApi;
using test::VirtualClock;

class RecordingDelegate : public NDIDiscoveryDelegate {
public:
    std::vector<std::string> calls;
    void didFindSource(NDIDiscovery&, const NDIDiscoverySource& s) override {
        calls.push_back("found " + s.uniqueId.toStdString() + " " + s.urlAddress.toStdString());
    }
    void didLoseSource(NDIDiscovery&, const NDIDiscoverySource& s) override {
        calls.push_back("lost " + s.uniqueId.toStdString());
    }
};

class NDIDiscoveryTest : public ::testing::Test {
protected:
    std::shared_ptr<VirtualClock> clock = VirtualClock::make();
    std::shared_ptr<FakeNdiApi> api = std::make_shared<FakeNdiApi>();
    std::shared_ptr<NDIDiscovery> discovery = std::make_shared<NDIDiscovery>(api, clock->makeQueue("discovery"));
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    void SetUp() override { discovery->setDelegate(delegate); }
    std::vector<std::string> takeCalls() { return std::exchange(delegate->calls, {}); }
};

TEST_F(NDIDiscoveryTest, SendersAreFoundOnceRefreshedSilentlyAndLostAtTheFirstPollWithoutThem) {
    api->sender("Stage Left");
    discovery->start();
    clock->runDue();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"found Stage Left 192.0.2.10:5961"}));

    // Still listed: its record is refreshed, nobody is told and nothing is logged.
    const auto linesBefore = test::appLines().size();
    api->sender("Stage Left").url = "192.0.2.11:5961";
    clock->advanceBy(5s);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(test::appLinesSince(linesBefore, "[NDI]"), std::vector<std::string>{});
    ASSERT_TRUE(discovery->lookupSource("Stage Left"));
    EXPECT_STREQ(discovery->lookupSource("Stage Left")->urlAddress, "192.0.2.11:5961");

    api->sender("Stage Left").listed = false;
    clock->advanceBy(5s);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"lost Stage Left"}));
    EXPECT_FALSE(discovery->lookupSource("Stage Left"));

    api->sender("Stage Left").listed = true;
    clock->advanceBy(5s);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"found Stage Left 192.0.2.11:5961"}));
}

TEST_F(NDIDiscoveryTest, PollsEveryFiveSecondsFromTheEndOfThePreviousPoll) {
    discovery->start();
    clock->runDue();
    EXPECT_EQ(api->listings(), 1);
    clock->advanceBy(4999ms);
    EXPECT_EQ(api->listings(), 1);
    clock->advanceBy(1ms);
    EXPECT_EQ(api->listings(), 2);
}

TEST_F(NDIDiscoveryTest, StartingTwiceKeepsOneChainOfPolls) {
    discovery->start();
    discovery->start();
    clock->runDue();
    const int atStart = api->listings();
    clock->advanceBy(20s);
    // Two chains would poll twice every five seconds.
    EXPECT_EQ(api->listings() - atStart, 4);
    EXPECT_EQ(api->liveFinders(), 1);
}

TEST_F(NDIDiscoveryTest, TheSameNameTwiceIsOneSourceWithTheLaterRecord) {
    static const char name[] = "Camera 1";
    static const char first[] = "192.0.2.20:1";
    static const char second[] = "192.0.2.21:2";
    api->setExtraRecords({{name, first}, {name, second}});
    discovery->start();
    clock->runDue();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"found Camera 1 192.0.2.20:1"}));
    const auto record = discovery->lookupSource("Camera 1");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->urlAddress, second);
    EXPECT_EQ(discovery->sources().size(), 1u);
}

TEST_F(NDIDiscoveryTest, RecordsWithBadTextsAreSkippedOrCleaned) {
    static const char badUtf8[] = "\xff\xfe";
    static const char good[] = "Good";
    static const char goodUrl[] = "192.0.2.30:1";
    static const char badUrlName[] = "Bad address";
    api->setExtraRecords({{nullptr, goodUrl}, {badUtf8, goodUrl}, {"", goodUrl}, {good, nullptr},
                          {badUrlName, badUtf8}, {good, goodUrl}});
    discovery->start();
    clock->runDue();
    // No name: nothing to select it by. An address that does not decode is empty.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"found Good ", "found Bad address "}));
    ASSERT_TRUE(discovery->lookupSource("Good"));
    EXPECT_EQ(discovery->lookupSource("Good")->urlAddress, goodUrl);
}

TEST_F(NDIDiscoveryTest, AnEmptyListingLosesEveryoneAndStillPollsAgain) {
    api->sender("A");
    api->sender("B");
    discovery->start();
    clock->runDue();
    takeCalls();
    api->remove("A");
    api->remove("B");
    clock->advanceBy(5s);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"lost A", "lost B"}));
    clock->advanceBy(5s);
    EXPECT_EQ(api->listings(), 3);
}

TEST_F(NDIDiscoveryTest, NoPollRunsWhilePausedHoweverLong) {
    api->sender("A");
    discovery->start();
    clock->runDue();
    takeCalls();
    discovery->pausePolling();
    api->remove("A");
    clock->advanceBy(60s);
    EXPECT_EQ(api->listings(), 1);
    EXPECT_TRUE(takeCalls().empty());
    discovery->resumePolling();
    clock->runDue();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"lost A"}));
    clock->advanceBy(5s);
    EXPECT_EQ(api->listings(), 3);
}

TEST_F(NDIDiscoveryTest, StopCancelsQueuedPollsAndStartReportsEveryoneAgain) {
    api->sender("A");
    discovery->start();
    clock->runDue();
    takeCalls();
    // A resume queued before the stop must not reach the destroyed finder.
    discovery->resumePolling();
    discovery->stop();
    EXPECT_EQ(api->liveFinders(), 0);
    clock->advanceBy(30s);
    EXPECT_EQ(api->listings(), 1);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(discovery->lookupSource("A"));
    EXPECT_EQ(clock->pendingCount(), 0u);

    discovery->start();
    clock->runDue();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"found A 192.0.2.10:5961"}));
}

TEST_F(NDIDiscoveryTest, AFinderTheLibraryRefusesLeavesDiscoveryIdle) {
    api->finderCreateFails = true;
    api->sender("A");
    discovery->start();
    clock->advanceBy(30s);
    EXPECT_EQ(api->listings(), 0);
    EXPECT_TRUE(takeCalls().empty());
    discovery->stop(); // on an idle object only empties the list
    EXPECT_EQ(api->liveFinders(), 0);
}

} // namespace
} // namespace kestrin
