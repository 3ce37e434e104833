#include "families/eos/model/EosConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/network/ConnectionKind.h"
#include "models/network/NetworkLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "families/eos/model/EosLog.h"
#include "families/eos/model/WidgetEosCueHandler.h"

#include <QDateTime>
#include <QTimeZone>

#include <fmt/format.h>

#include <limits>
#include <set>
#include <variant>

namespace kestrin {

using Action = CuePhotoCueListTrigger::Action;

namespace {

const ConnectionHandlerRegistration registration(ConnectionKind::eos, EosConnectionHandler::descriptor());

constexpr const char* pingPrefix = "Kestrin_";

// "HH:mm:ss.zzz" both ways, by hand: Qt's time texts go through local-time
// conversions of the C library, which other threads must not race.
std::string timeText(const QTime& time) {
    return fmt::format("{:02}:{:02}:{:02}.{:03}", time.hour(), time.minute(), time.second(), time.msec());
}
QTime readTimeText(std::string_view text) {
    if (text.size() != 12 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int h = number(0, 2), m = number(3, 2), sec = number(6, 2), ms = number(9, 3);
    if (h < 0 || m < 0 || sec < 0 || ms < 0 || !QTime::isValid(h, m, sec, ms)) return {};
    return QTime(h, m, sec, ms);
}

std::size_t index(EosMessages::Link link) { return link == EosMessages::Link::main ? 0 : 1; }

// The time of day here, off the main thread: through Qt's own zone data, since
// the C library's local-time conversion re-reads TZ under a lock the race
// checker cannot see.
QTime localTimeNow() {
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return QDateTime::currentDateTimeUtc().toTimeZone(zone).time();
}

std::string kindTitle() { return title(ConnectionKind::eos).resolvedEnglish().toStdString(); }

// An Eos link's failure text is never the status's own detail: the operator
// reads the generic wording there, and the text in the event and the log.
ConnectionStatus disconnectedStatus(std::optional<QString> error) {
    return ConnectionStatus::disconnected(std::move(error), false);
}

// The widget handlers of one list of one connection; on the feeds' queue.
std::vector<std::shared_ptr<WidgetEosCueHandler>> selectCueHandlers(const ConnectionWidgetFeeds& feeds,
                                                                    const QUuid& connectionId, std::int64_t cueList) {
    std::vector<std::shared_ptr<WidgetEosCueHandler>> selected;
    forEachFeed<WidgetEosCueHandler>(feeds, connectionId, [&](const auto& handler) {
        if (handler->cueList() == cueList) selected.push_back(handler);
    });
    return selected;
}

} // namespace

// Tells the handler which link a callback came from. One per link for the
// handler's life, so that a replaced client's last callbacks still arrive.
class EosConnectionHandler::LinkDelegate : public OSCTCPDelegate {
public:
    LinkDelegate(std::weak_ptr<EosConnectionHandler> handler, Link link) : handler_(std::move(handler)), link_(link) {}

    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) override {
        if (auto h = handler_.lock()) h->didReceive(packet, link_);
    }
    void didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint&) override {
        if (auto h = handler_.lock()) h->handleError(error);
    }
    void didConnect(const asio::ip::tcp::endpoint&) override {
        if (auto h = handler_.lock()) h->didConnect(link_);
    }
    void didDisconnect(const asio::ip::tcp::endpoint&, const std::optional<std::error_code>& error) override {
        if (auto h = handler_.lock()) h->didDisconnect(link_, error);
    }

private:
    const std::weak_ptr<EosConnectionHandler> handler_;
    const Link link_;
};

// ============================================================================
// Creation and the class-wide queues
// ============================================================================

const std::shared_ptr<SerialQueue>& EosConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

const std::shared_ptr<SerialQueue>& EosConnectionHandler::keepAliveQueue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(keepAliveQueueLabel);
    return shared;
}

ConnectionKindDescriptor EosConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<EosConnection>(
        [](const std::shared_ptr<EosConnection>& connection, NetworkModel& model, const HandlerContext&) {
            auto services = model.service<EosConnectionServices>();
            return make(connection, &model, services ? *services : EosConnectionServices{},
                        model.service<ConnectionWidgetFeeds>());
        });
    kind.queue = queue();
    return kind;
}

