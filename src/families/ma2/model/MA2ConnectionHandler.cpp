/*
 * Runs one grandMA2 connection: it takes MIDI Show Control from a UDP server or a MIDI input,
 * keeps the state of the executors, and hands changes to the widgets and the messages to the
 * actions. The settings and the start, stop and restart calls belong to the main thread, while
 * received bytes are handled on one serial queue shared by the class. The executor state and the
 * observed device id are used on that queue, so edits are sent there. Widget updates go on as
 * turns on the feeds' own queue.
 */
#include "families/ma2/model/MA2ConnectionHandler.h"

#include "families/ma2/model/MA2Log.h"
#include "families/ma2/model/WidgetMA2Handlers.h"
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"
#include "models/network/cuefeed/UDPListenerReports.h"

#include <exception>
#include <system_error>
#include <vector>

namespace kestrin {

using Method = MA2Connection::Method;

namespace {

// A stored port is an integer of any size: never cast one no socket takes.
std::optional<std::uint16_t> socketPort(std::int64_t port) { return udpListenerPort(port); }

} // namespace

// Shared by all handlers of this class, so long work in one of them holds up the others.
const std::shared_ptr<SerialQueue>& MA2ConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

ConnectionKindDescriptor MA2ConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<MA2Connection>(
        [](const std::shared_ptr<MA2Connection>& connection, NetworkModel& model, const HandlerContext&) {
            // The actions' inputs may not be provided; an empty struct then stands in, and
            // forwardToActions tests its function before calling it.
            auto inputs = model.service<MA2ActionsInputs>();
            return make(connection, &model, model.service<MIDIService>(), model.service<ConnectionWidgetFeeds>(),
                        inputs ? *inputs : MA2ActionsInputs{});
        });
    kind.queue = queue();
    return kind;
}

// The only way to build a working handler. The server's delegate and the MIDI receiver need
// weak_from_this, which is empty until a shared_ptr owns the object, so the transport is made
// after the constructor. A UDP server is made even without a model, a MIDI input only with one.
std::shared_ptr<MA2ConnectionHandler> MA2ConnectionHandler::make(const std::shared_ptr<MA2Connection>& connection,
                                                                 NetworkModel* model,
                                                                 std::shared_ptr<MIDIService> service,
                                                                 std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                 MA2ActionsInputs inputs) {
    std::shared_ptr<MA2ConnectionHandler> handler(
        new MA2ConnectionHandler(connection, model, std::move(service), std::move(feeds), std::move(inputs)));
    if (connection && connection->method() == Method::udp) handler->makeServer(*connection);
    else if (connection && model) handler->addMIDIInput(*connection);
    return handler;
}

void MA2ConnectionHandler::addMIDIInput(const MA2Connection& connection) {
    // Made whether or not the connection is enabled; a failure is told, and
    // the status waits for the restart that retries it.
    auto request = midiRequest(connection);
    // Overrides the connection's own flag in the request, so the input is registered for a
    // disabled connection too; receiving_ then decides whether its messages count.
    request.enabled = true;
    input_.start(request, midiReceiver(), midiIdentity(), midiFailed(connection));
}

// input_ is built from the member service_, as the parameter has been moved from by then; service_
// must stay declared before input_.
MA2ConnectionHandler::MA2ConnectionHandler(const std::shared_ptr<MA2Connection>& connection, NetworkModel* model,
                                           std::shared_ptr<MIDIService> service,
                                           std::shared_ptr<ConnectionWidgetFeeds> feeds, MA2ActionsInputs inputs)
    : ConnectionHandlerOf<MA2Connection>(connection, model), service_(std::move(service)), feeds_(std::move(feeds)),
      inputs_(std::move(inputs)), input_(service_, midiInputTag(*this)) {
    if (!connection) return;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                       : ConnectionStatus::disabled());
    // Written directly, because no other thread can know this handler yet. Later changes go
    // through setObservedDeviceID.
    observedDeviceID_ = connection->msc().deviceId;
}

