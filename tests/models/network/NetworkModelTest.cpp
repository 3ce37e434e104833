#include "support/NetworkModelFakes.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkInterface.h"
#include "models/settings/DeviceInfo.h"


namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::FakeConnection;
using test::FakeFamilies;
using test::FakeHandler;
using test::spinFor;
using test::spinUntil;
using test::UDPFakeHandler;

class NetworkModelTest : public test::NetworkModelFixture {};

std::vector<QUuid> connectionIds(const NetworkModel::Handlers& handlers) {
    std::vector<QUuid> ids;
    for (const auto& h : handlers) ids.push_back(h->connectionId());
    return ids;
}

TEST_F(NetworkModelTest, StartMakesOneHandlerPerConnectionInDocumentOrder) {
    auto a = add(FakeFamilies::udpKind, true);
    auto b = add(FakeFamilies::plainKind, false);
    auto c = add(FakeFamilies::udpKind, false);
    auto d = add(FakeFamilies::plainKind, true);
    // A kind whose class does not match gets no handler.
    auto foreign = makeConnection<test::ForeignConnection>(FakeFamilies::udpKind, true);
    auto list = document->connections();
    list.push_back({foreign});
    document->setConnections(list);

    model->start();

    EXPECT_EQ(connectionIds(model->handlers(FakeFamilies::udpKind)), (std::vector<QUuid>{a->id(), c->id()}));
    EXPECT_EQ(connectionIds(model->handlers(FakeFamilies::plainKind)), (std::vector<QUuid>{b->id(), d->id()}));
    EXPECT_EQ(model->status(), NetworkModel::Status::initialized);
    EXPECT_TRUE(coordinator->isModelRunning(AppCoordinator::ModelsRunning::network));
    EXPECT_EQ(b->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(c->info().status(), ConnectionStatus::disabled());
    auto udp = test::typedHandlers<UDPFakeHandler>(*model, FakeFamilies::udpKind);
    ASSERT_TRUE(spinUntil([&] { return a->info().status() == ConnectionStatus::listening(); }, 2s));
    EXPECT_TRUE(udp[0]->listening());
    EXPECT_FALSE(udp[1]->listening());

    // A second start makes nothing new and starts the same handlers again.
    const auto before = model->handlers(FakeFamilies::plainKind);
    model->start();
    EXPECT_EQ(model->handlers(FakeFamilies::plainKind), before);
    for (const auto& h : test::typedHandlers<FakeHandler>(*model, FakeFamilies::plainKind)) EXPECT_EQ(h->starts, 2);

    // Each start renews the heartbeat; the earlier one is cancelled, not left
    // ticking on a model that is gone.
    const auto first = model->heartbeatTask();
    model->start();
    ASSERT_NE(model->heartbeatTask(), nullptr);
    EXPECT_NE(model->heartbeatTask(), first);
    EXPECT_TRUE(first->isCancelled());
}

TEST_F(NetworkModelTest, StartWithoutDocumentMakesNothing) {
    add(FakeFamilies::plainKind, true);
    model->setDocument(nullptr);
    model->start();
    EXPECT_TRUE(model->handlers(FakeFamilies::plainKind).empty());
    EXPECT_EQ(model->status(), NetworkModel::Status::uninitialized);
    EXPECT_EQ(model->heartbeatTask(), nullptr);
}

TEST_F(NetworkModelTest, StopKeepsOrRemovesHandlersAndStopsEachOne) {
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "stop(true)" : "stop(false)");
        SetUp();
        auto a = add(FakeFamilies::plainKind, true);
        add(FakeFamilies::plainKind, true);
        auto u = add(FakeFamilies::udpKind, true);
        model->start();
        // A second handler for one connection must not leak when removed.
        model->addHandler(a);
        auto plain = test::typedHandlers<FakeHandler>(*model, FakeFamilies::plainKind);
        ASSERT_EQ(plain.size(), 3u);
        auto udp = test::typedHandlers<UDPFakeHandler>(*model, FakeFamilies::udpKind);
        ASSERT_TRUE(spinUntil([&] { return udp[0]->listening(); }, 2s));

        model->stop(remove);

        for (const auto& h : plain) EXPECT_EQ(h->stops, 1);
        EXPECT_FALSE(udp[0]->listening());
        EXPECT_EQ(model->handlers(FakeFamilies::plainKind).size(), remove ? 0u : 3u);
        EXPECT_EQ(model->handlers(FakeFamilies::udpKind).size(), remove ? 0u : 1u);
        EXPECT_FALSE(coordinator->isModelRunning(AppCoordinator::ModelsRunning::network));
        EXPECT_EQ(model->status(), NetworkModel::Status::initialized);
        ASSERT_TRUE(model->heartbeatTask());
        EXPECT_TRUE(model->heartbeatTask()->isCancelled());
        TearDown();
    }
}

