#include "models/actions/OSCActionsConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/actions/ActionsLog.h"
#include "models/network/NetworkLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

#include <utility>

namespace kestrin {

namespace {

using Method = OSCActionsConnection::Method;

DiscoveryService::DiscoveryProtocol protocolFor(Method method) {
    return method == Method::udp ? DiscoveryService::DiscoveryProtocol::oscUdp("1.0")
                                 : DiscoveryService::DiscoveryProtocol::oscTcp("1.0");
}

// The OSC version a client of the advertised server should speak.
std::optional<std::string> advertisedOSCVersion(const OSCTransportSettings& settings) {
    if (settings.method != Method::tcpServer) return std::nullopt;
    return settings.streamFraming == OSCStreamFraming::slip ? "1.1" : "1.0";
}

} // namespace

// On the processor's thread: the socket's wake-up, the decode and the
// processor's turn all run on it, with no thread woken in between (on the
// shared pool, every wake-up of the socket wakes a second thread).
const std::shared_ptr<SerialQueue>& OSCActionsConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::sharingThreads(
        queueLabel, *SerialQueue::named(OSCActionsProcessor::queueLabel, SerialQueue::Kind::ownThread));
    return shared;
}

ActionsKindDescriptor OSCActionsConnectionHandler::descriptor() {
    auto kind = ActionsKindDescriptor::forClass<OSCActionsConnection>(
        [](const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel& model, const HandlerContext& context) {
            return make(connection, &model, context.actionsId, model.environment().discovery);
        });
    kind.queue = queue();
    return kind;
}

void OSCActionsConnectionHandler::revive() {
    // A method changed and not applied yet has no transport to revive.
    const auto connection = connection_.lock();
    const auto t = transport();
    if (!connection || !t || t->settings().method != connection->method()) return;
    if (!isListening()) start();
}

void OSCActionsConnectionHandler::pushSettings(const ActionsConnection& edited) {
    if (auto* connection = dynamic_cast<const OSCActionsConnection*>(&edited)) {
        applyBundleTimeTagSetting(*connection);
        if (systemCommandsEnabled_) systemCommandsEnabled_->store(connection->systemCommandsEnabled());
    }
}

// Nothing needed a restart: only the advertised name may have changed. The
// port is the one the advertisement holds, never the edited one.
void OSCActionsConnectionHandler::settingsApplied(const ActionsConnection& edited) {
    auto* discovery = discoveryService();
    if (!discovery) return;
    const std::string name = edited.info().name().toStdString();
    const auto port = discovery->port();
    if (port && discovery->connectionName() != name) discovery->update(name, *port);
}

std::shared_ptr<OSCActionsConnectionHandler> OSCActionsConnectionHandler::make(
    const std::shared_ptr<OSCActionsConnection>& connection, NetworkModel* model,
    std::optional<std::int64_t> actionsId, DiscoveryService::Environment discovery, OSCActionsProcessor::Sink sink) {
    auto systemCommands = std::make_shared<std::atomic<bool>>(connection && connection->systemCommandsEnabled());
    if (!sink && model) {
        if (auto p = model->service<OSCActionsProcessor>())
            sink = p->sink(OSCActionsOrigin{connection ? connection->id() : QUuid(), systemCommands});
    }
    std::shared_ptr<OSCActionsConnectionHandler> handler(
        new OSCActionsConnectionHandler(connection, model, actionsId, std::move(discovery), std::move(sink)));
    handler->systemCommandsEnabled_ = std::move(systemCommands);
    handler->attachTransportHandler(handler);
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        handler->buildTransport(*connection);
    }
    return handler;
}

OSCActionsConnectionHandler::OSCActionsConnectionHandler(const std::shared_ptr<OSCActionsConnection>& connection,
                                                         NetworkModel* model, std::optional<std::int64_t> actionsId,
                                                         DiscoveryService::Environment discovery,
                                                         OSCActionsProcessor::Sink sink)
    : OSCTransportHandler(queue(), connection && connection->ignoreBundleTimeTags(), /*udpOnInterface=*/true),
      id_(QUuid::createUuid()), networkModel_(model), connection_(connection),
      connectionId_(connection ? connection->id() : QUuid()), actionsId_(actionsId),
      discoveryEnvironment_(std::move(discovery)), sink_(std::move(sink)) {}

OSCActionsConnectionHandler::~OSCActionsConnectionHandler() {
    if (discoveryService_) discoveryService_->stop();
}

