// The sACN status output editor of the general page over the running
// application: what it shows, what it refuses, that a run of clicks reaches
// the wire once, and that an independent receiver (OLA's daemon) sees the
// output the operator switched on at universe 901 and priority 90.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/SerialQueue.h"
#include "foundation/SupportRoot.h"
#include "models/network/NetworkModel.h"
#include "models/network/services/SACNOutputConnection.h"
#include "models/network/services/SACNSource.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/settings/general/SACNOutputConnectionEditor.h"
#include "views/settings/general/SettingsGeneral.h"

#include "support/Fixtures.h"
#include "support/SACNReceiver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Packet = test::SACNReceived;
using Service = AppCoordinator::ServicesRunning;

class SACNOutputEditorTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // Each test starts from a new show, not from the one the last test saved.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(supportRootDirectory(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        coordinator = std::make_unique<AppCoordinator>();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        scene->setSettingsGeneralItem(SettingsGeneralItem::sACNStatus);
        detail = std::make_unique<SettingsGeneralDetail>(*scene, *coordinator->portableSettings(),
                                                         coordinator->networkModel());
        detail->resize(640, 420);
        detail->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(detail.get()));
        ASSERT_EQ(detail->currentEditor(), detail->sACNStatusEditor());
    }
    void TearDown() override {
        detail.reset();
        scene.reset();
        coordinator->stop(true);
        test::spinFor(50ms);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }

    SACNOutputConnection& output() const { return coordinator->portableSettings()->sACNOutputConnection(); }
    SACNOutputConnectionEditor& editor() const { return *detail->sACNStatusEditor()->editor(); }
    static QLineEdit* field(StepperRow* row) { return row->field()->lineEdit(); }
    // Replaces the field's text as the operator does, then Return.
    static void typeAndCommit(StepperRow* row, const QString& text) {
        auto* edit = field(row);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void step(StepperRow* row, bool up) {
        auto* stepper = row->stepper()->stepper();
        QTest::mouseClick(up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
    }
    // Chooses a host interface in the row's popover, as the operator does.
    bool chooseInterface(const std::string& name) {
        editor().interfaceRow()->openPopover();
        NetworkInterfaceView* wanted = nullptr;
        // The running model lists the host's interfaces at its first heartbeat.
        const bool listed = test::spinUntil(
            [&] {
                for (auto* entry : editor().interfaceRow()->list()->entries())
                    if (entry->interface() && entry->interface()->name == name) wanted = entry;
                return wanted != nullptr;
            },
            15s);
        if (!listed) return false;
        QTest::mouseClick(wanted, Qt::LeftButton);
        editor().interfaceRow()->popover()->close();
        return true;
    }

    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsGeneralDetail> detail;
};

TEST_F(SACNOutputEditorTest, ANewShowShowsTheDefaultsAndShowingThemWritesNothing) {
    int written = 0;
    for (auto signal : {&SACNOutputConnection::enabledChanged, &SACNOutputConnection::interfaceChanged,
                        &SACNOutputConnection::universeNumberChanged, &SACNOutputConnection::priorityChanged,
                        &SACNOutputConnection::perSlotPriorityChanged})
        QObject::connect(&output(), signal, [&] { ++written; });
    int saves = 0;
    coordinator->portableSettings()->setSaveHandler([&] { ++saves; });

    EXPECT_FALSE(editor().enabledSwitch()->isChecked());
    EXPECT_EQ(editor().shownDotColor(), ConnectionStatusStyle::secondary());
    ASSERT_NE(editor().interfaceRow(), nullptr);
    EXPECT_TRUE(editor().interfaceRow()->button()->text().contains(
        LocalizedStringResource::plain("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL").resolved()));
    EXPECT_EQ(field(editor().universeRow())->text(), "901");
    EXPECT_EQ(field(editor().priorityRow())->text(), "90");
    EXPECT_TRUE(editor().perSlotPrioritySwitch()->isChecked());
    EXPECT_EQ(editor().enabledRow()->label()->text(),
              LocalizedStringResource::plain("CONNECTION_COMMON_ENABLED_LABEL").resolved());

    // Focus passing through the fields and the page shown again are no edits.
    field(editor().universeRow())->setFocus();
    field(editor().priorityRow())->setFocus();
    detail->hide();
    detail->show();
    test::spinFor(800ms);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(saves, 0);

    // Edits made elsewhere and the service's status show at once.
    output().setUniverseNumber(1234);
    output().setPerSlotPriority(false);
    output().setStatus(ConnectionStatus::disconnected(QStringLiteral("Network is unreachable")));
    EXPECT_TRUE(test::spinUntil([&] { return field(editor().universeRow())->text() == "1234"; }));
    EXPECT_FALSE(editor().perSlotPrioritySwitch()->isChecked());
    EXPECT_EQ(editor().shownDotColor(), ConnectionStatusStyle::red());
    EXPECT_TRUE(editor().statusDot()->toolTip().contains("Network is unreachable"));
    output().setStatus(ConnectionStatus::connectedErrors());
    EXPECT_EQ(editor().shownDotColor(), ConnectionStatusStyle::red()) << "errors are red here, not yellow";
    output().setStatus(ConnectionStatus::listening());
    EXPECT_EQ(editor().shownDotColor(), ConnectionStatusStyle::green());
}

TEST_F(SACNOutputEditorTest, OutOfRangeNumbersGiveWayToTheStoredOnesAndTheSteppersStopAtTheEnds) {
    struct Case {
        StepperRow* row;
        const char* typed;
    };
    for (const auto& c : {Case{editor().universeRow(), "0"}, Case{editor().universeRow(), "64000"},
                          Case{editor().universeRow(), "9.5"}, Case{editor().priorityRow(), "201"},
                          Case{editor().priorityRow(), "-1"}}) {
        typeAndCommit(c.row, c.typed);
        EXPECT_EQ(output().universeNumber(), 901) << c.typed;
        EXPECT_EQ(output().priority(), 90) << c.typed;
        EXPECT_EQ(field(c.row)->text(), c.row == editor().universeRow() ? "901" : "90") << c.typed;
    }
    typeAndCommit(editor().universeRow(), "63999");
    EXPECT_EQ(output().universeNumber(), 63999);
    step(editor().universeRow(), true);
    EXPECT_EQ(output().universeNumber(), 63999);
    typeAndCommit(editor().universeRow(), "1");
    step(editor().universeRow(), false);
    EXPECT_EQ(output().universeNumber(), 1);

    typeAndCommit(editor().priorityRow(), "200");
    step(editor().priorityRow(), true);
    EXPECT_EQ(output().priority(), 200);
    typeAndCommit(editor().priorityRow(), "0");
    step(editor().priorityRow(), false);
    EXPECT_EQ(output().priority(), 0);
}

TEST_F(SACNOutputEditorTest, ARunOfStepperClicksReachesTheWireOnce) {
    constexpr std::uint16_t universe = 931;
    test::SACNReceiver wire(universe);
    ASSERT_TRUE(wire.isListening());
    coordinator->start(false);
    output().setInterface(QStringLiteral("lo"));
    typeAndCommit(editor().universeRow(), QString::number(universe));
    QTest::mouseClick(editor().enabledSwitch(), Qt::LeftButton);
    EXPECT_TRUE(output().enabled());
    ASSERT_TRUE(test::spinUntil([&] { return coordinator->isServiceRunning(Service::sACNOutput); }));
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return p.startCode == 0 && p.priority == 90; }));
    EXPECT_EQ(output().status(), ConnectionStatus::listening());
    EXPECT_EQ(editor().shownDotColor(), ConnectionStatusStyle::green());

    for (int click = 0; click < 5; ++click) {
        step(editor().priorityRow(), true);
        test::spinFor(20ms);
    }
    const auto lastClick = std::chrono::steady_clock::now();
    EXPECT_EQ(output().priority(), 95);
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return p.startCode == 0 && p.priority == 95; }));
    wire.readPending();
    std::vector<int> seen;
    std::optional<std::chrono::steady_clock::time_point> first95;
    for (const auto& p : wire.packets(0x00)) {
        if (seen.empty() || seen.back() != p.priority) seen.push_back(p.priority);
        if (p.priority == 95 && !first95) first95 = p.at;
    }
    EXPECT_EQ(seen, (std::vector<int>{90, 95})) << "no step in between reached the wire";
    ASSERT_TRUE(first95);
    EXPECT_GE(*first95 - lastClick, 250ms) << "the change waits for the clicks to be quiet";
}

