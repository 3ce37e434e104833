// The advertisement as another program on the network sees it: avahi-browse
// against the avahi-daemon that scripts/test-services runs in the test
// namespace (veth pair en-kt0/en-kt1). Without that daemon these tests fail.
#include "foundation/SerialQueue.h"
#include "models/network/discovery/DiscoveryService.h"
#include "platform/AvahiPublisher.h"
#include "platform/ComputerName.h"
#include "support/FakeComputerName.h"
#include "support/Fixtures.h"
#include "support/AvahiBrowse.h"
#include "support/JournalLines.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace discovery_avahi_test {
namespace {

using namespace std::chrono_literals;
using Protocol = DiscoveryService::DiscoveryProtocol;
using test::browseTimeout;
using test::spinUntil;
using test::Browsed;
using test::Child;
using test::browse;
using test::FakeComputerName;

// Starts a new browse on each call and keeps the entries whose name matches exactly. A service
// seen on two interfaces gives two entries, and an empty result means that it is not visible now,
// which is why callers poll this function.
std::vector<Browsed> named(const std::string& type, const std::string& name) {
    std::vector<Browsed> matches;
    for (auto& b : browse(type)) {
        if (b.name == name) matches.push_back(std::move(b));
    }
    return matches;
}

class DiscoveryAvahiTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing daemon is reported
    // once with its cause and not as a series of timeouts.
    void SetUp() override {
        ASSERT_TRUE(spinUntil([] { return AvahiPublisher::isAvailable(); }, 3000ms))
            << "avahi-daemon is not running: run the tests through scripts/test (scripts/test-services starts it)";
    }
    // Waits with an empty job until the work already queued for discovery has run. Services are
    // local to the test bodies, so they are gone by now, while the fixture's computer name still
    // exists for any job that is left.
    void TearDown() override { SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {}); }

    // Services made in one test share the fixture's id and computer name and differ only in
    // protocol. The caller owns the result, and its destruction ends the test's use of it.
    std::unique_ptr<DiscoveryService> make(Protocol protocol) {
        DiscoveryService::Environment environment;
        environment.computerName = computer;
        return std::make_unique<DiscoveryService>(DiscoveryService::AdvertisingMethod::netService, protocol, id,
                                                  environment);
    }

    // Names unique to this test, so that tests running side by side on the
    // one daemon never see each other's services.
    std::string tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
    // Built from tag, so tag must stay declared above it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<FakeComputerName> computer = std::make_shared<FakeComputerName>("Booth " + tag);
    QUuid id = QUuid::createUuid();
};

TEST_F(DiscoveryAvahiTest, BrowsersSeeBothTransportsWithTheirRecords) {
    auto tcp = make(Protocol::oscTcp("1.0"));
    auto udp = make(Protocol::oscUdp("1.0"));
    // This service gets an actions id and an OSC version and the next one gets neither, which
    // decides which records each may show.
    tcp->start("Rémote TCP", 53001, 42, "1.1");
    udp->start("Remote UDP", 53002, std::nullopt, std::nullopt);
    // The published name joins the connection's name and the computer's with " on ", while the
    // name record holds the connection's name alone.
    const std::string tcpName = "Rémote TCP on Booth " + tag;
    const std::string udpName = "Remote UDP on Booth " + tag;

    std::vector<Browsed> tcpSeen, udpSeen;
    // Waits for two entries because the service should appear on both ends of the veth pair. The
    // set of interfaces below then proves that they are not two entries from the same end.
    ASSERT_TRUE(spinUntil([&] { return (tcpSeen = named("_kestrin-osc._tcp", tcpName)).size() >= 2; }, browseTimeout));
    ASSERT_TRUE(spinUntil([&] { return (udpSeen = named("_kestrin-osc._udp", udpName)).size() >= 2; }, browseTimeout));

    const std::string idText = id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    const std::map<std::string, std::string> tcpTXT = {
        {"id", idText},  {"appver", DiscoveryService::applicationVersion()}, {"platform", "Linux"},
        {"name", "Rémote TCP"}, {"ver", "1.0"}, {"actionsid", "42"}, {"oscver", "1.1"}};
    // The maps are compared whole, so an actionsid or oscver record with an empty value would fail
    // here just as a wrong one would.
    const std::map<std::string, std::string> udpTXT = {
        {"id", idText},  {"appver", DiscoveryService::applicationVersion()}, {"platform", "Linux"},
        {"name", "Remote UDP"}, {"ver", "1.0"}};
    std::set<std::string> interfaces;
    for (const auto& b : tcpSeen) {
        interfaces.insert(b.interface);
        EXPECT_EQ(b.port, 53001);
        EXPECT_EQ(b.txt, tcpTXT);
    }
    EXPECT_EQ(interfaces, (std::set<std::string>{"en-kt0", "en-kt1"}));
    for (const auto& b : udpSeen) {
        EXPECT_EQ(b.port, 53002);
        EXPECT_EQ(b.txt, udpTXT);
    }
    EXPECT_EQ(tcp->publishedName(), tcpName);
}