// A family's service as the model runs it: what it saw of the handlers when
// it started, how often it stopped, and the devices it says it found.
class FamilyService : public NetworkService {
public:
    FamilyService(Starts when, std::int64_t found) : when_(when), found_(found) {}
    Starts starts() const override { return when_; }
    void startWithNetwork(NetworkModel& model) override {
        ++runs;
        const auto handlers = test::typedHandlers<FakeHandler>(model, FakeFamilies::plainKind);
        handlersSeen = static_cast<int>(handlers.size());
        handlerStartsSeen = handlers.empty() ? -1 : handlers.front()->starts.load();
    }
    void stopWithNetwork() override { ++stops; }
    std::int64_t discoveredDevicesCount() const override { return found_; }

    int runs = 0;
    int stops = 0;
    int handlersSeen = -1;
    int handlerStartsSeen = -1;

private:
    const Starts when_;
    const std::int64_t found_;
};
struct ClientService : FamilyService {
    ClientService() : FamilyService(Starts::beforeHandlers, 0) {}
};
struct ConsoleFinder : FamilyService {
    ConsoleFinder() : FamilyService(Starts::afterHandlers, 2) {}
};

TEST_F(NetworkModelTest, ProvidedServicesRunWithTheModelAroundTheHandlers) {
    add(FakeFamilies::plainKind, true);
    auto client = std::make_shared<ClientService>();
    auto discovery = std::make_shared<ConsoleFinder>();
    model->provide(client);
    model->provide(discovery);
    // A second one of a type replaces the first, which no longer runs.
    auto replaced = std::make_shared<ConsoleFinder>();
    model->provide(replaced);
    model->provide(discovery);
    EXPECT_EQ(model->service<ConsoleFinder>(), discovery);

    model->start();
    EXPECT_EQ(client->runs, 1);
    EXPECT_EQ(client->handlersSeen, 0) << "a client the handlers open through as they are made starts before them";
    EXPECT_EQ(discovery->runs, 1);
    EXPECT_EQ(discovery->handlerStartsSeen, 1) << "a discovery starts once the handlers run";
    EXPECT_EQ(replaced->runs, 0);

    model->updateDiscoveredDevicesCount();
    EXPECT_TRUE(spinUntil([&] { return model->discoveredDevicesCount() == 2; }));

    model->stop(false);
    EXPECT_EQ(client->stops, 1);
    EXPECT_EQ(discovery->stops, 1);
    EXPECT_EQ(replaced->stops, 0);
}

TEST_F(NetworkModelTest, StopBeforeDelayedStartCancelsIt) {
    add(FakeFamilies::plainKind, true);
    model->scheduleStart(true);
    model->stop(false);
    spinFor(300ms);
    EXPECT_EQ(model->status(), NetworkModel::Status::uninitialized);
    EXPECT_TRUE(model->handlers(FakeFamilies::plainKind).empty());
    EXPECT_FALSE(coordinator->isModelRunning(AppCoordinator::ModelsRunning::network));

    // Without a stop it runs, after the wait and not before.
    model->scheduleStart(true);
    EXPECT_EQ(model->status(), NetworkModel::Status::uninitialized);
    EXPECT_TRUE(spinUntil([&] { return model->status() == NetworkModel::Status::initialized; }, 2s));
    EXPECT_TRUE(coordinator->isModelRunning(AppCoordinator::ModelsRunning::network));
}

