// The advertisement as another program on the network sees it: avahi-browse
// against the avahi-daemon that scripts/test-services runs in the test
// namespace (veth pair v0/v1). Without that daemon these tests fail.
#include "models/device/SerialQueue.h"
#include "models/network/DiscoveryService.h"
#include "platform/AvahiPublisher.h"
#include "platform/ComputerName.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Protocol = DiscoveryService::DiscoveryProtocol;
using test::spinUntil;

class FakeComputerName : public ComputerName {
public:
    explicit FakeComputerName(std::string name) : ComputerName(std::move(name)) {}
    void rename(std::string name) { setCurrent(std::move(name)); }
};

extern "C" char** environ;

// A child program. Started with posix_spawn rather than QProcess: the thread
// sanitizer's fork handling aborts on QProcess's clone in a threaded process.
class Child {
public:
    explicit Child(const std::vector<std::string>& args, bool captureOutput = false) {
        int fds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (captureOutput && pipe(fds) == 0) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            posix_spawn_file_actions_addclose(&actions, fds[1]);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (fds[1] >= 0) close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (out_ >= 0) close(out_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }

    // Its whole standard output, once it ends (or the time is up).
    std::string output(std::chrono::milliseconds timeout) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, std::size_t(n));
        }
        return text;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

struct Browsed {
    std::string interface;
    std::string name;
    std::uint16_t port = 0;
    std::map<std::string, std::string> txt;
};

// avahi-browse writes names as DNS labels: "\." and "\DDD" (decimal bytes).
std::string unescapeLabel(const QByteArray& text) {
    std::string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += char(text.mid(i + 1, 3).toInt());
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// Every resolved service of the type, as avahi-browse -rpt lists it.
std::vector<Browsed> browse(const std::string& type) {
    Child process({"avahi-browse", "-rptk", type}, true);
    const QByteArray output = QByteArray::fromStdString(process.output(10s));
    std::vector<Browsed> found;
    static const QRegularExpression txtEntry(QStringLiteral("\"([^\"]*)\""));
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("=;")) continue;
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 10) continue;
        Browsed b;
        b.interface = fields[1].toStdString();
        b.name = unescapeLabel(fields[3]);
        b.port = std::uint16_t(fields[8].toUInt());
        // The TXT field may itself hold ';'.
        const QString txt = QString::fromUtf8(fields.mid(9).join(';'));
        for (auto it = txtEntry.globalMatch(txt); it.hasNext();) {
            const std::string entry = unescapeLabel(it.next().captured(1).toUtf8()); // bytes escaped alike
            const std::size_t equals = entry.find('=');
            b.txt[entry.substr(0, equals)] = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
        }
        found.push_back(std::move(b));
    }
    return found;
}

std::vector<Browsed> named(const std::string& type, const std::string& name) {
    std::vector<Browsed> matches;
    for (auto& b : browse(type)) {
        if (b.name == name) matches.push_back(std::move(b));
    }
    return matches;
}

// Browsing takes about a second; poll it for a while.
bool eventually(const std::function<bool()>& condition, int attempts = 15) {
    for (int i = 0; i < attempts; ++i) {
        if (condition()) return true;
        test::spinFor(200ms);
    }
    return false;
}

class DiscoveryAvahiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(spinUntil([] { return AvahiPublisher::isAvailable(); }, 3000ms))
            << "avahi-daemon is not running: run the tests through scripts/test (scripts/test-services starts it)";
    }
    void TearDown() override { SerialQueue::named("app.kestrinhq.Kestrin.discoveryService")->sync([] {}); }

    std::unique_ptr<DiscoveryService> make(Protocol protocol) {
        DiscoveryService::Environment environment;
        environment.computerName = computer;
        return std::make_unique<DiscoveryService>(DiscoveryService::AdvertisingMethod::netService, protocol, id,
                                                  environment);
    }

    // Names unique to this test, so that tests running side by side on the
    // one daemon never see each other's services.
    std::string tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
    std::shared_ptr<FakeComputerName> computer = std::make_shared<FakeComputerName>("Booth " + tag);
    QUuid id = QUuid::createUuid();
};