void OSCActionsConnectionHandler::buildTransport(const OSCActionsConnection& connection) {
    OSCTransportHandler::buildTransport(connection.transportSettings());
    if (connection.method() == Method::tcpClient) {
        if (discoveryService_) discoveryService_->stop();
        discoveryService_.reset();
    } else if (discoveryService_) {
        discoveryService_->stop();
        discoveryService_->setDiscoveryProtocol(protocolFor(connection.method()));
    } else {
        discoveryService_ = std::make_shared<DiscoveryService>(DiscoveryService::AdvertisingMethod::netService,
                                                               protocolFor(connection.method()), connection.id(),
                                                               discoveryEnvironment_);
    }
}

std::optional<std::int64_t> OSCActionsConnectionHandler::actionsId() const {
    std::lock_guard lock(startedMutex_);
    return actionsId_;
}

void OSCActionsConnectionHandler::setActionsId(std::optional<std::int64_t> actionsId) {
    // Under the lock a start publishes with: the advertisement queue gets
    // the start and this update in the order they were decided.
    std::lock_guard lock(startedMutex_);
    actionsId_ = actionsId;
    if (discoveryService_) discoveryService_->updateActionsId(actionsId);
}

OSCActionsConnectionHandler::Started OSCActionsConnectionHandler::started() const {
    std::lock_guard lock(startedMutex_);
    return started_;
}

std::string OSCActionsConnectionHandler::connectionName() const {
    std::lock_guard lock(startedMutex_);
    return started_.name;
}

void OSCActionsConnectionHandler::postConnectionStatus(const ConnectionStatus& status) {
    const auto t = transport();
    Lost lost;
    if (t) {
        lost.client = !t->isServer();
        lost.host = t->settings().hostname.toStdString();
    }
    const std::weak_ptr<OSCActionsConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, status, lost] {
        if (const auto self = weak.lock()) self->statusOnMain(status, lost);
    });
}

// A lost or refused transport, told once per text: the up statuses were
// logged and posted on the class queue as they came.
void OSCActionsConnectionHandler::statusOnMain(const ConnectionStatus& status, const Lost& lost) {
    const auto connection = connection_.lock();
    if (!connection) return;
    auto& info = connection->info();
    const auto statusCase = status.statusCase();
    if (statusCase == ConnectionStatus::Case::listening || statusCase == ConnectionStatus::Case::connected) {
        info.setStatus(status);
        return;
    }
    // The transport runs again: the report is of the socket before.
    if (isListening()) return;
    if (info.status() == status) return;
    const bool enabled = connection->enabled();
    // A disabled source keeps its status, and its socket closing is no news.
    if (!status.error() && !enabled) return;
    if (enabled) info.setStatus(status);
    const std::string name = info.name().toStdString();
    std::optional<std::string> error;
    if (status.error()) error = status.error()->toStdString();
    if (lost.client)
        Log::oscActionsDisconnected(lost.host, info.status(), connectionId_, error);
    else
        Log::oscActionsListeningStopped(name, connectionId_, error);
    if (!enabled || !networkModel_) return;
    if (error)
        postEvent(AppEventSeverity::warning, AppEventCategory::actions,
                  Texts::eventMessageConnectionDisconnectedError(info.name(), *status.error()));
    else
        postEvent(AppEventSeverity::info, AppEventCategory::actions,
                  Texts::eventMessageConnectionDisconnected(info.name()));
}

OSCActionsConnection::Method OSCActionsConnectionHandler::method() const {
    auto t = transport();
    return t ? t->settings().method : Method::udp;
}

bool OSCActionsConnectionHandler::isStopRequired() {
    auto connection = connection_.lock();
    if (!connection) return true;
    return !connection->enabled() && isListening();
}

bool OSCActionsConnectionHandler::isStartRequired() {
    auto connection = connection_.lock();
    if (!connection) return false;
    // Without a transport of the source's method (a method just changed), even while disabled.
    const auto t = transport();
    if (!t || t->settings().method != connection->method()) return true;
    return connection->enabled() && !isListening();
}

bool OSCActionsConnectionHandler::isRestartRequired() {
    auto connection = connection_.lock();
    return connection && transportDiffersFrom(connection->transportSettings());
}

void OSCActionsConnectionHandler::restart() {
    auto connection = connection_.lock();
    if (!connection) return;
    hasReceivedData_.store(false);
    // Replaced, not stopped first: the transport before writes no stop line.
    buildTransport(*connection);
    finishBurst();
    start();
}

void OSCActionsConnectionHandler::start() {
    auto connection = connection_.lock();
    if (!connection || !transport()) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    {
        std::lock_guard lock(startedMutex_);
        started_ = Started{connection->info().name().toStdString(), connection->interface().toStdString(),
                           discoveryService_};
    }
    startTransport();
}

void OSCActionsConnectionHandler::stop() {
    if (discoveryService_) discoveryService_->stop();
    if (!transport()) return;
    // The status and the stop line follow from the socket's close report.
    stopTransport();
    finishBurst();
}

