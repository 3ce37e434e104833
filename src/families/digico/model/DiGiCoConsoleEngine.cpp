#include "families/digico/model/DiGiCoConsoleEngine.h"

#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/model/DiGiCoLog.h"
#include "foundation/LocalizedStringResource.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

namespace kestrin {

namespace {

std::chrono::nanoseconds bootTime() {
    // Keeps running while the computer sleeps, as the console does.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

std::uint16_t clampedPort(std::int64_t port) {
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(port, 0, 65535));
}

QString unreachableText() { return localized("CONNECTION_DIGICO_STATUS_UNREACHABLE_ERROR"); }
QString noInventoryText() { return localized("CONNECTION_DIGICO_STATUS_NO_INVENTORY_ERROR"); }

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

DiGiCoEngineConfiguration DiGiCoEngineConfiguration::from(const DiGiCoConnection& connection) {
    DiGiCoEngineConfiguration c;
    if (!connection.interface().isEmpty()) c.interface = connection.interface().toStdString();
    c.hostname = connection.hostname().toStdString();
    c.sendPort = clampedPort(connection.sendPort());
    c.receivePort = clampedPort(connection.receivePort());
    return c;
}

std::shared_ptr<SerialQueue> DiGiCoConsoleEngine::makeQueue() {
    // One thread: the one that wakes from the socket or the timer runs the
    // work itself, with no other thread woken to take over the wait.
    return SerialQueue::make(queueLabel, SerialQueue::Kind::ownThread);
}

std::shared_ptr<DiGiCoConsoleEngine> DiGiCoConsoleEngine::make(QUuid connectionId, DiGiCoEngineTimings timings,
                                                               std::shared_ptr<DiGiCoUpdateSink> sink,
                                                               StateReceiver states, Clock clock,
                                                               std::shared_ptr<SerialQueue> queue) {
    return std::make_shared<DiGiCoConsoleEngine>(connectionId, timings, std::move(sink), std::move(states),
                                                 std::move(clock), std::move(queue));
}

DiGiCoConsoleEngine::DiGiCoConsoleEngine(QUuid connectionId, DiGiCoEngineTimings timings,
                                         std::shared_ptr<DiGiCoUpdateSink> sink, StateReceiver states, Clock clock,
                                         std::shared_ptr<SerialQueue> queue)
    : connectionId_(connectionId), timings_(timings), sink_(std::move(sink)), states_(std::move(states)),
      clock_(clock ? std::move(clock) : Clock(bootTime)), queue_(queue ? std::move(queue) : makeQueue()),
      updateTimer_(queue_->completionExecutor()) {}

DiGiCoConsoleEngine::~DiGiCoConsoleEngine() {
    updateTimer_.cancel();
    for (const auto& task : {queryTask_, syncCheckTask_, recallTimeoutTask_})
        if (task) task->cancel();
    if (heartbeatTask_) heartbeatTask_->cancel();
    if (peer_) peer_->stop();
}

void DiGiCoConsoleEngine::start(const DiGiCoEngineConfiguration& configuration) {
    queue_->async([weak = weak_from_this(), configuration] {
        if (const auto self = weak.lock()) self->startNow(configuration);
    });
}

void DiGiCoConsoleEngine::startPeer() {
    queue_->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->startPeerNow();
    });
}

void DiGiCoConsoleEngine::stop() {
    queue_->async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->resetState();
        if (self->peer_) self->peer_->stop();
    });
}

void DiGiCoConsoleEngine::inspect(const std::function<void(const DiGiCoConsoleEngine&)>& look) const {
    queue_->sync([&] { look(*this); });
}

// ---- life cycle ----

void DiGiCoConsoleEngine::startNow(const DiGiCoEngineConfiguration& c) {
    if (peer_) {
        const bool targetChanged = peer_->remoteHost() != c.hostname || peer_->remotePort() != c.sendPort;
        if (targetChanged) clearConsole();
        if (peer_->interface() == c.interface && peer_->localPort() == c.receivePort) {
            peer_->setRemoteHost(c.hostname);
            peer_->setRemotePort(c.sendPort);
            if (targetChanged) {
                lastReceived_ = now();
                isConsoleReplying_ = false;
                if (peer_->isRunning()) {
                    publishState(ConnectionStatus::listening());
                    resetSyncState();
                }
            }
            startPeerNow();
            return;
        }
    }
    resetState();
    if (peer_) peer_->stop();
    peer_ = DiGiCoOSCPeer::make(c.interface, c.hostname, c.receivePort, c.sendPort,
                                std::weak_ptr<DiGiCoOSCPeerDelegate>(weak_from_this()), queue_);
    startPeerNow();
}

