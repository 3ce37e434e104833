/*
 * Turns the datagrams of an ETC Response gateway into widget updates and action inputs. The
 * transport passes each datagram to the Response server, which answers through receivePacket or
 * handleError on the class queue. Widgets are told about changes and refreshes, while actions also
 * get repeats, so the two paths split right after parsing. Settings edited on the main thread
 * reach the filter and the timecode flag as blocks on the same queue, which is why that state
 * needs no lock. Widget updates hop once more, to the queue of the widget feeds.
 */
#include "families/etcresponse/model/ETCResponseConnectionHandler.h"

#include "families/etcresponse/model/ETCResponseLog.h"
#include "foundation/MainQueue.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"

#include "families/etcresponse/model/WidgetETCResponseHandlers.h"

namespace kestrin {

namespace {
// The timecode actions take only MIDITimecode, so an SMPTE position is copied over field by field,
// frame rate and fractions included.
MIDITimecode positionOf(const ResponseSMPTETimecodeMessage& smpte) {
    MIDITimecode timecode;
    timecode.h = smpte.h;
    timecode.m = smpte.m;
    timecode.s = smpte.s;
    timecode.f = smpte.f;
    timecode.frameRate = smpte.frameRate;
    timecode.fractions = smpte.fractions;
    return timecode;
}

// The position as the widgets show it, whatever its kind.
std::optional<TimecodeMessage> shown(const std::optional<std::variant<MIDITimecode, ResponseSMPTETimecodeMessage>>& kept) {
    if (!kept) return std::nullopt;
    if (const auto* mtc = std::get_if<MIDITimecode>(&*kept)) return timecodeMessage(*mtc);
    // Returning through the base reference copies only the TimecodeMessage part of the SMPTE
    // message.
    return static_cast<const TimecodeMessage&>(std::get<ResponseSMPTETimecodeMessage>(*kept));
}
} // namespace

// One serial queue serves every handler of this class. Their state is therefore never touched by
// two blocks at once, but slow work for one connection also delays the others.
const std::shared_ptr<SerialQueue>& ETCResponseConnectionHandler::queue() {
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel);
    return shared;
}

// The services are looked up when a handler is made, and the inputs are copied into it. Inputs
// provided later do not reach a handler that already exists; without the service both functions
// stay empty and the forward methods skip them.
ConnectionKindDescriptor ETCResponseConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<ETCResponseConnection>(
        [](const std::shared_ptr<ETCResponseConnection>& connection, NetworkModel& model, const HandlerContext&) {
            auto inputs = model.service<ETCResponseActionsInputs>();
            return make(connection, &model, model.service<ConnectionWidgetFeeds>(),
                        inputs ? *inputs : ETCResponseActionsInputs{});
        });
    kind.queue = queue();
    return kind;
}

// Attaching and setting the delegate need a shared_ptr to the handler, which does not exist inside
// the constructor, so both happen here. The server gets a weak pointer because the handler owns
// the server; a strong one would keep both alive forever.
std::shared_ptr<ETCResponseConnectionHandler> ETCResponseConnectionHandler::make(
    const std::shared_ptr<ETCResponseConnection>& connection, NetworkModel* model,
    std::shared_ptr<ConnectionWidgetFeeds> feeds, ETCResponseActionsInputs inputs) {
    std::shared_ptr<ETCResponseConnectionHandler> handler(
        new ETCResponseConnectionHandler(connection, model, std::move(feeds), std::move(inputs)));
    handler->attach(handler);
    handler->server_->setDelegate(std::weak_ptr<ResponseServerDelegate>(handler));
    return handler;
}

// A null connection is tolerated: the server then starts with SMPTE and carriage return, and the
// filter lets everything through. The filter and the flag are written without the queue because no
// other thread can know the object yet.
ETCResponseConnectionHandler::ETCResponseConnectionHandler(const std::shared_ptr<ETCResponseConnection>& connection,
                                                           NetworkModel* model,
                                                           std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                           ETCResponseActionsInputs inputs)
    : CueFeedConnectionHandler(connection, model, queue()), feeds_(std::move(feeds)), inputs_(std::move(inputs)),
      server_(ResponseServer::make(connection ? connection->model() : ResponseGateway::smpte,
                                   connection ? connection->terminator() : ResponseTerminator::carriageReturn,
                                   queue())) {
    if (!connection) return;
    filter_ = connection->msc();
    timecodeActionsObserved_ = connection->timecodeActionsObserved();
}