TEST_F(NetworkModelTest, RemoveHandlerStopsEveryDuplicateAndKeepsTheOthersInOrder) {
    auto a = add(FakeFamilies::plainKind, true);
    auto b = add(FakeFamilies::plainKind, true);
    model->start();
    model->addHandler(a);
    auto all = test::typedHandlers<FakeHandler>(*model, FakeFamilies::plainKind);
    int changes = 0;
    QObject::connect(model, qOverload<ConnectionKind>(&NetworkModel::handlersChanged), [&] { ++changes; });

    model->removeHandler(a);
    EXPECT_EQ(connectionIds(model->handlers(FakeFamilies::plainKind)), (std::vector<QUuid>{b->id()}));
    EXPECT_EQ(all[0]->stops, 1);
    EXPECT_EQ(all[2]->stops, 1);
    EXPECT_EQ(all[1]->stops, 0);
    EXPECT_EQ(changes, 1);

    // A second removal finds nothing and tells nobody.
    model->removeHandler(a);
    model->removeHandler(makeConnection<test::ForeignConnection>(FakeFamilies::plainKind, true));
    EXPECT_EQ(changes, 1);
}

TEST_F(NetworkModelTest, HandlerArraysNotifyOnlyWhenIdsChange) {
    auto a = add(FakeFamilies::plainKind, true);
    model->start();
    int changes = 0;
    QObject::connect(model, qOverload<ConnectionKind>(&NetworkModel::handlersChanged), [&] { ++changes; });
    model->setHandlers(FakeFamilies::plainKind, NetworkModel::Handlers(model->handlers(FakeFamilies::plainKind)));
    EXPECT_EQ(changes, 0);
    model->addHandler(a);
    EXPECT_EQ(changes, 1);

    int interfaces = 0;
    QObject::connect(model, &NetworkModel::interfacesChanged, [&] { ++interfaces; });
    NetworkInterface one;
    one.name = "en-kt0";
    one.family = NetworkInterface::Family::ipv4;
    one.address = "192.0.2.1";
    model->setInterfaces({one});
    auto renewed = one;
    renewed.id = QUuid::createUuid();
    renewed.netmask = "255.255.255.0";
    model->setInterfaces({renewed});
    EXPECT_EQ(interfaces, 1);
}

TEST_F(NetworkModelTest, HeartbeatListsTheSelectableInterfaces) {
    model->start();
    // Nothing before the first tick.
    EXPECT_TRUE(model->interfaces().empty());
    ASSERT_TRUE(spinUntil([&] { return !model->interfaces().empty(); }, 2s));
    std::vector<std::string> names;
    for (const auto& i : model->interfaces()) names.push_back(i.name);
    std::vector<std::string> expected;
    for (const auto& i : selectableNetworkInterfaces()) expected.push_back(i.name);
    EXPECT_EQ(names, expected);
    // The test namespace's veth pair; loopback is never offered.
    if (interfaceIndex("en-kt0")) {
        EXPECT_NE(std::find(names.begin(), names.end(), "en-kt0"), names.end());
    }
    EXPECT_EQ(std::find(names.begin(), names.end(), "lo"), names.end());
}

TEST_F(NetworkModelTest, RevivalReopensAClosedSocketWithinOneTick) {
    auto on = add(FakeFamilies::udpKind, true);
    auto off = add(FakeFamilies::udpKind, false);
    model->start();
    auto udp = test::typedHandlers<UDPFakeHandler>(*model, FakeFamilies::udpKind);
    ASSERT_TRUE(spinUntil([&] { return udp[0]->listening(); }, 2s));

    udp[0]->server->close();
    ASSERT_FALSE(udp[0]->listening());
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(spinUntil([&] { return udp[0]->listening(); }, 2s));
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 2 * heartbeat + 150ms);
    EXPECT_EQ(udp[0]->revivals, 1);

    spinFor(3 * heartbeat);
    EXPECT_FALSE(udp[1]->listening());
    EXPECT_EQ(udp[1]->revivals, 0);
}

// A kind whose service decides what to connect is handed its whole list on
// every pass, also when none of its connections is enabled.
TEST_F(NetworkModelTest, AKindRevivedAsAWholeIsHandedEveryHandlerEnabledOrNot) {
    auto d = ConnectionHandlerFactory::descriptor(FakeFamilies::plainKind);
    ASSERT_TRUE(d);
    std::vector<std::size_t> passes;
    d->reviveAll = [&](NetworkModel&, const ConnectionKindDescriptor::Handlers& handlers) {
        passes.push_back(handlers.size());
    };
    const auto previous = ConnectionHandlerFactory::registerKind(FakeFamilies::plainKind, *d);
    add(FakeFamilies::plainKind, false);
    add(FakeFamilies::plainKind, false);
    model->start();
    model->reviveHandlers();
    model->reviveHandlers();
    ConnectionHandlerFactory::restore(FakeFamilies::plainKind, previous);
    ASSERT_GE(passes.size(), 2u);
    for (const auto count : passes) EXPECT_EQ(count, 2u);
}

