/*
 * Ties one connection's settings to an OTPConsumer and carries what it hears into the point store
 * and on to the widgets. The main thread calls start, stop and restart; the consumer answers with
 * reports on the class queue, where receive() converts and stores points and then calls deliver().
 * A task that re-arms itself on a second queue keeps asking for producer names. mutex_ guards the
 * consumer, producer list, name and last error, which cross threads. Handlers are built through
 * make(), because the constructor alone sets no weak self and no delegates.
 */
#include "families/otp/model/OTPConnectionHandler.h"

#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "families/otp/model/OTPLog.h"
#include "models/network/cuefeed/UDPListenerReports.h"
#include "families/otp/model/WidgetOTPHandlers.h"

#include <algorithm>
#include <utility>

namespace kestrin {

namespace {
// The identifier stored with a point and the one used to rename a producer both come from here, so
// the two texts match character for character.
QString upperUuid(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }
} // namespace

const std::shared_ptr<SerialQueue>& OTPConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

const std::shared_ptr<SerialQueue>& OTPConnectionHandler::producerNameQueue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(producerNameQueueLabel);
    return shared;
}

ConnectionKindDescriptor OTPConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<OTPConnection>(
        [](const std::shared_ptr<OTPConnection>& connection, NetworkModel& model, const HandlerContext& context) {
            return make(connection, &model, context.componentIdentifier, context.deviceName,
                        model.service<ConnectionWidgetFeeds>());
        });
    kind.queue = queue();
    kind.deviceNameMaxBytes = otp::componentNameBytes;
    return kind;
}

// Second half of construction: weak pointers to the handler exist only once make_shared has
// returned, so the self reference, the input's handler and the consumer's delegates are set here.
// With a null connection there is no consumer and the delegate step is skipped.
std::shared_ptr<OTPConnectionHandler> OTPConnectionHandler::make(const std::shared_ptr<OTPConnection>& connection,
                                                                 NetworkModel* model, QUuid cid, std::string name,
                                                                 std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                 std::uint16_t port) {
    auto handler = std::make_shared<OTPConnectionHandler>(connection, model, cid, std::move(name), std::move(feeds), port);
    handler->weakSelf_ = handler;
    handler->automationInput_->setHandler(handler);
    if (const auto c = handler->consumer()) {
        c->setDelegate(std::weak_ptr<OTPConsumerDelegate>(handler));
        c->setProtocolErrorDelegate(std::weak_ptr<OTPProtocolErrorDelegate>(handler));
    }
    return handler;
}

OTPConnectionHandler::OTPConnectionHandler(const std::shared_ptr<OTPConnection>& connection, NetworkModel* model,
                                           QUuid cid, std::string name, std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                           std::uint16_t port)
    : ConnectionHandlerOf<OTPConnection>(connection, model), cid_(cid.isNull() ? QUuid::createUuid() : cid),
      port_(port), feeds_(std::move(feeds)),
      automationInput_(std::make_unique<AutomationConnectionInput>(true, queue())),
      name_(std::move(name)) {
    if (!connection) return;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    consumer_ = makeConsumer();
}

OTPConnectionHandler::~OTPConnectionHandler() { cancelProducerNameRefresh(); }

// Builds a consumer from the settings as they are now, without starting it. An empty interface
// text leaves config.interface unset, which isRestartRequired() relies on when it compares. The
// constructor calls this too, so cid_, port_ and name_ must be initialised before its body runs.
std::shared_ptr<OTPConsumer> OTPConnectionHandler::makeConsumer() const {
    const auto connection = typedConnection();
    if (!connection) return nullptr;
    OTPConsumer::Config config;
    {
        std::lock_guard lock(mutex_);
        config.name = name_;
    }
    config.cid = cid_;
    if (!connection->interface().isEmpty()) config.interface = connection->interface().toStdString();
    config.systems = connection->systemNumbers();
    config.queue = queue();
    config.port = port_;
    return OTPConsumer::make(std::move(config));
}

std::shared_ptr<OTPConsumer> OTPConnectionHandler::consumer() const {
    std::lock_guard lock(mutex_);
    return consumer_;
}

std::vector<OTPProducerStatus> OTPConnectionHandler::producers() const {
    std::lock_guard lock(mutex_);
    return producers_;
}

std::optional<std::string> OTPConnectionHandler::errorText() const {
    std::lock_guard lock(mutex_);
    return errorMessage_;
}