std::shared_ptr<EosConnectionHandler> EosConnectionHandler::make(const std::shared_ptr<EosConnection>& connection,
                                                                 NetworkModel* model, EosConnectionServices services,
                                                                 std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                 Timing timing) {
    std::shared_ptr<EosConnectionHandler> handler(
        new EosConnectionHandler(connection, model, std::move(services), std::move(feeds), timing));
    handler->delegates_ = {std::make_shared<LinkDelegate>(handler, Link::main),
                           std::make_shared<LinkDelegate>(handler, Link::controls)};
    if (connection) {
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
        // Nothing else can reach the tracker before make returns.
        handler->tracker_.setCueLists(connection->cueLists());
        handler->buildClients(*connection);
    }
    return handler;
}

EosConnectionHandler::EosConnectionHandler(const std::shared_ptr<EosConnection>& connection, NetworkModel* model,
                                           EosConnectionServices services,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds, Timing timing)
    : ConnectionHandlerOf<EosConnection>(connection, model), services_(std::move(services)), feeds_(std::move(feeds)),
      timing_(timing) {}

EosConnectionHandler::~EosConnectionHandler() {
    // The clients close on the handler queue; the pending ping dies with us.
    if (keepAliveTask_) keepAliveTask_->cancel();
}

void EosConnectionHandler::buildClients(const EosConnection& connection) {
    const std::string host = connection.hostname().toStdString();
    const auto mainFraming = OSCStreamFramings::transportFraming(EosConnection::mainFraming(connection.method()));
    const auto controlsFraming = OSCStreamFramings::transportFraming(connection.streamFraming());
    std::array<Client, 2> built;
    built[0] = {std::make_shared<OSCTCPClient>(host, EosConnection::mainPort(connection.method()), mainFraming,
                                               queue(), delegates_[0]),
                host, mainFraming};
    built[1] = {std::make_shared<OSCTCPClient>(host, EosConnection::controlsPort, controlsFraming, queue(),
                                               delegates_[1]),
                host, controlsFraming};
    std::lock_guard lock(clientsMutex_);
    clients_ = std::move(built);
}

std::shared_ptr<OSCTCPClient> EosConnectionHandler::client(Link link) const {
    std::lock_guard lock(clientsMutex_);
    return clients_[index(link)].client;
}

bool EosConnectionHandler::isLinkConnected(Link link) const {
    const auto c = client(link);
    return c && c->isConnected();
}

// ============================================================================
// The network model's questions and operations (main thread)
// ============================================================================

bool EosConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (connection->enabled()) return false;
    return isLinkConnected(Link::main) || isLinkConnected(Link::controls);
}

bool EosConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return false;
    return !(isLinkConnected(Link::main) && isLinkConnected(Link::controls));
}

bool EosConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    std::lock_guard lock(clientsMutex_);
    return clients_[0].host != connection->hostname().toStdString() ||
           clients_[0].framing != OSCStreamFramings::transportFraming(EosConnection::mainFraming(connection->method())) ||
           clients_[1].framing != OSCStreamFramings::transportFraming(connection->streamFraming());
}

void EosConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        connection->info().setControlStatus(ConnectionStatus::disabled());
        return;
    }
    // A stored show may hold a host that was never one: nothing is dialled
    // (an empty host would reach this computer), and the reason is told once.
    if (const auto refusal = connection->hostnameRefusal(connection->hostname())) {
        const QString reason = refusal->resolved();
        const auto status = disconnectedStatus(reason);
        auto& info = connection->info();
        if (info.status() == status) return;
        info.setStatus(status);
        info.setControlStatus(status);
        reportStatus(false, reason, false, true);
        return;
    }
    // Attempts never fail at once here: a failure arrives as a disconnect.
    connectLink(Link::main);
    restartKeepAlive();
    connectLink(Link::controls);
}

void EosConnectionHandler::stop() {
    if (const auto c = client(Link::main)) c->close();
    if (const auto c = client(Link::controls)) c->close();
    cancelKeepAlive();
}

void EosConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    // Queued before the new clients' first callbacks.
    queue()->async([weak = weak_from_this()] {
        if (auto h = weak.lock()) {
            h->setHasReceivedData(false);
            h->hasReceivedControlsData_ = false;
        }
    });
    // The old clients close on the queue as they go; their drops are reported.
    buildClients(*connection);
    start();
}

void EosConnectionHandler::revive() {
    if (!isLinkConnected(Link::main)) start();
}

void EosConnectionHandler::pushSettings(const Connection& edited) {
    if (const auto* eos = dynamic_cast<const EosConnection*>(&edited)) setCueLists(eos->cueLists());
}

void EosConnectionHandler::connectLink(Link link) {
    const auto c = client(link);
    if (!c) return;
    queue()->async([weak = weak_from_this(), c, link] {
        auto h = weak.lock();
        if (!h || c->isConnected()) return;
        c->connect();
        const auto i = index(link);
        const auto attempt = ++h->connectAttempt_[i];
        h->connectPending_[i] = true;
        // The client has no deadline of its own.
        queue()->asyncAfter(h->timing_.connectTimeout, [weak, c = std::weak_ptr(c), link, attempt] {
            auto h = weak.lock();
            const auto attempted = c.lock();
            const auto i = index(link);
            if (!h || !attempted || !h->connectPending_[i] || h->connectAttempt_[i] != attempt) return;
            if (attempted->isConnected() || attempted != h->client(link)) return;
            attempted->close();
            h->didDisconnect(link, std::make_error_code(std::errc::timed_out));
        });
    });
}

// ============================================================================
// Link changes: on the handler queue, then on the main thread
// ============================================================================

void EosConnectionHandler::didConnect(Link link) {
    connectPending_[index(link)] = false;
    postToMain(weak_from_this(), [this, link] { linkUp(link); });
}

void EosConnectionHandler::didDisconnect(Link link, const std::optional<std::error_code>& error) {
    connectPending_[index(link)] = false;
    // Here, in order with the packets: the next show name on this link is a first again.
    if (link == Link::main)
        setHasReceivedData(false);
    else
        hasReceivedControlsData_ = false;
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postToMain(weak_from_this(), [this, link, text] { linkDown(link, text); });
}

void EosConnectionHandler::linkUp(Link link) {
    const auto connection = typedConnection();
    if (!connection || !isLinkConnected(link)) return;
    if (link == Link::main) {
        connection->info().setStatus(ConnectionStatus::connectedErrors());
        reportStatus(true, std::nullopt, false, true);
    } else {
        connection->info().setControlStatus(ConnectionStatus::connectedErrors());
        reportStatus(true, std::nullopt, true, false);
    }
}

void EosConnectionHandler::linkDown(Link link, std::optional<QString> error) {
    const auto connection = typedConnection();
    if (!connection || isLinkConnected(link)) return;
    const auto target = disconnectedStatus(error);
    const bool controls = link == Link::controls;
    auto& info = connection->info();
    const auto current = controls ? info.controlStatus() : std::optional(info.status());
    if (current == target) return;
    if (connection->enabled()) {
        if (controls)
            info.setControlStatus(target);
        else
            info.setStatus(target);
    }
    reportStatus(false, error, controls, !controls && connection->enabled());
}

void EosConnectionHandler::reportStatus(bool connected, const std::optional<QString>& error, bool controls,
                                        bool postEvent) {
    const auto connection = typedConnection();
    if (!connection) return;
    auto& info = connection->info();
    const auto status = controls ? info.controlStatus().value_or(disconnectedStatus(std::nullopt)) : info.status();
    const std::string host = connection->hostname().toStdString();
    if (connected) {
        Log::tcpConnected(kindTitle(), controls, host, status, connection->id());
    } else if (error) {
        Log::tcpDisconnectedWithError(kindTitle(), controls, error->toStdString(), host, status, connection->id());
    } else {
        Log::tcpDisconnected(kindTitle(), controls, host, status, connection->id());
    }
    if (!postEvent || controls || !networkModel()) return;
    const QString name = info.name();
    if (connected) {
        kestrin::postEvent(AppEventSeverity::info, AppEventCategory::connection,
                           Texts::eventMessageConnectionConnected(name));
    } else if (error) {
        kestrin::postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                           Texts::eventMessageConnectionDisconnectedError(name, *error));
    } else {
        kestrin::postEvent(AppEventSeverity::info, AppEventCategory::connection,
                           Texts::eventMessageConnectionDisconnected(name));
    }
}