void DiGiCoConsoleEngine::startPeerNow() {
    if (!peer_ || peer_->isRunning()) return;
    try {
        peer_->start();
    } catch (const std::exception& error) {
        publishState(ConnectionStatus::disconnected(QString::fromStdString(error.what())));
        return;
    }
    lastReceived_ = now();
    isConsoleReplying_ = false;
    publishState(ConnectionStatus::listening());
    startHeartbeat();
    resetSyncState();
    queueKnownChannelQueries();
}

void DiGiCoConsoleEngine::resetState() {
    isRecalling_ = false;
    scheduleUpdate();
    if (heartbeatTask_) heartbeatTask_->cancel();
    heartbeatTask_.reset();
    for (auto* task : {&queryTask_, &syncCheckTask_, &recallTimeoutTask_}) {
        if (*task) (*task)->cancel();
        task->reset();
    }
    pendingQueries_.clear();
    pendingSet_.clear();
    lastReceived_.reset();
    lastSent_.reset();
    isConsoleReplying_ = false;
}

void DiGiCoConsoleEngine::clearConsole() {
    for (const auto& [key, channel] : console_.channels) markChanged(key);
    for (const auto& key : {DiGiCoStateKey::console(), DiGiCoStateKey::session(), DiGiCoStateKey::snapshot(),
                            DiGiCoStateKey::inventory()})
        markChanged(key);
    console_ = DiGiCoConsole{};
    isInventoryMissing_ = false;
}

void DiGiCoConsoleEngine::startHeartbeat() {
    if (heartbeatTask_) heartbeatTask_->cancel();
    const auto period = std::min(timings_.heartbeatTimeout, timings_.heartbeatInterval) / 10;
    const auto weak = weak_from_this();
    heartbeatTask_ = queue_->scheduleRepeating(std::max<std::chrono::nanoseconds>(period, std::chrono::milliseconds(1)), [weak] {
        if (const auto self = weak.lock()) self->heartbeatTick();
    });
    heartbeatTick();
}

void DiGiCoConsoleEngine::heartbeatTick() {
    const auto at = now();
    if (!lastSent_ || at - *lastSent_ >= timings_.heartbeatInterval) {
        sendHeartbeatProbe();
        lastSent_ = at;
    }
    if (peer_ && peer_->isRunning() && lastReceived_ && at - *lastReceived_ >= timings_.heartbeatTimeout) {
        isConsoleReplying_ = false;
        publishState(ConnectionStatus::connectedErrors(unreachableText()));
    }
}

void DiGiCoConsoleEngine::sendHeartbeatProbe() {
    if (!peer_ || !peer_->isRunning()) return;
    send(Query{"/Console/Name/?", std::nullopt});
}

void DiGiCoConsoleEngine::publishState(const ConnectionStatus& status) {
    DiGiCoEngineState state{peer_ && peer_->isRunning(), isConsoleReplying_, status};
    if (publishedState_ && *publishedState_ == state) return;
    publishedState_ = state;
    if (states_) states_(state);
}

void DiGiCoConsoleEngine::peerDidReceive(DiGiCoOSCPeer& peer, std::span<const std::uint8_t> datagram,
                                         const asio::ip::udp::endpoint& sender) {
    if (&peer != peer_.get()) return;
    receive(datagram, sender.address());
}

void DiGiCoConsoleEngine::peerDidClose(DiGiCoOSCPeer& peer, const std::optional<std::error_code>& error) {
    if (&peer != peer_.get()) return;
    resetState();
    publishState(error ? ConnectionStatus::disconnected(QString::fromStdString(error->message()))
                       : ConnectionStatus::disconnected());
}

// ---- replies and updates ----

void DiGiCoConsoleEngine::receive(std::span<const std::uint8_t> datagram, const asio::ip::address& sender) {
    currentSender_ = sender;
    auto& reading = reading_;
    DiGiCoMessages::read(datagram, reading);
    if (reading.malformed) refuse("not a well-formed OSC packet");
    // Such a reply is still taken, with the text cut: say so, not that it was refused.
    if (reading.textsCut > 0) noteTextCut();
    if (reading.messages.empty()) return;
    lastReceived_ = now();
    isConsoleReplying_ = true;
    forgetChannelHints();
    for (const auto& message : reading.messages) apply(message);
    forgetChannelHints();
    // Texts are let go of here, the list's room is kept.
    reading.messages.clear();
    publishState(isInventoryMissing_ ? ConnectionStatus::connectedErrors(noInventoryText())
                                     : ConnectionStatus::connected());
}