ETCResponseConnectionHandler::~ETCResponseConnectionHandler() = default;

bool ETCResponseConnectionHandler::bindsEveryInterface(const CueFeedConnection& connection) const {
    // The cast is unchecked, so the argument must be an ETCResponseConnection.
    const auto& settings = static_cast<const ETCResponseConnection&>(connection);
    // A socket bound to one address receives no group traffic.
    return settings.isMulticast() || settings.interface().isEmpty();
}

std::optional<QString> ETCResponseConnectionHandler::multicastGroupOf(const CueFeedConnection& connection) const {
    const auto& settings = static_cast<const ETCResponseConnection&>(connection);
    return settings.isMulticast() ? std::optional<QString>(settings.hostname()) : std::nullopt;
}

void ETCResponseConnectionHandler::didStartListening() { server_->listeningStarted(); }

// Only an edit of this handler's own connection object is taken over; one of another object or
// type is ignored. The filter and the flag change through queued blocks, so datagrams queued
// before them are still judged by the old values.
void ETCResponseConnectionHandler::pushSettings(const Connection& edited) {
    const auto* settings = dynamic_cast<const ETCResponseConnection*>(&edited);
    if (!settings || settings != typedConnection().get()) return;
    CueFeedConnectionHandler::pushSettings(edited);
    server_->setFormat(settings->model());
    server_->setTerminator(settings->terminator());
    setShowControlFilter(settings->msc());
    setTimecodeActionsObserved(settings->timecodeActionsObserved());
}

// The weak pointer lets a handler go away while the block waits. An equal filter ends here without
// redrawing; a changed one judges the last received message anew.
void ETCResponseConnectionHandler::setShowControlFilter(const ETCResponseConnectionMSC& filter) {
    queue()->async([weak = weak_from_this(), filter] {
        const auto self = weak.lock();
        if (!self || self->filter_ == filter) return;
        self->filter_ = filter;
        self->refreshOnQueue();
    });
}

// Switching this on does not forward the position already kept; the actions get the next one that
// arrives.
void ETCResponseConnectionHandler::setTimecodeActionsObserved(bool observed) {
    queue()->async([weak = weak_from_this(), observed] {
        if (const auto self = weak.lock()) self->timecodeActionsObserved_ = observed;
    });
}

void ETCResponseConnectionHandler::refreshWidgets() {
    queue()->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->refreshOnQueue();
    });
}

// ---- on the class queue ----

void ETCResponseConnectionHandler::setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval) {
    refusals_.setInterval(interval);
}

void ETCResponseConnectionHandler::readDatagram(std::span<const std::uint8_t> datagram,
                                                const asio::ip::udp::endpoint& sender) {
    server_->read(datagram, sender);
}

// An empty packet means there is no timecode: it clears the shown position and leaves show control
// alone.
void ETCResponseConnectionHandler::receivePacket(const std::optional<ResponsePacket>& packet) {
    if (!packet) {
        receiveTimecode(std::nullopt);
        return;
    }
    if (const auto* message = std::get_if<MIDIShowControl>(&*packet)) {
        // The last message is remembered whether or not the filter passes it, so that a later
        // filter can still let it through. If the same message arrives twice, the widget step runs
        // once, but forwarding runs both times.
        if (!receivedShowControl_ || !(*receivedShowControl_ == *message)) {
            applyShowControl(*message, false);
            receivedShowControl_ = *message;
        }
        forwardShowControl(*message);
    } else if (const auto* mtc = std::get_if<MIDITimecode>(&*packet)) {
        receiveTimecode(KeptTimecode(*mtc));
    } else if (const auto* smpte = std::get_if<ResponseSMPTETimecodeMessage>(&*packet)) {
        receiveTimecode(KeptTimecode(*smpte));
    }
}

void ETCResponseConnectionHandler::receiveTimecode(const std::optional<KeptTimecode>& timecode) {
    // A position of one kind never equals one of the other; none always shows.
    const bool repeat = timecode && timecode_ && timecode->index() == timecode_->index() && *timecode == *timecode_;
    if (!repeat) {
        timecode_ = timecode;
        updateTimecodeWidgets(timecode_);
    }
    // This lies outside the repeat test, so the actions receive a standing position again each
    // time it arrives. The absence of timecode is not forwarded.
    if (!timecode || !timecodeActionsObserved_) return;
    if (const auto* mtc = std::get_if<MIDITimecode>(&*timecode)) {
        forwardTimecode(*mtc);
    } else {
        forwardTimecode(positionOf(std::get<ResponseSMPTETimecodeMessage>(*timecode)));
    }
}

