/*
 * Receives a console's OSC messages, takes off the configured prefix and passes them to the
 * actions input or to the console state, whose results go on to the widget handlers. Messages,
 * version, prefix and console state belong to the class queue, connection status to the main
 * thread, and widget updates to the queue of the feeds. Work crosses between them as queued
 * blocks, those back to the handler holding it weakly, so a block that runs after the handler is
 * gone does nothing. The state takes in a message before its feeds are posted, which lets a later
 * refresh stand in for feeds that were dropped.
 */
#include "families/ma3/model/MA3ConnectionHandler.h"

#include "families/ma3/model/MA3Log.h"
#include "families/ma3/model/WidgetMA3Handlers.h"
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

#include <string_view>

namespace kestrin {

using Method = MA3Connection::Method;

namespace {

// The application's own remote-control root.
constexpr std::string_view actionsRoot = "/kestrin";

// Compares characters, not address segments, so handleOSCMessage() checks for the following slash
// itself. A text shorter than the prefix does not match.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

// One queue for all handlers of this class, so a long task for one console delays the messages of
// the others.
const std::shared_ptr<SerialQueue>& MA3ConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor MA3ConnectionHandler::descriptor() {
    // The services are looked up each time a handler is made. Without an inputs service the
    // handler gets an empty MA3ActionsInputs, and handleOSCMessage() then forwards nothing.
    auto kind = ConnectionKindDescriptor::forClass<MA3Connection>(
        [](const std::shared_ptr<MA3Connection>& connection, NetworkModel& model, const HandlerContext&) {
            auto inputs = model.service<MA3ActionsInputs>();
            return make(connection, &model, model.service<ConnectionWidgetFeeds>(),
                        inputs ? *inputs : MA3ActionsInputs{});
        });
    kind.queue = queue();
    return kind;
}

// Used both to build the transport and, in isRestartRequired(), to detect a change, so a setting
// left out here would not cause a restart. Version and prefix are absent because pushSettings()
// applies them without reopening the socket.
OSCTransportSettings MA3ConnectionHandler::transportSettings(const MA3Connection& connection) {
    OSCTransportSettings settings;
    settings.method = connection.method() == Method::tcp ? OSCTransportMethod::tcpClient : OSCTransportMethod::udp;
    settings.interface = connection.interface();
    settings.hostname = connection.hostname();
    settings.port = connection.port();
    settings.streamFraming = OSCStreamFraming::slip;
    return settings;
}

std::shared_ptr<MA3ConnectionHandler> MA3ConnectionHandler::make(const std::shared_ptr<MA3Connection>& connection,
                                                                 NetworkModel* model,
                                                                 std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                 MA3ActionsInputs inputs) {
    // Attaching needs the shared pointer, which does not exist yet inside the constructor, so
    // handlers are to be created through make(). The transport is built here but opened only by
    // start().
    auto handler = std::make_shared<MA3ConnectionHandler>(connection, model, std::move(feeds), std::move(inputs));
    handler->attachTransportHandler(handler);
    if (connection) handler->buildTransport(transportSettings(*connection));
    return handler;
}

// The UDP socket listens on every interface: the connection's interface
// setting is not this handler's.
MA3ConnectionHandler::MA3ConnectionHandler(const std::shared_ptr<MA3Connection>& connection, NetworkModel* model,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds, MA3ActionsInputs inputs)
    : ConnectionHandlerOf<MA3Connection>(connection, model),
      OSCTransportHandler(queue(), /*ignoreBundleTimeTags=*/false, /*udpOnInterface=*/false),
      feeds_(std::move(feeds)), inputs_(std::move(inputs)) {
    // Without a connection the version and prefix keep their defaults, and make() builds no
    // transport.
    if (!connection) return;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                       : ConnectionStatus::disabled());
    // Set directly and not through the queue, as nothing else can hold the handler yet.
    version_ = connection->version();
    observedPrefix_ = MA3Prefix::validating(connection->prefix());
}

bool MA3ConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    // A connection that is gone always asks for a stop; a disabled one only while its transport
    // still runs.
    return !connection || (!connection->enabled() && isTransportRunning());
}