MA2ConnectionHandler::~MA2ConnectionHandler() = default;

void MA2ConnectionHandler::makeServer(const MA2Connection& connection) {
    // A port no socket takes becomes 0 here, and isRestartRequired goes on answering true while
    // the setting is unusable. The delegate is weak, so the server does not keep its handler
    // alive.
    server_ = std::make_shared<UDPServer>(interfaceName(), socketPort(connection.port()).value_or(0),
                                          std::weak_ptr<UDPServerDelegate>(weak_from_this()), queue());
    askUDPPortReuse(*server_);
}

std::optional<std::string> MA2ConnectionHandler::interfaceName() const {
    // Bound to the chosen interface: show control from elsewhere drives the recorder.
    return udpListenerInterface(typedConnection().get());
}

bool MA2ConnectionHandler::hasMIDIInput() const { return managedmidi::has(service_.get(), midiInputTag(*this)); }

// A handler whose connection is gone must stop. A disabled connection needs a stop only while a
// socket or a MIDI input is still open.
bool MA2ConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (connection->enabled()) return false;
    return isListening() || hasMIDIInput();
}

// For UDP the server's listening state decides; for the MIDI methods the input registration
// compares itself with the request.
bool MA2ConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return false;
    if (connection->method() == Method::udp) return !isListening();
    return input_.isStartRequired(midiRequest(*connection));
}

bool MA2ConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    if (connection->method() == Method::udp) {
        // No server, or a MIDI input still registered, means the method was switched to UDP since
        // the last start.
        if (!server_ || hasMIDIInput()) return true;
        if (interfaceName() != server_->interface()) return true;
        const auto port = socketPort(connection->port());
        // With the server on 6001, a setting of 6001 needs nothing and 6002 needs a restart. 70000
        // fits no socket, so it asks for one each time.
        return !port || *port != server_->port();
    }
    // A server still held means the method was switched away from UDP.
    if (server_) return true;
    // Nothing registered for a disabled connection is as it should be.
    if (!connection->enabled() && !hasMIDIInput()) return false;
    return input_.isRestartRequired(midiRequest(*connection));
}

// The order matters: stop whatever runs, fit the transport to the present method, then start. The
// old method's input is gone before the new one can deliver.
void MA2ConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    // What arrived under the old settings says nothing about the new ones.
    setHasReceivedData(false);
    stop();
    if (connection->method() != Method::udp) {
        // A released server closes its socket.
        server_.reset();
    } else if (!server_) {
        makeServer(*connection);
    } else {
        // The existing server is kept and given the new interface and port.
        pointUDPListener(*server_, interfaceName(), socketPort(connection->port()));
    }
    if (connection->method() != Method::udp)
        input_.restart(midiRequest(*connection), midiReceiver(), midiIdentity(), connection->info(),
                       midiFailed(*connection));
    startWith(*connection);
}

// The MIDI input is added at creation and by a restart: a start only reports
// the one that is there, so a wake with a device still missing tells nothing
// again.
void MA2ConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    startWith(*connection);
}

// Shared by start and restart. It sets the receiving flag and the status, and only for UDP does it
// open anything.
void MA2ConnectionHandler::startWith(MA2Connection& connection) {
    if (!connection.enabled()) {
        // A disabled connection takes nothing in, not even from an input
        // that is still registered.
        receiving_ = false;
        connection.info().setStatus(ConnectionStatus::disabled());
        return;
    }
    // Set before the socket listens, so the first datagram is not dropped.
    receiving_ = true;
    if (connection.method() == Method::udp) {
        startUDP(connection);
    } else if (networkModel() && input_.registered(midiRequest(connection).input.method)) {
        connection.info().setStatus(ConnectionStatus::listening());
        reportConnected(connection);
    }
}

void MA2ConnectionHandler::startUDP(MA2Connection& connection) {
    // A start can come after a switch to UDP with no restart between, when no server exists yet.
    if (!server_) makeServer(connection);
    startUDPListener(
        connection, connection.port(),
        [&](std::uint16_t port) {
            // The port arrives here already in socket form, and the server is touched only when it
            // differs.
            if (port != server_->port()) server_->setPort(port);
            server_->listen(false);
        },
        networkModel() != nullptr);
}