TEST_F(DiscoveryAvahiTest, RenamesPublishAgainAndStopWithdraws) {
    auto service = make(Protocol::oscTcp("1.0"));
    service->start("Show " + tag, 53010, 7, "1.0");
    const std::string first = "Show " + tag + " on Booth " + tag;
    ASSERT_TRUE(spinUntil([&] { return !named("_kestrin-osc._tcp", first).empty(); }, browseTimeout));

    // The connection is renamed.
    service->update("Renamed " + tag, 53010);
    const std::string second = "Renamed " + tag + " on Booth " + tag;
    std::vector<Browsed> seen;
    // One round must see the new name and no longer see the old, so a rename that leaves the first
    // service published times out. The entries are stored from inside the condition, for the
    // checks that follow it.
    ASSERT_TRUE(spinUntil([&] {
        return !(seen = named("_kestrin-osc._tcp", second)).empty() && named("_kestrin-osc._tcp", first).empty();
    }, browseTimeout));
    EXPECT_EQ(seen.front().txt.at("name"), "Renamed " + tag);
    EXPECT_EQ(seen.front().port, 53010);

    // The computer is renamed.
    computer->rename("Stage " + tag);
    // Expects both renames together: publishing again for the computer's new name must not bring
    // back the connection's first name.
    const std::string third = "Renamed " + tag + " on Stage " + tag;
    ASSERT_TRUE(spinUntil([&] {
        return !(seen = named("_kestrin-osc._tcp", third)).empty() && named("_kestrin-osc._tcp", second).empty();
    }, browseTimeout));
    // The actions id was given only to start, not to update, so it has to be carried over each
    // time the service is published again.
    EXPECT_EQ(seen.front().txt.at("actionsid"), "7");

    service->stop();
    ASSERT_TRUE(spinUntil([&] { return named("_kestrin-osc._tcp", third).empty(); }, browseTimeout));
}

TEST_F(DiscoveryAvahiTest, ACollidingNameTakesTheAlternative) {
    const std::string name = "Taken " + tag + " on Booth " + tag;
    Child other({"avahi-publish", "-s", name, "_kestrin-osc._tcp", "53020"});
    ASSERT_TRUE(other.started());
    // The other publisher must be visible before the service starts. Otherwise either of the two
    // could claim the name first, and the service might never have to give way.
    ASSERT_TRUE(spinUntil([&] { return !named("_kestrin-osc._tcp", name).empty(); }, browseTimeout));

    test::JournalLines journal;
    // Counts the application's lines before the service starts, so that only lines written from
    // here on are searched at the end.
    const auto before = test::appLines().size();
    auto service = make(Protocol::oscTcp("1.0"));
    service->start("Taken " + tag, 53021, std::nullopt, "1.0");
    const std::string alternative = name + " #2";
    std::vector<Browsed> seen;
    ASSERT_TRUE(spinUntil([&] { return !(seen = named("_kestrin-osc._tcp", alternative)).empty(); }, browseTimeout));
    EXPECT_EQ(seen.front().port, 53021);
    // The suffix belongs to the published name only; the name record still carries the plain
    // connection name.
    EXPECT_EQ(seen.front().txt.at("name"), "Taken " + tag);
    // Polled separately, because a browser may see the new name before the service's own record of
    // it has changed.
    EXPECT_TRUE(spinUntil([&] { return service->publishedName() == alternative; }, 3000ms));
    // The other publisher keeps its name.
    for (const auto& b : named("_kestrin-osc._tcp", name)) EXPECT_EQ(b.port, 53020);
    // The rename is told in the system log, not in the application's.
    const std::string renamed =
        "[Discovery] _kestrin-osc._tcp. Service name collision: " + name + " renamed to " + alternative;
    const auto entries = journal.entries("network");
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const SystemLog::Entry& e) {
                                // Level and text must both match, and exactly one such entry is
                                // expected, so a collision reported twice fails as well.
                                return e.level == SystemLog::Level::info && e.message == renamed;
                            }),
              1);
    EXPECT_TRUE(test::appLinesSince(before, "[Discovery] ").empty());
}

TEST_F(DiscoveryAvahiTest, AChosenInterfaceIsTheOnlyOneAdvertisedOn) {
    auto service = make(Protocol::oscUdp("1.0"));
    // The last argument limits the advertisement to one end of the veth pair; the other tests
    // leave it out and are seen on both.
    service->start("Only en-kt0 " + tag, 53030, std::nullopt, std::nullopt, "en-kt0");
    const std::string name = "Only en-kt0 " + tag + " on Booth " + tag;
    std::vector<Browsed> seen;
    ASSERT_TRUE(spinUntil([&] { return !(seen = named("_kestrin-osc._udp", name)).empty(); }, browseTimeout));
    // Give en-kt1 time to show up if it were advertised there too.
    test::spinFor(500ms);
    // Browses again after the pause, since the first sighting may hold only the interface that
    // answered soonest.
    seen = named("_kestrin-osc._udp", name);
    // Needed before the loop, which would pass without checking anything if the service had
    // vanished in the meantime.
    ASSERT_FALSE(seen.empty());
    for (const auto& b : seen) EXPECT_EQ(b.interface, "en-kt0");
}

} // namespace
} // namespace discovery_avahi_test
} // namespace kestrin