TEST_F(DiscoveryAvahiTest, BrowsersSeeBothTransportsWithTheirRecords) {
    auto tcp = make(Protocol::oscTcp("1.0"));
    auto udp = make(Protocol::oscUdp("1.0"));
    tcp->start("Rémote TCP", 53001, 42, "1.1");
    udp->start("Remote UDP", 53002, std::nullopt, std::nullopt);
    const std::string tcpName = "Rémote TCP on Booth " + tag;
    const std::string udpName = "Remote UDP on Booth " + tag;

    std::vector<Browsed> tcpSeen, udpSeen;
    ASSERT_TRUE(eventually([&] { return (tcpSeen = named("_kestrin-osc._tcp", tcpName)).size() >= 2; }));
    ASSERT_TRUE(eventually([&] { return (udpSeen = named("_kestrin-osc._udp", udpName)).size() >= 2; }));

    const std::string idText = id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    const std::map<std::string, std::string> tcpTXT = {
        {"id", idText},  {"appver", DiscoveryService::applicationVersion()}, {"platform", "Linux"},
        {"name", "Rémote TCP"}, {"ver", "1.0"}, {"actionsid", "42"}, {"oscver", "1.1"}};
    const std::map<std::string, std::string> udpTXT = {
        {"id", idText},  {"appver", DiscoveryService::applicationVersion()}, {"platform", "Linux"},
        {"name", "Remote UDP"}, {"ver", "1.0"}};
    std::set<std::string> interfaces;
    for (const auto& b : tcpSeen) {
        interfaces.insert(b.interface);
        EXPECT_EQ(b.port, 53001);
        EXPECT_EQ(b.txt, tcpTXT);
    }
    EXPECT_EQ(interfaces, (std::set<std::string>{"v0", "v1"}));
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
    ASSERT_TRUE(eventually([&] { return !named("_kestrin-osc._tcp", first).empty(); }));

    // The connection is renamed.
    service->update("Renamed " + tag, 53010);
    const std::string second = "Renamed " + tag + " on Booth " + tag;
    std::vector<Browsed> seen;
    ASSERT_TRUE(eventually([&] {
        return !(seen = named("_kestrin-osc._tcp", second)).empty() && named("_kestrin-osc._tcp", first).empty();
    }));
    EXPECT_EQ(seen.front().txt.at("name"), "Renamed " + tag);
    EXPECT_EQ(seen.front().port, 53010);

    // The computer is renamed.
    computer->rename("Stage " + tag);
    const std::string third = "Renamed " + tag + " on Stage " + tag;
    ASSERT_TRUE(eventually([&] {
        return !(seen = named("_kestrin-osc._tcp", third)).empty() && named("_kestrin-osc._tcp", second).empty();
    }));
    EXPECT_EQ(seen.front().txt.at("actionsid"), "7");

    service->stop();
    ASSERT_TRUE(eventually([&] { return named("_kestrin-osc._tcp", third).empty(); }));
}

TEST_F(DiscoveryAvahiTest, ACollidingNameTakesTheAlternative) {
    const std::string name = "Taken " + tag + " on Booth " + tag;
    Child other({"avahi-publish", "-s", name, "_kestrin-osc._tcp", "53020"});
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(eventually([&] { return !named("_kestrin-osc._tcp", name).empty(); }));

    auto service = make(Protocol::oscTcp("1.0"));
    service->start("Taken " + tag, 53021, std::nullopt, "1.0");
    const std::string alternative = name + " #2";
    std::vector<Browsed> seen;
    ASSERT_TRUE(eventually([&] { return !(seen = named("_kestrin-osc._tcp", alternative)).empty(); }));
    EXPECT_EQ(seen.front().port, 53021);
    EXPECT_EQ(seen.front().txt.at("name"), "Taken " + tag);
    EXPECT_TRUE(spinUntil([&] { return service->publishedName() == alternative; }, 3000ms));
    // The other publisher keeps its name.
    for (const auto& b : named("_kestrin-osc._tcp", name)) EXPECT_EQ(b.port, 53020);
}

TEST_F(DiscoveryAvahiTest, AChosenInterfaceIsTheOnlyOneAdvertisedOn) {
    auto service = make(Protocol::oscUdp("1.0"));
    service->start("Only v0 " + tag, 53030, std::nullopt, std::nullopt, "v0");
    const std::string name = "Only v0 " + tag + " on Booth " + tag;
    std::vector<Browsed> seen;
    ASSERT_TRUE(eventually([&] { return !(seen = named("_kestrin-osc._udp", name)).empty(); }));
    // Give v1 time to show up if it were advertised there too.
    test::spinFor(500ms);
    seen = named("_kestrin-osc._udp", name);
    ASSERT_FALSE(seen.empty());
    for (const auto& b : seen) EXPECT_EQ(b.interface, "v0");
}

} // namespace
} // namespace kestrin