bool MA3ConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    return connection && connection->enabled() && !isTransportRunning();
}

bool MA3ConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    // Compares transport settings only; whether the connection is enabled plays no part here.
    return connection && transportDiffersFrom(transportSettings(*connection));
}

void MA3ConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    // The mark belongs to the old transport; the new one has to receive something before it is set
    // again.
    setHasReceivedData(false);
    tellHeldRefusals();
    // The transport before is closed once replaced, so its close is not told.
    buildTransport(transportSettings(*connection));
    start();
}

void MA3ConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection || !transport()) return;
    // restart() comes here for a disabled connection too: its transport has been rebuilt with the
    // new settings but stays closed.
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    startTransport();
}

// The status follows from the transport's reports: a disabled connection's
// stop changes nothing, writes no line and posts no event.
void MA3ConnectionHandler::stop() {
    stopTransport();
    tellHeldRefusals();
}

void MA3ConnectionHandler::tellHeldRefusals() {
    // A flood that ended since the last summary still gets its line.
    queue()->async([weak = weak_from_this()] {
        // refusals_ is used on the class queue only, hence the queued block. If the handler is
        // gone by then, the held counts are dropped with it.
        const auto self = weak.lock();
        if (!self) return;
        self->refusals_.drain([](std::string_view reason, std::string_view source, std::uint64_t count) {
            Log::ma3MessageRefusedRepeated(count, reason, source);
        });
    });
}

void MA3ConnectionHandler::pushSettings(const Connection& edited) {
    const auto* settings = dynamic_cast<const MA3Connection*>(&edited);
    // Accepts only the very object this handler serves; an equal copy, another connection or
    // another type is ignored.
    if (!settings || settings != typedConnection().get()) return;
    setVersion(settings->version());
    setObservedPrefix(settings->prefix());
}

// Leaves a running transport alone, so it can be called repeatedly without opening a second
// socket.
void MA3ConnectionHandler::revive() {
    const auto connection = typedConnection();
    if (connection && connection->enabled() && !isTransportRunning()) start();
}

void MA3ConnectionHandler::setVersion(MA3Version version) {
    queue()->async([weak = weak_from_this(), version] {
        const auto self = weak.lock();
        // An unchanged version ends here, so an edit of some other field does not redraw the
        // widgets.
        if (!self || self->version_ == version) return;
        self->version_ = version;
        self->refreshOnQueue();
    });
}

void MA3ConnectionHandler::setObservedPrefix(const QString& prefix) {
    // Validated before queueing, so the block carries only the result. Validated forms are
    // compared: two typed texts that validate to equal values cause no refresh.
    queue()->async([weak = weak_from_this(), validated = MA3Prefix::validating(prefix)] {
        const auto self = weak.lock();
        if (!self || self->observedPrefix_ == validated) return;
        self->observedPrefix_ = validated;
        self->refreshOnQueue();
    });
}

void MA3ConnectionHandler::refreshWidgets() {
    queue()->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->refreshOnQueue();
    });
}

// Waits for the class queue, so the copy is taken between two messages and not in the middle of
// one.
MA3ConsoleState MA3ConnectionHandler::state() const {
    MA3ConsoleState copy;
    queue()->sync([&] { copy = state_; });
    return copy;
}

void MA3ConnectionHandler::setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval) {
    queue()->sync([&] { refusals_.setInterval(interval); });
}

void MA3ConnectionHandler::setParseFailureSummaryInterval(LogRepeatFilter::Clock::duration interval) {
    queue()->sync([&] { OSCTransportHandler::setParseFailureSummaryInterval(interval); });
}

// ---- status, on the main thread ----

void MA3ConnectionHandler::postConnectionStatus(const ConnectionStatus& status) {
    const std::weak_ptr<MA3ConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, status] {
        if (const auto self = weak.lock()) self->statusOnMain(status);
    });
}