bool OTPConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (connection->enabled()) return false;
    const auto c = consumer();
    return c && c->isConnected();
}

bool OTPConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return false;
    const auto c = consumer();
    return !c || !c->isConnected();
}

// Only the interface calls for a new consumer, as it is fixed when the consumer is made; changed
// systems go through pushSettings(). Made on eth0 with the setting now empty gives true; made
// without one and still empty gives false.
bool OTPConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    const auto c = consumer();
    const auto made = c ? c->interface() : std::nullopt;
    if (connection->interface().isEmpty()) return made.has_value();
    return !made || *made != connection->interface().toStdString();
}

void OTPConnectionHandler::restart() {
    if (!typedConnection()) return;
    setHasReceivedData(false);
    auto made = makeConsumer();
    made->setDelegate(std::weak_ptr<OTPConsumerDelegate>(weakSelf_.lock()));
    made->setProtocolErrorDelegate(std::weak_ptr<OTPProtocolErrorDelegate>(weakSelf_.lock()));
    std::shared_ptr<OTPConsumer> previous;
    {
        // Only the swap is done under the lock. stop() below can end in consumerProtocolError(),
        // which takes mutex_ on the consumer's queue while this thread waits for it, so holding
        // the lock there would deadlock.
        std::lock_guard lock(mutex_);
        previous = std::exchange(consumer_, std::move(made));
    }
    // A released consumer must not keep its socket, and its name refresh must not run on.
    if (previous) previous->stop();
    cancelProducerNameRefresh();
    start();
}

void OTPConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    const auto c = consumer();
    if (!c) return;
    if (!startUDPListener(*connection, port_, [&](std::uint16_t) { c->start(); }, networkModel() != nullptr)) return;
    // pushSettings() skips a consumer that is not connected, so systems edited while it was
    // stopped reach it here.
    c->setSystemNumbers(connection->systemNumbers());
    producerNameQueue()->async([weak = weakSelf_] {
        if (const auto self = weak.lock()) self->scheduleProducerNameRefresh();
    });
}

void OTPConnectionHandler::revive() {
    if (isStartRequired()) start();
}

void OTPConnectionHandler::stop() {
    if (const auto c = consumer()) c->stop();
    // The store belongs to the class queue; clearing it there puts the clear behind reports
    // already queued, which could otherwise fill it again.
    queue()->async([weak = weakSelf_] {
        if (const auto self = weak.lock()) self->automationInput_->clear();
    });
}

void OTPConnectionHandler::pushSettings(const Connection& edited) {
    const auto connection = typedConnection();
    if (!connection || &edited != connection.get()) return;
    const auto c = consumer();
    if (c && c->isConnected()) c->setSystemNumbers(connection->systemNumbers());
}

void OTPConnectionHandler::applyDeviceName(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        name_ = name;
    }
    if (const auto c = consumer()) c->setComponentName(name);
}

// Runs on the producer-name queue. Cancelling the earlier task first keeps a single chain going
// when start() is called twice; without it each start would add another request every 30 s.
void OTPConnectionHandler::scheduleProducerNameRefresh() {
    if (producerNameTask_) producerNameTask_->cancel();
    if (const auto c = consumer()) c->requestProducerNames();
    producerNameTask_ = producerNameQueue()->asyncAfter(producerNameInterval, [weak = weakSelf_] {
        if (const auto self = weak.lock()) self->scheduleProducerNameRefresh();
    });
}

// Waits for the queue, so when it returns the pending task is cancelled and no refresh is halfway
// through. That wait is also what lets the block capture this, even from the destructor.
void OTPConnectionHandler::cancelProducerNameRefresh() {
    producerNameQueue()->sync([this] {
        if (producerNameTask_) producerNameTask_->cancel();
        producerNameTask_.reset();
    });
}

void OTPConnectionHandler::consumerReportedAllPoints(OTPConsumer& consumer, const std::vector<OTPPoint>& points) {
    // After restart() a report from the replaced consumer may still arrive; it must not overwrite
    // points of the new one.
    if (&consumer != this->consumer().get()) return;
    receive(points, true);
}

void OTPConnectionHandler::consumerReportedChangedPoints(OTPConsumer& consumer, const std::vector<OTPPoint>& points) {
    if (&consumer != this->consumer().get()) return;
    receive(points, false);
}