// Only meant for the MIDI methods: anything but midiInput, UDP included, is turned into
// midiInputConnection. The callers sort UDP out first.
MIDIInputRegistration::Request MA2ConnectionHandler::midiRequest(const MA2Connection& connection) const {
    MIDIInput input;
    input.method = connection.method() == Method::midiInput ? MIDIInput::Method::midiInput
                                                            : MIDIInput::Method::midiInputConnection;
    input.midiOutputIdentifier = connection.midiOutputIdentifier();
    input.midiInputIdentifier = connection.midiInputIdentifier();
    // The console's status never asks to show its error.
    return {connection.enabled(), input, connection.info().name(), false};
}

MIDIService::Receiver MA2ConnectionHandler::midiReceiver() {
    return [weak = weak_from_this()](std::span<const std::uint8_t> message) {
        // The span is the caller's memory, so the bytes are copied before the work moves to the
        // class queue. The handler is held weakly, and a message that outlives it is dropped.
        queue()->async([weak, bytes = std::vector<std::uint8_t>(message.begin(), message.end())] {
            if (const auto handler = weak.lock()) handler->receiveMIDI(bytes);
        });
    };
}

// The virtual input keeps the id the show stored for it, whatever its name,
// and the show keeps the one it got (a changed one is saved).
MIDIService::UniqueIdPersistence MA2ConnectionHandler::midiIdentity() const {
    // Held weakly, so the persistence does not keep a removed connection alive.
    return MIDIService::UniqueIdPersistence::inConnection(std::weak_ptr(typedConnection()));
}

MIDIInputRegistration::Report MA2ConnectionHandler::midiFailed(const MA2Connection& connection) {
    // Method and name are copied, so the report describes the attempt that failed even if the
    // connection is edited or removed before it runs. A call without an error reports nothing.
    return [method = connection.method(), name = connection.info().name()](const std::optional<std::string>& error) {
        if (!error) return;
        if (method == Method::midiInput)
            Log::ma2InputAddFailed(*error);
        else
            Log::ma2InputConnectionAddFailed(*error);
        postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                  Texts::eventMessageConnectionDisconnectedError(name, QString::fromStdString(*error)));
    };
}

void MA2ConnectionHandler::reportConnected(const MA2Connection& connection) {
    postEvent(AppEventSeverity::info, AppEventCategory::connection,
              Texts::eventMessageConnectionConnected(connection.info().name()));
}

// Closes both kinds of input whatever the method is, since after a switch the open one belongs to
// the former method.
void MA2ConnectionHandler::stop() {
    // Cleared first, so messages already waiting on the class queue are ignored when their turn
    // comes.
    receiving_ = false;
    if (server_) server_->close();
    input_.remove();
}

// Only the device id can change under a running input. Port, interface and method are compared in
// isRestartRequired instead. An edit of another connection object is ignored.
void MA2ConnectionHandler::pushSettings(const Connection& edited) {
    const auto* settings = dynamic_cast<const MA2Connection*>(&edited);
    if (!settings || settings != typedConnection().get()) return;
    setObservedDeviceID(settings->msc().deviceId);
}

// Brings back an input that was lost. UDP can simply start again on its server, but a MIDI input
// is added only at creation or by a restart, so a start would not bring it back.
void MA2ConnectionHandler::revive() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return;
    if (connection->method() == Method::udp) {
        if (server_ && !server_->isListening()) start();
    } else if (isStartRequired()) {
        restart();
    }
}

void MA2ConnectionHandler::setObservedDeviceID(MSCDeviceID deviceId) {
    // The comparison happens on the queue too, because the id is read there for each message. An
    // unchanged id causes no refresh.
    queue()->async([weak = weak_from_this(), deviceId] {
        const auto self = weak.lock();
        if (!self || self->observedDeviceID_ == deviceId) return;
        self->observedDeviceID_ = deviceId;
        self->refreshOnQueue();
    });
}