void DiGiCoConsoleEngine::forgetChannelHints() {
    consoleHint_ = console_.channels.end();
    reportedHint_ = reported_.channels.end();
}

void DiGiCoConsoleEngine::apply(const DiGiCoMessage& message) {
    const bool isChannel = std::holds_alternative<digico::ChannelName>(message) ||
                           std::holds_alternative<digico::Fader>(message) ||
                           std::holds_alternative<digico::Mute>(message) || std::holds_alternative<digico::Solo>(message);
    // Anything else may take channels out of the mirrors.
    if (!isChannel) forgetChannelHints();
    std::visit(Overloaded{
                   [this](const digico::ConsoleName& m) { applyConsoleName(m.name); },
                   [this](const digico::SessionFilename& m) { applySessionFilename(m.name); },
                   [this](const digico::ChannelCount& m) { applyChannelCount(m.busType, m.count); },
                   [this](const digico::CurrentSnapshot& m) { applyCurrentSnapshot(m.index); },
                   [this](const digico::SnapshotName& m) { applySnapshotName(m.index, m.number, m.name); },
                   [this](const digico::ChannelName& m) { applyChannel(m.busType, m.number, &DiGiCoChannel::name, m.name); },
                   [this](const digico::Fader& m) {
                       applyChannel(m.busType, m.number, &DiGiCoChannel::decibels, m.decibels);
                   },
                   [this](const digico::Mute& m) {
                       applyChannel(m.busType, m.number, &DiGiCoChannel::isMuted, m.isEnabled);
                   },
                   [this](const digico::Solo& m) {
                       applyChannel(m.busType, m.number, &DiGiCoChannel::isSoloed, m.isEnabled);
                   },
                   [this](const digico::RecallBegan& m) {
                       beginRecall(m.index);
                       isRecalling_ = true;
                       if (recallTimeoutTask_) recallTimeoutTask_->cancel();
                       recallTimeoutTask_ = queue_->asyncAfter(timings_.recallTimeout, [weak = weak_from_this()] {
                           if (const auto self = weak.lock()) self->endRecall();
                       });
                   },
                   [this](const digico::RecallEnded&) { endRecall(); },
               },
               message);
}

void DiGiCoConsoleEngine::applyConsoleName(const std::string& name) {
    reported_.name = name;
    if (console_.name == name) return;
    console_.name = name;
    markChanged(DiGiCoStateKey::console());
}

void DiGiCoConsoleEngine::applySessionFilename(const std::string& name) {
    const auto before = console_.sessionFilename;
    reported_.sessionFilename = name;
    if (console_.sessionFilename != name) {
        console_.sessionFilename = name;
        markChanged(DiGiCoStateKey::session());
    }
    if (!before || *before == name) return;
    Log::digicoSessionChanged(name);
    markChanged(DiGiCoStateKey::inventory());
    for (const auto& [key, channel] : console_.channels) markChanged(key);
    console_.snapshot.reset();
    console_.previousSnapshot.reset();
    markChanged(DiGiCoStateKey::snapshot());
    console_.channelCounts.clear();
    console_.channels.clear();
    resetSyncState();
    reported_.sessionFilename = name;
}

void DiGiCoConsoleEngine::applyChannelCount(DiGiCoBusType busType, std::int64_t count) {
    reported_.channelCounts[busType] = count;
    for (std::int64_t n = 1; n <= count; ++n)
        reported_.channels.try_emplace(DiGiCoStateKey::channel(busType, n), DiGiCoChannel{busType, n, {}, {}, {}, {}});
    // A count that went down leaves no channel beyond it in what was reported.
    for (auto it = reported_.channels.lower_bound(DiGiCoStateKey::channel(busType, count + 1));
         it != reported_.channels.end() && it->first.busType() == busType;)
        it = reported_.channels.erase(it);
    const auto known = console_.channelCounts.find(busType);
    if (known != console_.channelCounts.end() && known->second == count) return;
    console_.channelCounts[busType] = count;
    for (const auto& channel : console_.channelsOf(busType)) {
        if (channel.number <= count) continue;
        const auto key = DiGiCoStateKey::channel(busType, channel.number);
        console_.channels.erase(key);
        reported_.channels.erase(key);
        markChanged(key);
    }
    if (console_.channelCounts.size() == allDiGiCoBusTypes().size()) isInventoryMissing_ = false;
    markChanged(DiGiCoStateKey::inventory());
    if (count < 1) return;
    std::vector<std::int64_t> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (std::int64_t n = 1; n <= count; ++n) {
        const auto key = DiGiCoStateKey::channel(busType, n);
        if (console_.channels.try_emplace(key, DiGiCoChannel{busType, n, {}, {}, {}, {}}).second) markChanged(key);
        numbers.push_back(n);
    }
    queueChannelQueries(busType, numbers);
}