// A server taken away in the middle of a burst does not end it: what it
// delivered so far still goes on.
void OSCActionsConnectionHandler::finishBurst() {
    queue()->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->transportDidFinishBurst();
    });
}

// On the class queue.

void OSCActionsConnectionHandler::transportDidStartListening(const OSCConnectionTransport& t) {
    const auto at = started();
    if (at.discovery) {
        std::lock_guard lock(startedMutex_);
        at.discovery->start(at.name, t.boundPort().value_or(static_cast<std::uint16_t>(t.settings().port)), actionsId_,
                            advertisedOSCVersion(t.settings()), at.interfaceName);
    }
    if (t.udpServer() || t.tcpServer()) Log::oscActionsListening(at.name, connectionId_);
    if (networkModel_)
        postEvent(AppEventSeverity::info, AppEventCategory::actions,
                  Texts::eventMessageConnectionConnected(QString::fromStdString(at.name)));
}

void OSCActionsConnectionHandler::handleOSCMessage(const OSCMessage& message) {
    if (sink_ && sink_.takes(message.address)) sink_(message);
}

// A message the sink does not take is never copied out of its datagram; a
// taken one is copied once and moved to the processor.
void OSCActionsConnectionHandler::handleOSCMessageView(const OSCMessageView& message) {
    const auto address = message.addressPattern();
    if (sink_ && sink_.takes(address)) burst_.push_back(message.toMessage());
}

// The burst goes over in one hand-off: the processor's queue takes it in one
// turn. The next burst starts with the capacity this one needed.
void OSCActionsConnectionHandler::transportDidFinishBurst() {
    if (burst_.empty()) return;
    const auto size = burst_.size();
    sink_.burst(std::exchange(burst_, {}));
    burst_.reserve(size);
}

// The messages of a due bundle go over as one burst, after any lone
// messages still collected.
void OSCActionsConnectionHandler::handleBundleMessages(std::vector<OSCMessage> messages) {
    queue()->async([weak = weak_from_this(), messages = std::move(messages)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        for (auto& message : messages) {
            if (self->sink_ && self->sink_.takes(message.address))
                self->burst_.push_back(std::move(message));
        }
        self->transportDidFinishBurst();
    });
}

void OSCActionsConnectionHandler::clientDidConnect(const asio::ip::tcp::endpoint& peer) {
    const std::string name = connectionName();
    const std::string client = peer.address().to_string();
    const auto verdict = clientLines_.note("connected", peer.address().to_string());
    if (verdict.repeats > 0) Log::oscActionsClientsRepeated(verdict.repeats, "connected", verdict.source, name, connectionId_);
    if (!verdict.logInFull) return;
    Log::oscActionsClientConnected(client, name, connectionId_);
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              Texts::eventMessageConnectionClientConnected(QString::fromStdString(client),
                                                           QString::fromStdString(name)));
}

void OSCActionsConnectionHandler::clientDidDisconnect(const asio::ip::tcp::endpoint& peer) {
    const std::string name = connectionName();
    const std::string client = peer.address().to_string();
    const auto verdict = clientLines_.note("disconnected", peer.address().to_string());
    if (verdict.repeats > 0)
        Log::oscActionsClientsRepeated(verdict.repeats, "disconnected", verdict.source, name, connectionId_);
    if (!verdict.logInFull) return;
    Log::oscActionsClientDisconnected(client, name, connectionId_);
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              Texts::eventMessageConnectionClientDisconnected(QString::fromStdString(client),
                                                              QString::fromStdString(name)));
}

void OSCActionsConnectionHandler::clientConnectionsCoalesced(const std::string& sender, std::uint64_t connections) {
    const std::string name = connectionName();
    Log::oscActionsClientsRepeated(connections, "connected", sender.empty() ? "other addresses" : sender, name,
                                   connectionId_);
    const QString qname = QString::fromStdString(name);
    const auto count = static_cast<std::int64_t>(connections);
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              sender.empty() ? Texts::eventMessageConnectionOtherClientsConnectionsCoalesced(qname, count)
                             : Texts::eventMessageConnectionClientConnectionsCoalesced(
                                   qname, QString::fromStdString(sender), count));
}

void OSCActionsConnectionHandler::didConnectToServer(const OSCConnectionTransport& t) {
    const std::string name = connectionName();
    Log::oscActionsConnected(t.settings().hostname.toStdString(), name, connectionId_);
    postEvent(AppEventSeverity::info, AppEventCategory::actions,
              Texts::eventMessageConnectionConnected(QString::fromStdString(name)));
}

} // namespace kestrin