void MA3ConnectionHandler::statusOnMain(const ConnectionStatus& reported) {
    // A loss is shown in the connection's row, never as an alert.
    const auto status = reported.statusCase() == ConnectionStatus::Case::disconnected
                            ? ConnectionStatus::disconnected(reported.error(), false)
                            : reported;
    const auto connection = typedConnection();
    if (!connection) return;
    const bool listening = status.statusCase() == ConnectionStatus::Case::listening;
    // Every socket that starts listening is told, also one that replaced a listening one.
    if (!listening && connection->info().status() == status) return;
    // Listening (UDP) and connected (TCP) both count as up; the branches below deal with every
    // other status.
    const bool up = listening || status.statusCase() == ConnectionStatus::Case::connected;
    // A report of a socket before the transport that runs now.
    if (!up && isTransportRunning()) return;
    if (!up && !status.error()) {
        // A disabled connection's transport closing is no news.
        if (!connection->enabled()) return;
        // A close without an error, on a connection that is still enabled: the row changes, and
        // the log line and the event are those of a plain disconnect.
        connection->info().setStatus(status);
        reportStatus(*connection, false, std::nullopt, true);
        return;
    }
    // An error on a disabled connection is still logged, but it leaves the row as it is and posts
    // no event, because notify is false.
    if (up || connection->enabled()) connection->info().setStatus(status);
    reportStatus(*connection, up, status.error(), up || connection->enabled());
}

// The log line is written in every case; notify and the network model decide only about the event.
// An error that is present but has an empty text still counts as an error.
void MA3ConnectionHandler::reportStatus(const MA3Connection& connection, bool up, const std::optional<QString>& error,
                                        bool notify) {
    const bool tcp = connection.method() == Method::tcp;
    const auto errorText = error ? std::optional<std::string>(error->toStdString()) : std::nullopt;
    if (up) {
        tcp ? Log::ma3ConnectedTCP(connection) : Log::ma3ListeningUDP(connection);
    } else if (errorText) {
        // With UDP an error means that listening failed, with TCP that the connection was lost.
        tcp ? Log::ma3DisconnectedTCP(connection, *errorText) : Log::ma3ListeningUDPFailed(connection, *errorText);
    } else {
        tcp ? Log::ma3DisconnectedTCP(connection, std::nullopt) : Log::ma3StoppedListeningUDP(connection);
    }
    if (!notify || !networkModel()) return;
    const QString name = connection.info().name();
    if (up)
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(name));
    else if (error)
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnectedError(name, *error));
    else
        postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionDisconnected(name));
}

void MA3ConnectionHandler::transportDidFailToStart(const std::exception& error) {
    setErrorMessage(QString::fromStdString(error.what()));
}

// ---- messages, on the class queue ----

bool MA3ConnectionHandler::parseFailureIsNews(const std::string& detail) {
    // Only a detail equal to the last one is old news: the sequence A, A, B, A gives true, false,
    // true, true.
    if (errorMessage_ == detail) return false;
    errorMessage_ = detail;
    return true;
}

void MA3ConnectionHandler::logParseFailed(std::string_view detail) {
    Log::ma3OSCParseFailed(detail.empty() ? std::nullopt : std::optional(detail));
}

void MA3ConnectionHandler::logParseFailuresRepeated(std::uint64_t count, std::string_view kind,
                                                    std::string_view source) {
    Log::ma3OSCParseFailuresRepeated(count, kind, source);
}