// A message the filter refuses falls back to the one already shown, so the widgets are not
// blanked. Say A is shown and B was refused: if the filter is then changed to pass B, the refresh
// shows B; if it still refuses B, force hands A over again. With nothing shown yet, a refused
// message does nothing.
void ETCResponseConnectionHandler::applyShowControl(const MIDIShowControl& message, bool force) {
    std::optional<MIDIShowControl> candidate = filter_.passes(message) ? std::optional(message) : showControl_;
    if (!candidate) return;
    if (showControl_ && *showControl_ == *candidate && !force) return;
    showControl_ = candidate;
    updateShowControlWidgets(*candidate);
}

// Starts from the last received message, not the last shown one, because the filter may have
// changed in between. Only the widgets are served; the actions are not triggered again.
void ETCResponseConnectionHandler::refreshOnQueue() {
    if (receivedShowControl_) applyShowControl(*receivedShowControl_, true);
    updateTimecodeWidgets(timecode_);
}

void ETCResponseConnectionHandler::forwardShowControl(const MIDIShowControl& message) {
    // Repeats are the processor's to drop.
    if (!filter_.passes(message) || !networkModel() || !inputs_.showControl) return;
    inputs_.showControl(message);
}

// Calling an empty std::function throws std::bad_function_call, so the input is tested first.
void ETCResponseConnectionHandler::forwardTimecode(const MIDITimecode& timecode) {
    if (networkModel() && inputs_.timecode) inputs_.timecode(timecode);
}

// Every refused datagram is counted before anything is held back from the log. For the errors A,
// A, B, A the second A stops at the comparison and the other three reach the repeat filter. A
// readable datagram in between does not reset the remembered text.
void ETCResponseConnectionHandler::handleError(ResponseParserError error, const asio::ip::udp::endpoint& sender) {
    countRefused();
    const std::string text = message(error);
    // A run of one error is told once; the next different one is told again.
    if (errorMessage_ == text) return;
    errorMessage_ = text;
    // By host: a sender that changes its port is still one source. Errors
    // that alternate are still bounded per interval.
    const std::string source = sender.address().to_string();
    const auto verdict = refusals_.note(text, source);
    if (verdict.logInFull) Log::etcResponseParseFailed(text);
    if (verdict.repeats > 0) Log::etcResponseParseFailedRepeated(verdict.repeats, text, verdict.source);
}

// The posted function holds the feeds and the connection id by value and does not touch the
// handler, which may be gone when it runs on the feeds' queue. If three messages arrive before
// that turn runs, the widgets get only the third.
void ETCResponseConnectionHandler::updateShowControlWidgets(const MIDIShowControl& message) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    showControlTurn_.post(widgetTurns(), *feeds->queue(), message,
                          [feeds, id = connectionId()](const MIDIShowControl& latest) {
                              forEachFeed<WidgetETCResponseShowControlHandler>(
                                  *feeds, id, [&](const auto& handler) { handler->update(latest); });
                          });
}

// The position is converted before posting, while still on the class queue. An empty one is posted
// too, so the widgets learn that the timecode has ended.
void ETCResponseConnectionHandler::updateTimecodeWidgets(const std::optional<KeptTimecode>& kept) const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel()) return;
    const auto timecode = shown(kept);
    timecodeTurn_.post(widgetTurns(), *feeds->queue(), timecode,
                       [feeds, id = connectionId()](const std::optional<TimecodeMessage>& latest) {
                           forEachFeed<WidgetETCResponseTimecodeHandler>(
                               *feeds, id, [&](const auto& handler) { handler->update(latest); });
                       });
}

// Blocks until the work queued earlier has run, so a filter the same caller has just set is
// already reflected in the result.
std::optional<MIDIShowControl> ETCResponseConnectionHandler::showControl() const {
    std::optional<MIDIShowControl> result;
    queue()->sync([&] { result = showControl_; });
    return result;
}

// The conversion runs inside the block because the kept position may only be read on the class
// queue.
std::optional<TimecodeMessage> ETCResponseConnectionHandler::timecode() const {
    std::optional<TimecodeMessage> result;
    queue()->sync([&] { result = shown(timecode_); });
    return result;
}

} // namespace kestrin
