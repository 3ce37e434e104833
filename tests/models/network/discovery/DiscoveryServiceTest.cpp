// The advertisement's life (start, update, stop, computer renames) against a
// recording publisher, and its serialisation when called from two threads.
#include "models/network/discovery/DiscoveryService.h"
#include "foundation/SerialQueue.h"
#include "platform/ComputerName.h"
#include "support/FakeComputerName.h"
#include "support/Fixtures.h"
#include "support/JournalLines.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using test::FakeComputerName;

// Records every publication; fails the test when two are alive at once or
// when two threads are inside it at the same time.
struct PublisherLog {
    // Guards the vector alone. The other members are atomics, because the service's queue writes
    // them while the test thread reads them.
    std::mutex mutex;
    std::vector<ServiceRegistration> registrations;
    std::atomic<int> alive{0};
    std::atomic<int> inside{0};
    // This flag and twoAlive latch: once set they are not cleared, so one check at the end of a
    // test covers its whole run.
    std::atomic<bool> overlapped{false};
    std::atomic<bool> twoAlive{false};
    std::atomic<bool> slow{false};

    std::size_t count() {
        std::lock_guard lock(mutex);
        return registrations.size();
    }
    // Returns a copy, which stays valid when a later publication makes the vector grow. There must
    // be at least one registration, since back() on an empty vector is undefined; the tests assert
    // the count first.
    ServiceRegistration last() {
        std::lock_guard lock(mutex);
        return registrations.back();
    }

    void enter() {
        // fetch_add returns the value before the addition, so anything but 0 means another thread
        // is still between its enter() and leave().
        if (inside.fetch_add(1) != 0) overlapped = true;
        // Holds the caller inside a little longer, so that a second thread arriving at the same
        // time is more likely to be caught.
        if (slow) std::this_thread::sleep_for(50us);
    }
    void leave() { inside.fetch_sub(1); }
};

// Its lifetime stands for the advertisement: construction is the publication and destruction the
// withdrawal. It keeps a reference to the log, so the log has to outlive it.
class RecordingPublisher : public ServicePublisher {
public:
    RecordingPublisher(PublisherLog& log, const ServiceRegistration& r) : log_(log), name_(r.name) {
        log_.enter();
        // A nonzero count here means the replacement was built before the old publisher was
        // destroyed. A republication therefore has to let go of the old one first.
        if (log_.alive.fetch_add(1) != 0) log_.twoAlive = true;
        {
            std::lock_guard lock(log_.mutex);
            log_.registrations.push_back(r);
        }
        log_.leave();
    }
    ~RecordingPublisher() override {
        log_.enter();
        log_.alive.fetch_sub(1);
        log_.leave();
    }
    std::string currentName() const override { return name_; }

private:
    PublisherLog& log_;
    std::string name_;
};

class DiscoveryServiceTest : public ::testing::Test {
protected:
    // Builds a service on the fixture's computer name, id and log. The factory drops the events it
    // is given, so services made here never hear that a publication succeeded or failed. It also
    // captures the fixture, which must still exist when the queue publishes or withdraws.
    std::unique_ptr<DiscoveryService> make(DiscoveryService::DiscoveryProtocol protocol) {
        DiscoveryService::Environment environment;
        environment.computerName = computer;
        environment.makePublisher = [this](const ServiceRegistration& r, ServicePublisher::Events) {
            return std::make_unique<RecordingPublisher>(log, r);
        };
        return std::make_unique<DiscoveryService>(DiscoveryService::AdvertisingMethod::netService, protocol, id,
                                                  environment);
    }
    // Everything queued so far has run (the service's queue is one per process).
    static void drain(DiscoveryService&) { drainQueue(); }
    // An empty task run with sync returns once the tasks queued before it are done. The name has
    // to be the one the service uses; with another name this would wait on an unrelated queue.
    static void drainQueue() { SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {}); }
    // A destroyed service withdraws on the queue, with this fixture's log.
    void TearDown() override { drainQueue(); }

    std::shared_ptr<FakeComputerName> computer = std::make_shared<FakeComputerName>("Stage PC");
    // Destroyed only after TearDown has drained the queue, so a withdrawal still pending there
    // finds the log alive.
    PublisherLog log;
    QUuid id = QUuid::createUuid();
};