// With the prefix "desk", "/desk/13.1" is processed as "/13.1". "/desktop" and a bare "/desk" are
// processed as sent, because no slash follows the prefix. "/other" is not processed at all.
void MA3ConnectionHandler::handleOSCMessage(const OSCMessage& message) {
    const std::string& address = message.address;
    // Empty means that the console state gets nothing, which is also the outcome of an invalid or
    // reserved prefix. The forwarded address starts as the one sent, so "/kestrin/go" reaches the
    // actions whatever the prefix is; with the prefix "desk", "/desk/kestrin/go" is forwarded as
    // "/kestrin/go".
    std::optional<std::string> processed;
    std::string forwarded = address;
    switch (observedPrefix_.kind()) {
    case MA3Prefix::Case::empty: processed = address; break;
    case MA3Prefix::Case::invalid:
    case MA3Prefix::Case::reserved: break;
    case MA3Prefix::Case::valid: {
        const std::string lead = "/" + observedPrefix_.prefix().toStdString();
        if (!startsWith(address, lead)) break;
        const std::string rest = address.substr(lead.size());
        // Only a whole segment is the prefix; otherwise the address stays as sent.
        if (startsWith(rest, "/")) {
            processed = rest;
            forwarded = rest;
        } else {
            processed = address;
        }
        break;
    }
    }
    // Without the prefix the message is for another receiver: dropped silently.
    if (processed) {
        // Messages for the actions count as received data too, though they do not go on to
        // process().
        setHasReceivedData(true);
        if (!startsWith(*processed, actionsRoot)) process(*processed, message.arguments);
    }
    if (startsWith(forwarded, actionsRoot) && networkModel() && inputs_.oscActions)
        inputs_.oscActions(OSCMessage{forwarded, message.arguments});
}

void MA3ConnectionHandler::process(const std::string& address, const std::vector<OSCArgument>& arguments) {
    // Exactly one part, "/" and an object address; any other is ignored.
    const std::string_view view(address);
    // "/13.1" passes; "/", "13.1" and "/a/b" return here and are not counted as refusals.
    if (view.size() < 2 || view.front() != '/' || view.find('/', 1) != std::string_view::npos) return;
    // Hands over the address without its slash. The result is either a refusal with its reason or
    // the feeds for the widgets; by then the state has already taken in an accepted message.
    auto result = state_.receive(view.substr(1), arguments, version_, std::chrono::steady_clock::now());
    if (const auto* refusal = std::get_if<MA3ConsoleState::Refusal>(&result)) {
        refuse(refusal->reason);
        return;
    }
    feed(std::move(std::get<std::vector<MA3ConsoleState::Feed>>(result)));
}

void MA3ConnectionHandler::refuse(std::string_view reason) {
    // Counts every refusal, also those the filter keeps out of the log.
    ++refused_;
    // By host: a sender that changes its port is still one source.
    const std::string source = currentSender().empty()
                                   ? connectionId().toString(QUuid::WithoutBraces).toUpper().toStdString()
                                   : currentSender();
    // The two tests below are independent: one writes this refusal in full, the other a count of
    // repeats held back earlier.
    const auto verdict = refusals_.note(reason, source);
    if (verdict.logInFull) Log::ma3MessageRefused(reason, source);
    if (verdict.repeats > 0) Log::ma3MessageRefusedRepeated(verdict.repeats, reason, verdict.source);
}

void MA3ConnectionHandler::feed(std::vector<MA3ConsoleState::Feed> feeds) {
    // While a refresh is waiting for room, single feeds are dropped. Nothing is lost, as state_
    // already holds the change and the refresh is made from it.
    if (feeds.empty() || !feeds_ || !networkModel() || roomRefresh_.waiting()) return;
    // A sender faster than the widgets draw would otherwise leave a turn
    // per message waiting, and the memory they hold resident after it.
    if (widgetTurns_.full()) {
        // Asks for one refresh in place of this message's feeds. It runs on the class queue
        // because it reads state_.
        roomRefresh_.request(widgetTurns_, queue(), [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->refreshOnQueue();
        });
        return;
    }
    post(std::move(feeds));
}