// ---- OLA ----

// One GET of OLA's HTTP server; the body, or none when it does not answer.
std::optional<std::string> httpGet(const std::string& hostPort, const std::string& path) {
    const auto colon = hostPort.find(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::stoi(hostPort.substr(colon + 1))));
    if (inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &address.sin_addr) != 1) return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + hostPort + "\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    const auto body = reply.find("\r\n\r\n");
    if (body == std::string::npos) return std::nullopt;
    return reply.substr(body + 4);
}

class OLAReceiver {
public:
    explicit OLAReceiver(std::string hostPort) : hostPort_(std::move(hostPort)) {}
    // Slot 1 of universe 901 as OLA merged it; none while OLA has no data.
    std::optional<int> slot1() const {
        const auto body = httpGet(hostPort_, "/get_dmx?u=901");
        if (!body) return std::nullopt;
        const auto json = nlohmann::json::parse(*body, nullptr, false);
        if (!json.is_object() || !json.contains("dmx") || !json["dmx"].is_array() || json["dmx"].empty())
            return std::nullopt;
        return json["dmx"][0].get<int>();
    }
    bool waitForSlot1(int level, std::chrono::milliseconds timeout = 6000ms) const {
        return test::spinUntil([&] { return slot1() == level; }, timeout);
    }

private:
    std::string hostPort_;
};