TEST_F(DiscoveryServiceTest, StartPublishesOnceAndStopWithdraws) {
    auto service = make(DiscoveryService::DiscoveryProtocol::oscTcp("1.0"));
    service->start("Remote", 8000, 3, "1.1");
    service->start("Remote", 8000, 3, "1.1"); // no second service
    drain(*service);
    // Fatal, because last() needs a registration. The second start, with the same values, has
    // added none.
    ASSERT_EQ(log.count(), 1u);
    const auto r = log.last();
    EXPECT_EQ(r.name, "Remote on Stage PC");
    EXPECT_EQ(r.type, "_kestrin-osc._tcp");
    EXPECT_EQ(r.port, 8000);
    EXPECT_EQ(r.interfaceIndex, 0u);
    EXPECT_EQ(service->connectionName(), "Remote");
    EXPECT_EQ(service->port(), 8000);

    service->stop();
    drain(*service);
    EXPECT_EQ(log.alive, 0);
    EXPECT_EQ(service->connectionName(), std::nullopt);
    EXPECT_EQ(service->port(), std::nullopt);
    // The actions id and OSC version outlive a stop.
    EXPECT_EQ(service->actionsId(), 3);
    EXPECT_EQ(service->oscVersion(), "1.1");
}

// The advertisement writes to the system log (the journal), in the network
// category, and nothing to the application's own log: its publications,
// withdrawals and the computer's renames at debug level, a failed
// publication at error level, each naming the service type.
TEST_F(DiscoveryServiceTest, TheAdvertisementsLinesGoToTheSystemLogOnly) {
    test::JournalLines journal;
    DiscoveryService::Environment environment;
    environment.computerName = computer;
    // Unlike the factory in make(), this one uses the events, and does so before the publisher
    // exists. The publisher adds its registration when constructed, so count() is 0 during the
    // first call and 1 during the second: only the publication after the rename reports a failure.
    environment.makePublisher = [this](const ServiceRegistration& r, ServicePublisher::Events events) {
        events.published(r.name);
        if (log.count() > 0) events.failed("name in use");
        return std::make_unique<RecordingPublisher>(log, r);
    };
    DiscoveryService service(DiscoveryService::AdvertisingMethod::netService,
                             DiscoveryService::DiscoveryProtocol::oscUdp("1.0"), id, environment);
    // Marks the end of the application's log, so that the last check looks only at lines written
    // from here on.
    const auto before = test::appLines().size();
    service.start("Remote", 8000, std::nullopt, std::nullopt);
    drain(service);
    computer->rename("Booth");
    // A rename is awaited by its effect, the second registration, rather than by a drain.
    ASSERT_TRUE(spinUntil([&] { return log.count() == 2; }));
    service.stop();
    drain(service);

    using L = SystemLog::Level;
    // Compared in exact order: at a rename the old service is stopped before the new one is
    // published. The last entry shows that a publication reported as failed is still stopped by
    // stop().
    const std::vector<std::pair<L, std::string>> expected{
        {L::debug, "[Discovery] _kestrin-osc._udp. NetService Published: Remote on Stage PC"},
        {L::debug, "[Discovery] System configuration changed"},
        {L::debug, "[Discovery] _kestrin-osc._udp. NetService Stopped"},
        {L::debug, "[Discovery] _kestrin-osc._udp. NetService Published: Remote on Booth"},
        {L::error, "[Discovery] _kestrin-osc._udp. NetService Failed to Publish: name in use"},
        {L::debug, "[Discovery] _kestrin-osc._udp. NetService Stopped"},
    };
    std::vector<std::pair<L, std::string>> written;
    for (const auto& entry : journal.entries("network")) written.emplace_back(entry.level, entry.message);
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(test::appLinesSince(before, "[Discovery] ").empty());
}