// Refreshes come here directly and skip the checks for room in feed(), so the tests for empty
// feeds and missing widgets are repeated.
void MA3ConnectionHandler::post(std::vector<MA3ConsoleState::Feed> feeds) const {
    const auto widgets = feeds_;
    if (feeds.empty() || !widgets || !networkModel()) return;
    // The block owns the feeds and a share of the widget registry but not this handler, so it can
    // still run after the handler is gone.
    widgetTurns_.post(*widgets->queue(), [widgets, connectionId = connectionId(), feeds = std::move(feeds)] {
        using S = MA3ConsoleState;
        // The handlers by kind, once a turn: a refresh hands every sequence.
        std::vector<std::shared_ptr<WidgetMA3CueFeed>> cues;
        std::vector<std::shared_ptr<WidgetMA3ElapsedFeed>> timers;
        std::vector<std::shared_ptr<WidgetMA3MasterFeed>> masters;
        // The casts are independent, so a handler that implements several feeds enters several
        // lists. The lists own their handlers for the whole turn, which keeps the raw pointers
        // chosen below valid.
        for (const auto& handler : widgets->feeds(connectionId)) {
            if (auto h = std::dynamic_pointer_cast<WidgetMA3CueFeed>(handler)) cues.push_back(std::move(h));
            if (auto h = std::dynamic_pointer_cast<WidgetMA3ElapsedFeed>(handler)) timers.push_back(std::move(h));
            if (auto h = std::dynamic_pointer_cast<WidgetMA3MasterFeed>(handler)) masters.push_back(std::move(h));
        }
        // Chosen first, called after, so an update never sees the set half-walked.
        std::vector<WidgetMA3CueFeed*> chosenCues;
        std::vector<WidgetMA3ElapsedFeed*> chosenTimers;
        std::vector<std::pair<WidgetMA3ElapsedFeed*, MA3ElapsedState>> restored;
        std::vector<WidgetMA3MasterFeed*> chosenMasters;
        for (const auto& item : feeds) {
            if (const auto* cue = std::get_if<S::CueFeed>(&item)) {
                // The list is reused from one feed to the next; without clearing it, handlers
                // chosen for an earlier cue would get this one as well.
                chosenCues.clear();
                for (const auto& h : cues)
                    if (h->ma3Data().admits(cue->dataPool, cue->sequence, cue->newest)) chosenCues.push_back(h.get());
                for (auto* h : chosenCues) h->update(cue->dataPool, cue->sequence, cue->state);
            } else if (const auto* elapsed = std::get_if<S::ElapsedFeed>(&item)) {
                chosenTimers.clear();
                for (const auto& h : timers)
                    if (h->ma3Data().admits(elapsed->dataPool, elapsed->sequence, elapsed->newest))
                        chosenTimers.push_back(h.get());
                for (auto* h : chosenTimers) h->update(elapsed->dataPool, elapsed->sequence, elapsed->cue);
            } else if (const auto* restore = std::get_if<S::RestoreFeed>(&item)) {
                restored.clear();
                for (const auto& h : timers) {
                    // Each timer's state is worked out from its own settings, so two timers can be
                    // handed different states from one feed. The data is taken once and serves
                    // both the test and the state.
                    const auto data = h->ma3Data();
                    if (data.admits(restore->dataPool, restore->sequence, restore->newest))
                        restored.emplace_back(h.get(), restore->stateFor(data));
                }
                for (const auto& [h, state] : restored) h->setElapsedState(state);
            } else if (const auto* master = std::get_if<S::MasterFeed>(&item)) {
                // Masters are matched by data pool and address; sequence and newest play no part.
                chosenMasters.clear();
                for (const auto& h : masters)
                    if (h->ma3Data().admits(master->master.dataPoolNumber, master->address))
                        chosenMasters.push_back(h.get());
                for (auto* h : chosenMasters) h->update(master->address, master->master);
            }
        }
    });
}

// Must run on the class queue, since it reads state_. The version and prefix setters,
// refreshWidgets() and the waiting refresh all get here through that queue.
void MA3ConnectionHandler::refreshOnQueue() { post(state_.refresh()); }

} // namespace kestrin