void MA2ConnectionHandler::refreshWidgets() {
    queue()->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->refreshOnQueue();
    });
}

// The error is turned into text before the hop to the main thread; the server reference is not
// carried along, as it may not last that long.
void MA2ConnectionHandler::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    const std::weak_ptr<MA2ConnectionHandler> weak = weak_from_this();
    postToMain(weak, [weak, text] {
        if (const auto self = weak.lock()) self->closedOnMain(text);
    });
}

void MA2ConnectionHandler::closedOnMain(const std::optional<QString>& error) {
    const auto connection = typedConnection();
    // A server listening again is a newer socket: the report is of the old one.
    if (!connection || isListening()) return;
    // The method may have been switched while the report waited, and a closed socket then says
    // nothing about the MIDI input.
    if (connection->method() != Method::udp) return;
    reportUDPListenerClosed(*connection, error, networkModel() != nullptr);
}

// Waits for the class queue and returns a copy, so it must be called from another thread; from the
// queue itself it would wait for its own turn to end.
MA2ShowControlState MA2ConnectionHandler::state() const {
    MA2ShowControlState copy;
    queue()->sync([&] { copy = state_; });
    return copy;
}

// ---- on the class queue ----

// The sender is not asked: a console is known by the port it sends to.
void MA2ConnectionHandler::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                      const asio::ip::udp::endpoint&) {
    // Datagrams queued before a stop, or sent to a disabled connection, end here without being
    // counted as refused.
    if (!receiving_) return;
    const auto result = parseMSCPacket(datagram);
    // Two ways to come out empty: the parser gave its other result, or it gave a result that holds
    // no show control message. Both are refused.
    const auto* msc = std::get_if<std::optional<MIDIShowControl>>(&result);
    if (!msc || !*msc) {
        refuse();
        return;
    }
    // The state is updated before the actions hear of the message. Each call applies the device
    // filter itself.
    receiveShowControl(**msc);
    forwardToActions(**msc);
}

void MA2ConnectionHandler::receiveMIDI(std::span<const std::uint8_t> bytes) {
    if (!receiving_) return;
    // Other MIDI (notes, timecode) is no business of this connection.
    if (midi::classify(bytes) != midi::Kind::showControl) return;
    // The kind is already known to be show control, so an empty result means a malformed message,
    // which is counted.
    const auto msc = midi::readShowControl(bytes);
    if (!msc) {
        refuse();
        return;
    }
    receiveShowControl(*msc);
    forwardToActions(*msc);
}

// Dropped without a line: what a sender gets wrong tells nothing about the console.
void MA2ConnectionHandler::refuse() { ++refused_; }

// Takes one parsed message into the executor state and passes on the block of changes that comes
// out of it, if there is one.
void MA2ConnectionHandler::receiveShowControl(const MIDIShowControl& message) {
    // Set before the filter: when the connection follows device 5 and the console sends as 7, it
    // still shows that data arrives, though the message changes nothing.
    setHasReceivedData(true);
    if (!MA2ConnectionMSC{observedDeviceID_}.passes(message.deviceId)) return;
    bool tableFull = false;
    // Takes both clocks: the system clock gives the time of day, and the steady one does not jump
    // when that is adjusted.
    const auto block = state_.receive(message, std::chrono::system_clock::now(), std::chrono::steady_clock::now(),
                                      &tableFull);
    // Logged once in the handler's life, as a full table would otherwise add a line for each
    // further message.
    if (tableFull && !toldTableFull_) {
        toldTableFull_ = true;
        Log::ma2ExecutorTableFull(MA2ShowControlState::maximumExecutors);
    }
    if (block) feed(*block);
}

void MA2ConnectionHandler::forwardToActions(const MIDIShowControl& message) {
    // Repeated here because receiveShowControl returns nothing about its own filter. With device 5
    // followed, a message for 5 or for all-call goes on and one for 7 does not.
    if (!MA2ConnectionMSC{observedDeviceID_}.passes(message.deviceId)) return;
    if (!networkModel() || !inputs_.showControl) return;
    inputs_.showControl(message);
}