TEST_F(DiscoveryServiceTest, UpdateRepublishesOnlyWhilePublished) {
    auto service = make(DiscoveryService::DiscoveryProtocol::oscUdp("1.0"));
    // Without a start, update() stores the name and port but publishes nothing.
    service->update("Before start", 9000);
    drain(*service);
    EXPECT_EQ(log.count(), 0u);
    EXPECT_EQ(service->connectionName(), "Before start"); // only stored

    service->start("Remote", 9000, std::nullopt, std::nullopt);
    // Queued right behind the start with no drain between. Both still publish, which gives the two
    // registrations below, and one publisher stays alive.
    service->update("Renamed", 9001);
    drain(*service);
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.alive, 1);
    const auto r = log.last();
    EXPECT_EQ(r.name, "Renamed on Stage PC");
    EXPECT_EQ(r.port, 9001);
    // The TXT entry carries the connection name alone, while the service name also has the
    // computer's. Counting the pair also shows that it is not entered twice.
    EXPECT_EQ(std::count(r.txt.begin(), r.txt.end(), std::pair<std::string, std::string>("name", "Renamed")), 1);

    service->stop();
    service->update("After stop", 9002);
    drain(*service);
    EXPECT_EQ(log.count(), 2u);
    EXPECT_EQ(log.alive, 0);
}

TEST_F(DiscoveryServiceTest, ComputerRenameRepublishesWhilePublishedOnly) {
    auto service = make(DiscoveryService::DiscoveryProtocol::oscTcp("1.0"));
    service->start("Remote", 8000, 12, "1.0");
    drain(*service);
    ASSERT_EQ(log.count(), 1u);
    const auto first = log.last();

    computer->rename("Booth");
    ASSERT_TRUE(spinUntil([&] { return log.count() == 2; }));
    const auto second = log.last();
    EXPECT_EQ(second.name, "Remote on Booth");
    EXPECT_EQ(second.port, first.port);
    // The TXT record does not contain the computer name, so a rename changes the service name and
    // leaves the record equal.
    EXPECT_EQ(second.txt, first.txt);
    EXPECT_EQ(log.alive, 1);

    service->stop();
    drain(*service);
    computer->rename("Elsewhere");
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
    // rename notice time to arrive, and the drain after it runs whatever that notice queued.
    spinFor(100ms);
    drain(*service);
    EXPECT_EQ(log.count(), 2u);
}

TEST_F(DiscoveryServiceTest, ANewActionsIdIsPublishedAgainOnlyWhenItDiffersAndANameAndPortAreKnown) {
    // Returns nullopt when the record has no such key, which keeps a missing entry apart from an
    // empty one.
    const auto actionsIdEntry = [](const ServiceRegistration& r) -> std::optional<std::string> {
        for (const auto& [key, value] : r.txt)
            if (key == "actionsid") return value;
        return std::nullopt;
    };
    auto service = make(DiscoveryService::DiscoveryProtocol::oscUdp("1.0"));
    // Nothing known yet: the old id stays and nothing is published.
    service->updateActionsId(4);
    drain(*service);
    EXPECT_EQ(service->actionsId(), std::nullopt);
    EXPECT_EQ(log.count(), 0u);

    service->start("Remote", 9000, 3, std::nullopt);
    service->updateActionsId(3); // the id it announces
    drain(*service);
    ASSERT_EQ(log.count(), 1u);

    service->updateActionsId(5);
    drain(*service);
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.alive, 1);
    EXPECT_EQ(actionsIdEntry(log.last()), "5");
    EXPECT_EQ(log.last().name, "Remote on Stage PC");
    EXPECT_EQ(log.last().port, 9000);

    // No id differs from 5, so this publishes again, and the key disappears from the record
    // instead of staying with an empty value.
    service->updateActionsId(std::nullopt);
    drain(*service);
    ASSERT_EQ(log.count(), 3u);
    EXPECT_EQ(actionsIdEntry(log.last()), std::nullopt);

    // Stopped, the name and port are gone: the id is kept as it was.
    service->stop();
    service->updateActionsId(8);
    drain(*service);
    // The nullopt set before the stop, not the 8 just passed in.
    EXPECT_EQ(service->actionsId(), std::nullopt);
    EXPECT_EQ(log.count(), 3u);
}