void DiGiCoConsoleEngine::applyCurrentSnapshot(std::int64_t index) {
    const bool firstReport = !reported_.snapshot.has_value();
    if (!reported_.snapshot || reported_.snapshot->index != index)
        reported_.snapshot = DiGiCoSnapshot{index, std::nullopt, std::nullopt, std::chrono::system_clock::now()};
    if (outstandingSnapshotIndex_ == index) outstandingSnapshotIndex_.reset();
    if (console_.snapshot && console_.snapshot->index == index) return;
    console_.previousSnapshot = console_.snapshot;
    console_.snapshot = DiGiCoSnapshot{index, std::nullopt, std::nullopt,
                                       firstReport ? std::nullopt
                                                   : std::optional(std::chrono::system_clock::now())};
    markChanged(DiGiCoStateKey::snapshot());
    consoleStateAttempts_ = 0;
    appendQuery(Query{"/Snapshots/name/?", static_cast<std::int32_t>(index)});
    startQueryPump();
    startSyncCheck();
}

void DiGiCoConsoleEngine::applySnapshotName(std::int64_t index, std::int64_t number, const std::string& name) {
    if (reported_.snapshot && reported_.snapshot->index == index) {
        reported_.snapshot->number = number;
        reported_.snapshot->name = name;
    }
    if (!console_.snapshot || console_.snapshot->index != index) return;
    if (console_.snapshot->number == number && console_.snapshot->name == name) return;
    console_.snapshot->number = number;
    console_.snapshot->name = name;
    markChanged(DiGiCoStateKey::snapshot());
}

template <class T>
void DiGiCoConsoleEngine::applyChannel(DiGiCoBusType busType, std::int64_t number, std::optional<T> DiGiCoChannel::*field,
                                       const T& value) {
    const auto count = console_.channelCounts.find(busType);
    if (count == console_.channelCounts.end() || number < 1 || number > count->second) {
        refuse("a channel outside the console's inventory");
        return;
    }
    const auto key = DiGiCoStateKey::channel(busType, number);
    const DiGiCoChannel fresh{busType, number, {}, {}, {}, {}};
    // Tried first just after the channel before: found without a search.
    const auto reported = reported_.channels.try_emplace(reportedHint_, key, fresh);
    reportedHint_ = std::next(reported);
    reported->second.*field = value;
    const auto size = console_.channels.size();
    const auto entry = console_.channels.try_emplace(consoleHint_, key, fresh);
    consoleHint_ = std::next(entry);
    const bool inserted = console_.channels.size() != size;
    auto& held = entry->second.*field;
    const bool same = held == value;
    held = value;
    if (!inserted && same) return;
    markChanged(key);
}

void DiGiCoConsoleEngine::beginRecall(std::optional<std::int64_t> index) {
    if (!index) return;
    if (console_.snapshot && console_.snapshot->index == *index) {
        if (outstandingSnapshotIndex_) {
            outstandingSnapshotIndex_ = index;
            consoleStateAttempts_ = 0;
            startSyncCheck();
        }
        console_.previousSnapshot = console_.snapshot;
        console_.snapshot->changedAt = std::chrono::system_clock::now();
        markChanged(DiGiCoStateKey::snapshot());
        return;
    }
    outstandingSnapshotIndex_ = index;
    consoleStateAttempts_ = 0;
    startSyncCheck();
}

void DiGiCoConsoleEngine::endRecall() {
    if (!isRecalling_) return;
    isRecalling_ = false;
    if (recallTimeoutTask_) recallTimeoutTask_->cancel();
    recallTimeoutTask_.reset();
    scheduleUpdate();
}

void DiGiCoConsoleEngine::markChanged(const DiGiCoStateKey& key) {
    // Keys mostly come in order: placed at the end without a search.
    changedKeys_.emplace_hint(changedKeys_.end(), key);
    scheduleUpdate();
}