void EosConnectionHandler::markConnected(Link link) {
    const auto connection = typedConnection();
    if (!connection) return;
    if (link == Link::main) {
        if (connection->info().status() != ConnectionStatus::connected())
            connection->info().setStatus(ConnectionStatus::connected());
    } else if (connection->info().controlStatus() != ConnectionStatus::connected()) {
        connection->info().setControlStatus(ConnectionStatus::connected());
    }
}

// ============================================================================
// Received messages (handler queue)
// ============================================================================

void EosConnectionHandler::didReceive(const OSCPacket& packet, Link link) {
    if (!connection()) return;
    handleMessage(EosMessages::classify(packet, link), link);
}

void EosConnectionHandler::handleError(const OSCParseError& error) {
    // Data that is no OSC at all is dropped without a word.
    if (error.kind() == OSCParseError::Kind::unrecognisedData) return;
    std::optional<QString> description;
    if (*error.what()) description = QString::fromUtf8(error.what());
    // A run of the same failure is told once, until another one comes.
    if (errorMessage() == description) return;
    setErrorMessage(description);
    // A console that alternates failures is still held to one line per kind
    // and interval: failures that differ only in the sizes they quote are one run.
    const char* kind = OSCParseError::kindText(error.kind());
    const auto verdict = parseFailures_.note(kind, "Eos");
    if (verdict.logInFull) Log::oscParseFailed(description.value_or(QStringLiteral("Unknown")).toStdString());
    if (verdict.repeats > 0) Log::oscParseFailuresRepeated(verdict.repeats, kind, verdict.source);
}

void EosConnectionHandler::handleMessage(const EosMessages::Received& received, Link link) {
    using namespace EosMessages;
    std::visit(
        [&](const auto& meaning) {
            using T = std::decay_t<decltype(meaning)>;
            if constexpr (std::is_same_v<T, ShowName>) {
                if (link == Link::main) {
                    if (hasReceivedData()) return;
                    setHasReceivedData(true);
                    postToMain(weak_from_this(), [this] { markConnected(Link::main); });
                    // The lists observed when this runs.
                    queue()->async([weak = weak_from_this()] {
                        auto h = weak.lock();
                        if (!h) return;
                        std::vector<std::int64_t> lists;
                        for (const auto& [list, cue] : h->tracker_.activeCues()) lists.push_back(list);
                        h->subscribeCueLists(lists);
                    });
                } else {
                    if (hasReceivedControlsData_) return;
                    hasReceivedControlsData_ = true;
                    postToMain(weak_from_this(), [this] { markConnected(Link::controls); });
                }
            } else if constexpr (std::is_same_v<T, PingReply>) {
                handlePingReply(meaning.message, link == Link::controls);
            } else if constexpr (std::is_same_v<T, LogMessage>) {
                Log::eosLogMessage(meaning.text);
            } else if constexpr (std::is_same_v<T, CueListReport>) {
                const auto outcome = tracker_.handle(meaning, QDateTime::currentDateTimeUtc());
                if (!outcome) return;
                if (outcome->stompCueNumber) {
                    // Before the new cue's push is queued.
                    postToMain(weak_from_this(), [this, list = outcome->listNumber, number = *outcome->stompCueNumber] {
                        takeCuePhoto(list, number, Action::stomp);
                    });
                }
                pushWidgetData(outcome->listNumber, outcome->cue, outcome->deferred);
            } else if constexpr (std::is_same_v<T, KestrinCommand>) {
                if (networkModel() && services_.oscActions) services_.oscActions(meaning.message);
            }
        },
        received);
}