// Another source on universe 901 with one level on slot 1, sent where OLA listens.
std::shared_ptr<SACNSource> competitor(int priority, std::uint8_t level, const std::string& interface) {
    SACNSource::Config config;
    config.name = "Competitor";
    config.cid = QUuid::createUuid();
    config.interfaces = {interface};
    config.priority = std::uint8_t(priority);
    config.notificationQueue = SerialQueue::make("competitor");
    auto source = SACNSource::make(std::move(config));
    (void)source->addUniverse(SACNSourceUniverse::make(901, priority, {level}, std::nullopt));
    return source;
}

bool oladInstalled() {
    return !QStandardPaths::findExecutable("olad").isEmpty() ||
           !QStandardPaths::findExecutable("olad", {"/usr/sbin", "/usr/local/bin", "/usr/local/sbin"}).isEmpty();
}

// OLA keeps, of the sources of a universe, those of the highest priority. A
// source at 91 thus wins over the output only when the output sends below
// 91, and one at 89 loses to it only when it sends above 89: the two
// together show that OLA receives the output at priority 90.
TEST_F(SACNOutputEditorTest, OLASeesTheOutputSwitchedOnInTheGeneralPageOnUniverse901AtPriority90) {
    if (!oladInstalled())
        GTEST_SKIP() << "olad is not installed (Debian package ola): no independent sACN receiver to check with";
    const char* http = std::getenv("KESTRIN_TEST_OLA_HTTP");
    const char* interface = std::getenv("KESTRIN_TEST_OLA_INTERFACE");
    ASSERT_TRUE(http && interface) << "olad is installed but the test services did not start it "
                                      "(run inside /work/tools/ns-run or scripts/test-in-namespace)";
    const OLAReceiver ola(http);

    coordinator->start(false);
    ASSERT_TRUE(chooseInterface(interface));
    EXPECT_EQ(output().interface(), QString::fromUtf8(interface));
    QTest::mouseClick(editor().enabledSwitch(), Qt::LeftButton);
    ASSERT_TRUE(ola.waitForSlot1(1)) << "OLA sees the idle level of the output's universe 901";
    EXPECT_EQ(output().universeNumber(), 901);
    EXPECT_EQ(output().status(), ConnectionStatus::listening());

    auto higher = competitor(91, 0, interface);
    ASSERT_FALSE(higher->start());
    EXPECT_TRUE(ola.waitForSlot1(0)) << "a source at 91 outranks the output";
    higher->stop();
    EXPECT_TRUE(ola.waitForSlot1(1)) << "the output alone again";

    auto lower = competitor(89, 200, interface);
    ASSERT_FALSE(lower->start());
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        EXPECT_EQ(ola.slot1(), 1) << "the output outranks a source at 89";
        test::spinFor(100ms);
    }
    // Switched off, the output ends its stream and the lower source is all OLA has.
    QTest::mouseClick(editor().enabledSwitch(), Qt::LeftButton);
    EXPECT_FALSE(output().enabled());
    EXPECT_TRUE(ola.waitForSlot1(200)) << "the source at 89 was arriving all along";
    lower->stop();
}

} // namespace
} // namespace kestrin
