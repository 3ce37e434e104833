// Bonjour discovery of QLab servers through the real avahi-daemon on the
// private bus of the test namespace (scripts/test-services): a fake QLab
// server advertised with avahi-publish is found, its workspace opened by a
// connection that uses server discovery, its cue lists load, and its
// workspaces are counted; when the advertisement goes, so does the server.
#include "QLabTestSupport.h"

#include "platform/AvahiBrowser.h"
#include "platform/AvahiPublisher.h"
#include "support/ChildProcess.h"

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;

class QLabDiscoveryTest : public test::QLabBench {
protected:
    void SetUp() override {
        QLabBench::SetUp();
        ASSERT_TRUE(spinUntil([] { return AvahiPublisher::isAvailable(); }, 3000ms))
            << "avahi-daemon is not running: run the tests through scripts/test (scripts/test-services starts it)";
        workspace = test::typicalWorkspace();
        server.setWorkspaces({workspace});
    }

    std::unique_ptr<test::Child> advertise() {
        return std::make_unique<test::Child>(std::vector<std::string>{
            "avahi-publish", "-s", serviceName, "_qlab._tcp", std::to_string(server.port())});
    }

    static ServiceBrowserFactory avahi() {
        return [](const std::string& type, ServiceBrowser::Events events) {
            return AvahiBrowser::make(type, std::move(events));
        };
    }

    // Unique to this run, so that tests side by side never see each other.
    const std::string serviceName = "Stage QLab " + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    test::FakeQLabServer server;
    test::FakeQLabWorkspace workspace;
};

TEST_F(QLabDiscoveryTest, AnAdvertisedServerIsFoundAndItsWorkspaceOpened) {
    auto publisher = advertise();
    ASSERT_TRUE(publisher->started()) << "avahi-publish (avahi-utils) must be installed";
    auto connection = makeQLabConnection();
    connection->info().setName(QStringLiteral("Discovered"));
    connection->setWorkspaceId({QLabServerOrigin::discovered(QString::fromStdString(serviceName)), workspace.id});
    connection->setEnabled(true);
    connection->setPortableSettings(&document);
    document.list.push_back({connection});
    auto active = std::make_shared<test::ActiveWidget>();
    feeds->add(connection->id(), active);
    startModel(avahi());

    ASSERT_TRUE(spinUntil([&] { return connected(*connection); }, 20000ms))
        << "status case " << static_cast<int>(connection->info().status().statusCase());
    EXPECT_GE(service->discoveredWorkspacesCount(), 1);
    EXPECT_GE(model.discoveredDevicesCount(), 1);
    const auto ids = service->discoveredSupportedWorkspaceIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), connection->workspaceId()), ids.end());
    const auto live = service->workspace(connection->workspaceId());
    ASSERT_TRUE(live);
    ASSERT_TRUE(spinUntil([&] { return live->cueLists().size() == 2; }, 5000ms));

    server.startCue(workspace.id, workspace.lists[0].cues[0].id);
    ASSERT_TRUE(spinUntil([&] {
        const auto pushes = active->pushes.all();
        return !pushes.empty() && pushes.back().size() == 1;
    }));

    // The advertisement goes: the server leaves the list.
    publisher.reset();
    ASSERT_TRUE(spinUntil([&] {
        const auto& servers = service->discoveredServers();
        return std::none_of(servers.begin(), servers.end(), [&](const auto& s) {
            return s->endpoint().serviceName == QString::fromStdString(serviceName);
        });
    }, 20000ms));
}

} // namespace
} // namespace kestrin