void MA2ConnectionHandler::feed(const MA2CueFeed& block) {
    // While a refresh is waiting, a block can be dropped without loss: the state has already taken
    // the message, and the refresh sends the whole state.
    if (!feeds_ || !networkModel() || roomRefresh_.waiting()) return;
    // A sender faster than the widgets draw would otherwise leave a turn
    // per message waiting, and the memory they hold resident after it.
    if (widgetTurns_.full()) {
        // The request runs once the turns have room again, on the class queue, where the state may
        // be read. One refresh then replaces all the blocks dropped meanwhile.
        roomRefresh_.request(widgetTurns_, queue(), [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->refreshOnQueue();
        });
        return;
    }
    post({block});
}

// Hands the blocks to the widget handlers of this connection in one turn on the feeds' queue. An
// empty list costs no turn.
void MA2ConnectionHandler::post(std::vector<MA2CueFeed> blocks) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || blocks.empty()) return;
    // The turn owns the feeds, the id and the blocks and does not refer to this handler, so it can
    // run after the handler is gone.
    widgetTurns_.post(*feeds->queue(), [feeds, connectionId = connectionId(), blocks = std::move(blocks)] {
        // The handlers by kind, once a turn: a refresh hands every executor.
        std::vector<std::shared_ptr<WidgetMA2CueFeed>> cueHandlers;
        std::vector<std::shared_ptr<WidgetMA2ElapsedFeed>> timerHandlers;
        for (const auto& feed : feeds->feeds(connectionId)) {
            // A feed that is of both kinds would count as a cue feed only, since the second cast
            // is tried when the first fails.
            if (auto cue = std::dynamic_pointer_cast<WidgetMA2CueFeed>(feed)) cueHandlers.push_back(std::move(cue));
            else if (auto timer = std::dynamic_pointer_cast<WidgetMA2ElapsedFeed>(feed))
                timerHandlers.push_back(std::move(timer));
        }
        // Chosen first, called after, so an update never sees the set half-walked.
        std::vector<WidgetMA2CueFeed*> cues;
        // Plain pointers are enough here, because the handler lists above own the objects until
        // the turn ends.
        std::vector<WidgetMA2ElapsedFeed*> elapsed;
        for (const auto& block : blocks) {
            // The two lists are reused from block to block and must be emptied, or a handler
            // chosen for one executor would also get the next one's update.
            cues.clear();
            elapsed.clear();
            if (block.cue)
                for (const auto& cue : cueHandlers)
                    if (cue->ma2Data().admits(block.executor, block.cueWidgets)) cues.push_back(cue.get());
            if (block.elapsedCue)
                for (const auto& timer : timerHandlers)
                    if (timer->ma2Data().admits(block.executor, block.elapsedWidgets)) elapsed.push_back(timer.get());
            for (auto* handler : cues) handler->update(*block.cue, block.executor);
            for (auto* handler : elapsed) handler->update(*block.elapsedCue, block.executor);
        }
    });
}

// Sends the whole present state to the widgets: after an edit of the device id, on request, and
// when blocks had to be dropped. It must run on the class queue, since it reads state_.
void MA2ConnectionHandler::refreshOnQueue() {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    // The elapsed states are copied into the turn, so the widgets' queue never reads state_
    // itself.
    widgetTurns_.postToFeeds<WidgetMA2ElapsedFeed>(
        feeds, connectionId(), [states = state_.elapsedStates()](const auto& timer) {
            const auto data = timer->ma2Data();
            for (const auto& state : states) {
                // A timer is handed each state whose mode and executor it follows, in the order of
                // the list, and no call when none fits.
                if (data.follows(state.mode, state.executor)) timer->setElapsedState(state);
            }
        });
    // The cue blocks go out in a turn of their own, posted after the elapsed states.
    post(state_.cueFeeds());
}

} // namespace kestrin