void OTPConnectionHandler::receive(const std::vector<OTPPoint>& points, bool replacingAll) {
    const auto now = std::chrono::system_clock::now();
    const auto producers = this->producers();
    std::vector<AutoPoint> batch;
    batch.reserve(points.size());
    for (const auto& p : points) {
        AutoPoint point;
        point.address = QStringLiteral("%1/%2/%3").arg(p.system).arg(p.group).arg(p.number);
        if (p.position) {
            // Results are in millimetres: a raw x of 1500 stays 1500 when the flag is set and
            // becomes 1.5 when it is not, the raw unit then being micrometres.
            const double scale = p.position->millimetres ? 1.0 : 0.001;
            point.position = {p.position->x * scale, p.position->y * scale, p.position->z * scale};
        }
        // Raw angles count millionths of a degree, so 90000000 becomes 90.
        if (p.rotation)
            point.rotation = {p.rotation->x * 0.000001, p.rotation->y * 0.000001, p.rotation->z * 0.000001};
        if (p.producer) {
            point.systemIdentifier = upperUuid(*p.producer);
            const auto found = std::find_if(producers.begin(), producers.end(),
                                            [&](const OTPProducerStatus& s) { return s.cid == *p.producer; });
            if (found != producers.end()) point.systemName = QString::fromStdString(found->name);
        }
        if (!p.name.empty()) point.name = QString::fromStdString(p.name);
        point.lastReceived = now;
        batch.push_back(std::move(point));
    }
    if (automationInput_->receivePoints(batch, /*includesNames=*/true, replacingAll)) deliver();
}

// Adds a producer or updates its entry, matched by cid. A first report needs no rename, since
// receive() looks the name up when that producer's points arrive; a later change of name must also
// reach points already stored. The store is touched after the lock is released.
void OTPConnectionHandler::consumerReportedProducer(OTPConsumer&, const OTPProducerStatus& producer) {
    std::optional<std::string> renamed;
    {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(producers_.begin(), producers_.end(),
                                        [&](const OTPProducerStatus& s) { return s.cid == producer.cid; });
        if (found == producers_.end()) {
            producers_.push_back(producer);
            return;
        }
        if (found->name != producer.name) renamed = producer.name;
        *found = producer;
    }
    if (!renamed) return;
    if (automationInput_->applyProducerNames(upperUuid(producer.cid), QString::fromStdString(*renamed))) deliver();
}

void OTPConnectionHandler::consumerProtocolError(OTPConsumer&, const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        // Drops a message equal to the last one, so A, A, B, A is logged as A, B, A.
        if (errorMessage_ == message) return;
        errorMessage_ = message;
    }
    Log::otpParseFailed(message);
}

void OTPConnectionHandler::consumerRefusedPoints(OTPConsumer&, std::size_t count) { refusedPoints_ += count; }

// The status change runs later on the main thread, so only a weak reference to the consumer
// travels with the text: by the time closedOnMain() runs, restart() may have replaced or released
// it.
void OTPConnectionHandler::consumerStopped(OTPConsumer& consumer, const std::optional<std::error_code>& error) {
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postToMain(weakSelf_, [weak = weakSelf_, which = consumer.weak_from_this(), text] {
        if (const auto self = weak.lock()) self->closedOnMain(which.lock(), text);
    });
    producerNameQueue()->async([weak = weakSelf_] {
        const auto self = weak.lock();
        if (self && self->producerNameTask_) self->producerNameTask_->cancel();
    });
}

void OTPConnectionHandler::closedOnMain(const std::shared_ptr<OTPConsumer>& closed, const std::optional<QString>& error) {
    const auto connection = typedConnection();
    if (!connection) return;
    const auto current = consumer();
    // A close is shown only for the current consumer and only if it has not started listening
    // again; otherwise a quick stop and start would leave a running input marked as closed.
    if (!closed || closed != current || current->isConnected()) return;
    reportUDPListenerClosed(*connection, error, networkModel() != nullptr);
}

void OTPConnectionHandler::refreshWidgets() {
    automationInput_->markAllForWidgets();
    deliver();
}

void OTPConnectionHandler::deliver() {
    if (networkModel()) deliverAutoPoints<WidgetOTPHandler>(feeds_, connectionId(), *automationInput_, boundWidgets_);
}

} // namespace kestrin