void EosConnectionHandler::handlePingReply(const OSCMessage& message, bool controls) {
    if (message.arguments.empty()) return;
    const auto* text = std::get_if<std::string>(&message.arguments.front().value());
    if (!text) return;
    const QTime now = localTimeNow();
    const auto difference = pingDifference(*text, now);
    if (!difference) return;
    Log::eosPingResponseReceived(timeText(now), *difference, controls);
}

void EosConnectionHandler::subscribeCueLists(const std::vector<std::int64_t>& cueLists) {
    for (const auto list : cueLists) {
        if (const auto address = subscriptionAddress(list)) send(OSCMessage{*address, {}}, false);
    }
}

void EosConnectionHandler::send(const OSCMessage& message, bool controls) {
    const auto c = client(controls ? Link::controls : Link::main);
    if (!c) {
        Log::oscSendFailed(message.address);
        return;
    }
    try {
        c->send(OSCPacket{message});
    } catch (const std::exception&) {
        Log::oscSendFailed(message.address);
    }
}

void EosConnectionHandler::setCueLists(std::vector<std::int64_t> cueLists) {
    queue()->async([weak = weak_from_this(), cueLists = std::move(cueLists)] {
        if (auto h = weak.lock()) h->subscribeCueLists(h->tracker_.setCueLists(cueLists));
    });
}

std::map<std::int64_t, std::optional<EosCue>> EosConnectionHandler::activeCues() const {
    std::map<std::int64_t, std::optional<EosCue>> copy;
    queue()->sync([&] { copy = tracker_.activeCues(); });
    return copy;
}

std::map<std::int64_t, EosCueTransition> EosConnectionHandler::previousTransitions() const {
    std::map<std::int64_t, EosCueTransition> copy;
    queue()->sync([&] { copy = tracker_.previousTransitions(); });
    return copy;
}

// ============================================================================
// Widgets and cue photos
// ============================================================================

void EosConnectionHandler::pushWidgetData(std::int64_t cueList, std::optional<EosCue> cue,
                                          std::vector<Action> deferred) {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    auto photos = [weak = weak_from_this(), cueList, deferred](const QString& number) {
        // Each photo on its own, in the decision's order.
        for (const auto action : deferred) {
            postToMain(weak, [weak, cueList, number, action] {
                if (auto h = weak.lock()) h->takeCuePhoto(cueList, number, action);
            });
        }
    };
    const QString number = cue ? cue->number : QString();
    feeds->queue()->async([feeds, connectionId = connectionId(), cueList, cue = std::move(cue), photos, number,
                           guard = timing_.widgetGuard, hasPhotos = !deferred.empty()] {
        const auto selected = selectCueHandlers(*feeds, connectionId, cueList);
        if (selected.empty()) {
            if (hasPhotos) photos(number);
            return;
        }
        // On the feeds' queue, where the completions run.
        struct Pending {
            std::size_t left = 0;
            bool taken = false;
        };
        auto pending = std::make_shared<Pending>();
        pending->left = selected.size();
        std::weak_ptr<SerialQueue> widgetQueue = feeds->queue();
        for (const auto& handler : selected) {
            handler->update(cue, [pending, photos, number, hasPhotos, widgetQueue] {
                if (pending->left == 0 || --pending->left > 0 || !hasPhotos || pending->taken) return;
                pending->taken = true;
                if (auto q = widgetQueue.lock()) q->asyncAfter(cuePhotoDelay, [photos, number] { photos(number); });
            });
        }
        if (hasPhotos) {
            feeds->queue()->asyncAfter(guard, [pending, photos, number] {
                if (pending->taken) return;
                pending->taken = true;
                photos(number);
            });
        }
    });
}