TEST_F(DiscoveryServiceTest, ChosenInterfaceIsKeptAndAMissingOneNeverMeansAll) {
    auto service = make(DiscoveryService::DiscoveryProtocol::oscTcp("1.0"));
    service->start("Remote", 8000, std::nullopt, "1.0", "lo");
    drain(*service);
    ASSERT_EQ(log.count(), 1u);
    // Looked up at run time instead of written as a number, since the system assigns interface
    // indexes.
    EXPECT_EQ(log.last().interfaceIndex, if_nametoindex("lo"));
    service->update("Renamed", 8000); // stays on the interface
    drain(*service);
    ASSERT_EQ(log.count(), 2u);
    EXPECT_EQ(log.last().interfaceIndex, if_nametoindex("lo"));
    service->stop();

    // if_nametoindex gives 0 for an unknown name, and 0 is also the index of a start that names no
    // interface. The two must not be confused: here nothing may be published at all.
    service->start("Remote", 8000, std::nullopt, "1.0", "nosuchif0");
    drain(*service);
    EXPECT_EQ(log.count(), 2u);
    EXPECT_EQ(log.alive, 0);
}

TEST_F(DiscoveryServiceTest, CallsFromTwoThreadsNeverOverlap) {
    auto service = make(DiscoveryService::DiscoveryProtocol::oscTcp("1.0"));
    log.slow = true;
    // The seed shifts the cycle by one, so at equal `i` the two threads make different calls: at 0
    // one starts while the other updates. Each thread makes 100 calls of each kind, and the ports
    // stay below 9300, well within 16 bits.
    auto hammer = [&](int seed) {
        for (int i = 0; i < 300; ++i) {
            switch ((i + seed) % 3) {
            case 0: service->start("Remote", std::uint16_t(8000 + i), 1, "1.1"); break;
            case 1: service->update("Renamed " + std::to_string(i), std::uint16_t(9000 + i)); break;
            default: service->stop(); break;
            }
        }
    };
    std::thread handlerThread(hammer, 0);
    std::thread otherThread(hammer, 1);
    // Renames from the test's own thread add a third source of republications while the two
    // threads run.
    for (int i = 0; i < 50; ++i) {
        computer->rename("Name " + std::to_string(i));
        spinFor(1ms);
    }
    handlerThread.join();
    otherThread.join();
    // Made after both joins, so no start or update can follow it and the final state must be
    // withdrawn.
    service->stop();
    drain(*service);
    // Guards against passing without having tested anything. The exact number depends on how the
    // threads interleave.
    EXPECT_GT(log.count(), 0u);
    EXPECT_FALSE(log.overlapped);
    EXPECT_FALSE(log.twoAlive);
    EXPECT_EQ(log.alive, 0);
}

TEST_F(DiscoveryServiceTest, DestroyingThePublishedServiceWithdrawsIt) {
    auto service = make(DiscoveryService::DiscoveryProtocol::oscTcp("1.0"));
    service->start("Remote", 8000, std::nullopt, std::nullopt);
    drain(*service);
    ASSERT_EQ(log.alive, 1);
    service.reset();
    // The withdrawal runs on the service's queue, so it may come after reset() has returned.
    ASSERT_TRUE(spinUntil([&] { return log.alive == 0; }));
    computer->rename("After"); // the watch went with it
    spinFor(50ms);
    EXPECT_EQ(log.count(), 1u);
}

} // namespace
} // namespace kestrin