TEST_F(NetworkModelTest, NothingIsRevivedAfterStop) {
    add(FakeFamilies::udpKind, true);
    model->start();
    auto udp = test::typedHandlers<UDPFakeHandler>(*model, FakeFamilies::udpKind);
    ASSERT_TRUE(spinUntil([&] { return udp[0]->listening(); }, 2s));
    model->stop(false);
    // A revival already on its way to the main queue finds the model stopped.
    model->reviveHandlers();
    spinFor(3 * heartbeat);
    EXPECT_FALSE(udp[0]->listening());
    EXPECT_EQ(udp[0]->revivals, 0);
}

TEST_F(NetworkModelTest, RefreshWidgetsSubmitsOneItemPerListedHandlerOnItsKindQueue) {
    auto a = add(FakeFamilies::plainKind, true);
    auto b = add(FakeFamilies::plainKind, true);
    auto unlisted = add(FakeFamilies::plainKind, true);
    auto n = add(FakeFamilies::nameKind, false);
    model->start();
    model->addHandler(a);
    auto plain = test::typedHandlers<FakeHandler>(*model, FakeFamilies::plainKind);
    auto named = test::typedHandlers<FakeHandler>(*model, FakeFamilies::nameKind);

    model->refreshWidgets({});
    model->refreshWidgets({a->id(), b->id(), n->id()});
    SerialQueue::named(FakeFamilies::plainQueueLabel)->sync([] {});

    const std::vector<std::string> one{FakeFamilies::plainQueueLabel};
    EXPECT_EQ(plain[0]->refreshed(), one);
    EXPECT_EQ(plain[1]->refreshed(), one);
    EXPECT_TRUE(plain[2]->refreshed().empty());
    EXPECT_EQ(plain[3]->refreshed(), one); // the second handler of a
    EXPECT_EQ(named[0]->refreshed(), one);
}

// The sACN status output, as far as the model drives it.
class FakeSACNService : public SACNService {
public:
    explicit FakeSACNService(SACNOutputConnection& output, std::string name)
        : output_(&output), name_(std::move(name)) {}
    SACNOutputConnection* connection() const override { return output_; }
    const std::shared_ptr<SerialQueue>& heartbeatQueue() const override { return queue_; }
    void start() override {
        ++starts;
        transmitting = true;
        output_->setStatus(ConnectionStatus::connected());
    }
    bool isTransmitting() const override { return transmitting; }
    void stopSource() override { transmitting = false; }
    bool cancelHeartbeat() override {
        cancelledOnItsQueue = heartbeatQueue()->isCurrent();
        return true;
    }
    void setInterface(const SACNOutputConnection&) override {}
    void applySettings(const SACNOutputConnection&) override {}
    void setSourceName(const std::string& name) override { name_ = name; }
    std::string sourceName() const override { return name_; }

    int starts = 0;
    bool transmitting = false;
    bool cancelledOnItsQueue = false;

private:
    QPointer<SACNOutputConnection> output_;
    std::string name_;
    std::shared_ptr<SerialQueue> queue_ = SerialQueue::named(SACNService::heartbeatQueueLabel);
};

// The status output runs on a fake service, switched on.
void useEnabledFakeStatusOutput(NetworkModel& model, PortableSettings& document) {
    auto env = model.environment();
    env.makeSACNService = [](SACNOutputConnection& output, NetworkModel&, const QUuid&, const std::string& name) {
        return std::make_shared<FakeSACNService>(output, name);
    };
    model.setEnvironment(env);
    document.sACNOutputConnection().setEnabled(true);
}