void DiGiCoConsoleEngine::scheduleUpdate() {
    if (isRecalling_ || changedKeys_.empty() || isUpdateArmed_) return;
    isUpdateArmed_ = true;
    updateTimer_.expires_after(timings_.updateInterval);
    updateTimer_.async_wait(queue_->bind([weak = weak_from_this()](const std::error_code& error) {
        if (error) return;
        if (const auto self = weak.lock()) self->flushUpdate();
    }));
}

void DiGiCoConsoleEngine::flushUpdate() {
    isUpdateArmed_ = false;
    if (isRecalling_ || changedKeys_.empty()) return;
    ++updateSequence_;
    const auto count = changedKeys_.size();
    // Every change of the mirror since the last copy is named by a key.
    auto copy = updateCopies_->copy(console_, changedKeys_);
    DiGiCoUpdate update{connectionId_, updateSequence_, std::move(changedKeys_), std::move(copy)};
    changedKeys_.clear();
    // The next window mostly names as many keys again.
    changedKeys_.reserve(count);
    if (sink_) sink_->apply(std::move(update), {});
}

void DiGiCoConsoleEngine::refuse(std::string_view reason) {
    ++refused_;
    const std::string source = currentSender_ ? currentSender_->to_string() : std::string("unknown sender");
    const auto verdict = refusals_.note(reason, source);
    if (verdict.logInFull) Log::digicoReplyRefused(reason, source);
    if (verdict.repeats > 0) Log::digicoReplyRefusedRepeated(verdict.repeats, reason, verdict.source);
}

void DiGiCoConsoleEngine::noteTextCut() {
    const std::string source = currentSender_ ? currentSender_->to_string() : std::string("unknown sender");
    const auto verdict = refusals_.note("text cut", source);
    if (verdict.logInFull) Log::digicoReplyTextCut(DiGiCoMessages::maximumTextBytes, source);
    if (verdict.repeats > 0)
        Log::digicoReplyTextCutRepeated(verdict.repeats, DiGiCoMessages::maximumTextBytes, verdict.source);
}

// ---- queries and the synchronisation check ----

void DiGiCoConsoleEngine::appendQuery(Query query) {
    // Each query once: a flood of count changes cannot grow the queue.
    if (pendingQueries_.size() >= maximumPendingQueries || pendingSet_.count(query)) return;
    pendingSet_.insert(query);
    pendingQueries_.push_back(std::move(query));
}

void DiGiCoConsoleEngine::queueBootstrapQueries() {
    for (const char* address : {"/Console/Name/?", "/Snapshots/Current_Snapshot/?", "/Console/Session/filename/?",
                                "/Console/Channels/?"})
        appendQuery(Query{address, std::nullopt});
    startQueryPump();
    startSyncCheck();
}

void DiGiCoConsoleEngine::queueKnownChannelQueries() {
    bool any = false;
    for (const auto& [bus, count] : console_.channelCounts) {
        for (std::int64_t n = 1; n <= count; ++n) {
            const std::string base = fmt::format("/{}/{}/", rawValue(bus), n);
            appendQuery(Query{base + std::string(DiGiCoMessages::namePath(bus)) + "/?", std::nullopt});
            appendQuery(Query{base + "fader/?", std::nullopt});
            appendQuery(Query{base + "mute/?", std::nullopt});
            appendQuery(Query{base + "solo/?", std::nullopt});
            any = true;
        }
    }
    if (!any) return;
    startQueryPump();
    startSyncCheck();
}

void DiGiCoConsoleEngine::queueChannelQueries(DiGiCoBusType busType, const std::vector<std::int64_t>& numbers) {
    if (numbers.empty()) return;
    for (const auto n : numbers) {
        const std::string base = fmt::format("/{}/{}/", rawValue(busType), n);
        appendQuery(Query{base + std::string(DiGiCoMessages::namePath(busType)) + "/?", std::nullopt});
        appendQuery(Query{base + "fader/?", std::nullopt});
        appendQuery(Query{base + "mute/?", std::nullopt});
        appendQuery(Query{base + "solo/?", std::nullopt});
    }
    startQueryPump();
    startSyncCheck();
}

void DiGiCoConsoleEngine::queueConsoleStateQueries() {
    if (consoleStateAttempts_ >= timings_.maximumSyncAttempts) return;
    std::vector<Query> queries;
    if (!reported_.sessionFilename) queries.push_back({"/Console/Session/filename/?", std::nullopt});
    if (!reported_.snapshot || outstandingSnapshotIndex_) queries.push_back({"/Snapshots/Current_Snapshot/?", std::nullopt});
    if (reported_.snapshot && (!reported_.snapshot->number || !reported_.snapshot->name))
        queries.push_back({"/Snapshots/name/?", static_cast<std::int32_t>(reported_.snapshot->index)});
    if (queries.empty()) return;
    ++consoleStateAttempts_;
    for (auto& q : queries) appendQuery(std::move(q));
    startQueryPump();
    startSyncCheck();
}