void EosConnectionHandler::refreshWidgets() {
    if (!queue()->isCurrent()) {
        queue()->async([weak = weak_from_this()] {
            if (auto h = weak.lock()) h->refreshWidgets();
        });
        return;
    }
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    const auto& transitions = tracker_.previousTransitions();
    for (const auto& [list, cue] : tracker_.activeCues()) {
        std::optional<QDateTime> lastCue;
        std::optional<double> previousTime;
        if (cue) lastCue = cue->received;
        if (const auto found = transitions.find(list); found != transitions.end())
            previousTime = found->second.previousRunSeconds();
        if (!lastCue && !previousTime) continue;
        feeds->queue()->async([feeds, connectionId = connectionId(), cueList = list, lastCue, previousTime] {
            for (const auto& handler : selectCueHandlers(*feeds, connectionId, cueList)) {
                if (auto elapsed = std::dynamic_pointer_cast<WidgetEosElapsedHandler>(handler))
                    elapsed->setRunningState(lastCue, previousTime);
            }
        });
    }
    // Queued after every running state, so an elapsed widget knows its previous cue first.
    for (const auto& [list, cue] : tracker_.activeCues()) pushWidgetData(list, cue, {});
}

void EosConnectionHandler::takeCuePhoto(std::int64_t cueList, const QString& cueNumber, Action action) {
    const auto connection = typedConnection();
    if (!connection || !services_.takeCuePhoto) return;
    const CuePhotoNameSource show = services_.cuePhotoShow ? services_.cuePhotoShow() : CuePhotoNameSource{};
    const auto request = connection->cuePhotoRequest(show, cueList, cueNumber, action, QDateTime::currentDateTime());
    if (request) services_.takeCuePhoto(*request);
}

// ============================================================================
// Keep-alive (keep-alive queue)
// ============================================================================

void EosConnectionHandler::restartKeepAlive() {
    keepAliveQueue()->async([weak = weak_from_this()] {
        auto h = weak.lock();
        if (!h) return;
        if (h->keepAliveTask_) h->keepAliveTask_->cancel();
        h->scheduleKeepAlive();
    });
}

void EosConnectionHandler::cancelKeepAlive() {
    // The main thread never waits for the queue; the cancel is queued after any restart.
    keepAliveQueue()->async([weak = weak_from_this()] {
        if (auto h = weak.lock(); h && h->keepAliveTask_) h->keepAliveTask_->cancel();
    });
}

void EosConnectionHandler::scheduleKeepAlive() {
    sendKeepAlive();
    keepAliveTask_ = keepAliveQueue()->asyncAfter(timing_.keepAlive, [weak = weak_from_this()] {
        if (auto h = weak.lock()) h->scheduleKeepAlive();
    });
}

void EosConnectionHandler::sendKeepAlive() {
    const QTime now = localTimeNow();
    const std::string time = timeText(now);
    const OSCMessage ping{"/eos/ping", {OSCArgument(pingArgument(now).toStdString())}};
    if (isLinkConnected(Link::main)) {
        Log::eosPingSent(time, false);
        send(ping, false);
    }
    if (isLinkConnected(Link::controls)) {
        Log::eosPingSent(time, true);
        send(ping, true);
    }
}

// ============================================================================
// Wire texts
// ============================================================================

QString EosConnectionHandler::pingArgument(const QTime& time) {
    return QString::fromLatin1(pingPrefix) + QString::fromStdString(timeText(time));
}

std::optional<std::string> EosConnectionHandler::pingDifference(const std::string& replyArgument, const QTime& now) {
    const std::size_t prefix = std::char_traits<char>::length(pingPrefix);
    if (replyArgument.size() < prefix) return std::nullopt;
    const QTime sent = readTimeText(std::string_view(replyArgument).substr(prefix));
    if (!sent.isValid()) return std::nullopt;
    constexpr std::int64_t day = 86'400'000;
    // A reply after midnight still reads as the short wait it was.
    const std::int64_t elapsed = ((static_cast<std::int64_t>(sent.msecsTo(now)) % day) + day) % day;
    return fmt::format("{:02}.{:03}", (elapsed / 1000) % 60, elapsed % 1000);
}

std::optional<std::string> EosConnectionHandler::subscriptionAddress(std::int64_t cueList) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::int64_t{std::numeric_limits<std::int32_t>::max()} - EosMessages::cueListBankOffset;
    if (cueList < low || cueList > high) return std::nullopt;
    return fmt::format("/eos/cuelist/{}/config/{}/0/0", cueList + EosMessages::cueListBankOffset, cueList);
}

} // namespace kestrin