TEST_F(NetworkModelTest, TheDeviceNameIsPassedAsTypedAndTheTitleStandsInOnlyAtTheStart) {
    // Longer than either wire field: the packets cut it, not the model.
    const std::string typed = "Régie " + std::string(40, 'x') + "éééééééééééééééééééé";
    auto env = model->environment();
    env.makeSACNService = [](SACNOutputConnection& output, NetworkModel&, const QUuid&, const std::string& name) {
        return std::make_shared<FakeSACNService>(output, name);
    };
    model->setEnvironment(env);
    auto n = add(FakeFamilies::nameKind, true);
    document->setDeviceInfo({QString()});
    model->start();

    auto* service = dynamic_cast<FakeSACNService*>(model->sACNService());
    ASSERT_NE(service, nullptr);
    auto handler = test::typedHandlers<FakeHandler>(*model, FakeFamilies::nameKind)[0];
    // Nothing typed: every consumer is given the application's title, not the computer's name.
    const std::string title = localized("COMMON_APP_TITLE").toStdString();
    EXPECT_EQ(service->sourceName(), title);
    EXPECT_EQ(handler->deviceName, title);

    model->applyDeviceName(QString::fromStdString(typed));
    EXPECT_EQ(service->sourceName(), typed);
    EXPECT_EQ(handler->deviceName, typed);
    model->applyDeviceName("Stage");
    EXPECT_EQ(service->sourceName(), "Stage");
    EXPECT_EQ(handler->deviceName, "Stage");
    // A later change is passed as typed, blanks and an empty text included.
    model->applyDeviceName("  Stage ");
    EXPECT_EQ(service->sourceName(), "  Stage ");
    EXPECT_EQ(handler->deviceName, "  Stage ");
    model->applyDeviceName("");
    EXPECT_EQ(service->sourceName(), "");
    EXPECT_EQ(handler->deviceName, "");
}

TEST_F(NetworkModelTest, ANameEmptiedInTheSettingsReachesTheHandlersAsTheAppTitle) {
    add(FakeFamilies::nameKind, true);
    model->start();
    auto handler = test::typedHandlers<FakeHandler>(*model, FakeFamilies::nameKind)[0];
    document->deviceInfoModel().setName("Stage");
    ASSERT_TRUE(spinUntil([&] { return handler->deviceName == "Stage"; }, 2s));
    document->deviceInfoModel().setName("");
    ASSERT_TRUE(spinUntil([&] { return handler->deviceName != "Stage"; }, 2s));
    EXPECT_EQ(handler->deviceName, "Kestrin");
    EXPECT_EQ(document->deviceInfo().name, ""); // stored as typed
}

TEST_F(NetworkModelTest, NameAndStatusOutputChangesArriveAfterTheCurrentMainThreadWorkAndNeverWhileLoading) {
    useEnabledFakeStatusOutput(*model, *document);
    add(FakeFamilies::nameKind, true);
    model->start();
    auto* service = dynamic_cast<FakeSACNService*>(model->sACNService());
    ASSERT_NE(service, nullptr);
    auto handler = test::typedHandlers<FakeHandler>(*model, FakeFamilies::nameKind)[0];
    const std::string before = handler->deviceName;

    // Asked while a show loads: nothing is handed over, also once loading ends.
    document->setDeviceInfo({QStringLiteral("Loading")});
    document->setLoadingShow(true);
    document->applyDeviceInfoChange();
    document->setLoadingShow(false);
    spinFor(50ms);
    EXPECT_EQ(handler->deviceName, before);

    document->setDeviceInfo({QStringLiteral("Booth")});
    document->applyDeviceInfoChange();
    EXPECT_EQ(handler->deviceName, before); // not within the caller's work
    EXPECT_TRUE(spinUntil([&] { return handler->deviceName == "Booth"; }, 2s));

    // The status output switched off: stopped once the caller's work is done.
    document->sACNOutputConnection().setEnabled(false);
    document->applySACNOutputConnectionChange();
    EXPECT_TRUE(service->transmitting);
    EXPECT_TRUE(spinUntil([&] { return !service->transmitting; }, 2s));
}

TEST_F(NetworkModelTest, StatusOutputIsRevivedOnlyWhenItDoesNotTransmit) {
    useEnabledFakeStatusOutput(*model, *document);
    model->start();
    auto* service = dynamic_cast<FakeSACNService*>(model->sACNService());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->starts, 1);

    model->reviveHandlers();
    EXPECT_EQ(service->starts, 1); // transmitting: left alone
    service->transmitting = false;
    model->reviveHandlers();
    EXPECT_EQ(service->starts, 2);

    // Disabling while it transmits stops it and cancels its heartbeat there.
    document->sACNOutputConnection().setEnabled(false);
    model->applySACNOutputSettings(document->sACNOutputConnection());
    EXPECT_FALSE(service->transmitting);
    EXPECT_TRUE(service->cancelledOnItsQueue);
    EXPECT_EQ(document->sACNOutputConnection().status(), ConnectionStatus::disabled());
    model->reviveHandlers();
    EXPECT_EQ(service->starts, 2);
}

} // namespace
} // namespace kestrin