void DiGiCoConsoleEngine::resetSyncState() {
    for (auto* task : {&queryTask_, &syncCheckTask_}) {
        if (*task) (*task)->cancel();
        task->reset();
    }
    pendingQueries_.clear();
    pendingSet_.clear();
    syncAttempts_.clear();
    reported_ = DiGiCoConsole{};
    outstandingSnapshotIndex_.reset();
    bootstrapAttempts_ = 0;
    consoleStateAttempts_ = 0;
    isInventoryMissing_ = false;
    queueBootstrapQueries();
}

void DiGiCoConsoleEngine::startQueryPump() {
    if (queryTask_) return;
    // Marks the pump running while the first batch goes out at once.
    queryTask_ = std::make_shared<WorkItem>();
    pumpStep();
}

void DiGiCoConsoleEngine::pumpStep() {
    if (!sendQueryBatch()) return;
    queryTask_ = queue_->asyncAfter(timings_.queryInterval, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->pumpStep();
    });
}

bool DiGiCoConsoleEngine::sendQueryBatch() {
    if (pendingQueries_.empty()) {
        queryTask_.reset();
        return false;
    }
    const auto count = std::min<std::size_t>(pendingQueries_.size(), static_cast<std::size_t>(std::max<std::int64_t>(1, timings_.queryBatchSize)));
    for (std::size_t i = 0; i < count; ++i) {
        Query query = std::move(pendingQueries_.front());
        pendingQueries_.pop_front();
        pendingSet_.erase(query);
        if (peer_ && peer_->isRunning()) send(query);
    }
    if (!pendingQueries_.empty()) return true;
    queryTask_.reset();
    return false;
}

void DiGiCoConsoleEngine::send(const Query& query) {
    OSCMessage message{query.address, {}};
    if (query.argument) message.arguments.push_back(OSCArguments::int32(*query.argument));
    try {
        peer_->send(message);
    } catch (const std::exception& error) {
        Log::digicoSendFailed(error.what());
    }
}

void DiGiCoConsoleEngine::startSyncCheck() {
    if (syncCheckTask_) syncCheckTask_->cancel();
    syncCheckTask_ = queue_->asyncAfter(timings_.syncCheckInterval, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->checkSync();
    });
}

void DiGiCoConsoleEngine::checkSync() {
    syncCheckTask_.reset();
    if (!pendingQueries_.empty()) {
        startSyncCheck();
        return;
    }
    if (reported_.channelCounts.size() < allDiGiCoBusTypes().size()) {
        reportMissingInventory();
        return;
    }
    queueConsoleStateQueries();
    std::vector<DiGiCoChannel> retained;
    for (const auto& channel : reported_.unreportedChannels()) {
        const auto key = DiGiCoStateKey::channel(channel.busType, channel.number);
        const auto found = syncAttempts_.find(key);
        if ((found == syncAttempts_.end() ? 0 : found->second) < timings_.maximumSyncAttempts) retained.push_back(channel);
    }
    if (retained.empty()) return;
    for (const auto& channel : retained) ++syncAttempts_[DiGiCoStateKey::channel(channel.busType, channel.number)];
    Log::digicoRequerying(static_cast<std::int64_t>(retained.size()));
    for (const auto bus : allDiGiCoBusTypes()) {
        std::vector<std::int64_t> numbers;
        for (const auto& channel : retained)
            if (channel.busType == bus) numbers.push_back(channel.number);
        std::sort(numbers.begin(), numbers.end());
        queueChannelQueries(bus, numbers);
    }
}

void DiGiCoConsoleEngine::reportMissingInventory() {
    if (bootstrapAttempts_ < timings_.maximumSyncAttempts) {
        ++bootstrapAttempts_;
    } else if (!isInventoryMissing_ && console_.channelCounts.size() < allDiGiCoBusTypes().size()) {
        isInventoryMissing_ = true;
        Log::digicoNoInventory();
        if (publishedState_ && publishedState_->status.statusCase() == ConnectionStatus::Case::connected)
            publishState(ConnectionStatus::connectedErrors(noInventoryText()));
    }
    queueBootstrapQueries();
}

} // namespace kestrin
