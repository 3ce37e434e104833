/*
 * Turns the recording state and snapshot flashes into levels of one sACN universe, and mirrors the
 * source's state into the connection's status. start() opens the source; transmissionStarted()
 * then begins a heartbeat that re-arms itself on heartbeatQueue_ and writes slot 1 at each tick.
 * Notices from the source arrive on its notification queue and pass through onMain(), so they
 * change the status on the main thread. Work queued for later holds weak pointers, so a pending
 * tick or notice does not keep the service alive.
 */
#include "models/network/services/SACNOutputService.h"

#include "foundation/MainQueue.h"
#include "models/network/NetworkLog.h"
#include "models/network/NetworkModel.h"

#include <algorithm>

namespace kestrin {

namespace {

// An empty set tells the source to use every multicast-capable interface.
std::set<std::string> interfaceSet(const SACNOutputConnection& connection) {
    if (connection.interface().isEmpty()) return {};
    return {connection.interface().toStdString()};
}

// A stored priority outside a byte is brought to the nearest end; the settings
// screen never writes one.
std::uint8_t priorityOf(const SACNOutputConnection& connection) {
    return std::uint8_t(std::clamp<std::int64_t>(connection.priority(), 0, 255));
}

// A function-local static: all services of the process share this one queue for their source's
// notices.
const std::shared_ptr<SerialQueue>& notificationQueue() {
    static const auto queue = SerialQueue::named(SACNOutputService::notificationQueueLabel);
    return queue;
}

} // namespace

std::shared_ptr<SACNOutputService> SACNOutputService::make(SACNOutputConnection& connection, NetworkModel& model,
                                                           const QUuid& componentIdentifier,
                                                           const std::string& sourceName) {
    std::shared_ptr<SACNOutputService> service(
        new SACNOutputService(connection, model, componentIdentifier, sourceName));
    // Needs the finished shared_ptr, so it cannot move into the constructor. The delegate is weak
    // because the service owns the source; a strong one would keep both alive for good.
    service->source_->setDelegate(std::weak_ptr<SACNSourceDelegate>(service));
    return service;
}

SACNOutputService::SACNOutputService(SACNOutputConnection& connection, NetworkModel& model,
                                     const QUuid& componentIdentifier, const std::string& sourceName)
    : heartbeatQueue_(SerialQueue::make(heartbeatQueueLabel)) {
    connection_ = &connection;
    // Set before anything is opened: a new service shows its output as initialized or disabled,
    // whatever status was there before.
    connection.setStatus(connection.enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    SACNSource::Config config;
    config.name = sourceName;
    config.cid = componentIdentifier;
    config.interfaces = interfaceSet(connection);
    config.priority = priorityOf(connection);
    config.notificationQueue = notificationQueue();
    source_ = SACNSource::make(std::move(config));
    // Registered while the source is stopped, so nothing is sent until start().
    universe_ = makeUniverse(connection);
    (void)source_->addUniverse(universe_);
    networkModel_ = &model;
}

SACNOutputService::~SACNOutputService() {
    heartbeatQueue_->sync([this] {
        if (heartbeatTask_) heartbeatTask_->cancel();
    });
}

// Builds the universe with slot 1 at level 1, its resting level, and slot 2 at 0. With per-slot
// priority on, both slots get the output's priority and the others 0. The clamp only makes the
// number fit an int; SACNSourceUniverse::make() then narrows it to the valid range, so a stored
// 70000 becomes 65535 and then 63999.
SACNSourceUniverse SACNOutputService::makeUniverse(const SACNOutputConnection& connection) {
    const std::uint8_t priority = priorityOf(connection);
    std::optional<std::vector<std::uint8_t>> priorities;
    if (connection.perSlotPriority()) priorities = std::vector<std::uint8_t>{priority, priority};
    const int number = int(std::clamp<std::int64_t>(connection.universeNumber(), 0, 65535));
    return SACNSourceUniverse::make(number, priority, {1}, std::move(priorities));
}

// Start and the running member

void SACNOutputService::start() {
    auto* connection = connection_.data();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->setStatus(ConnectionStatus::disabled());
        return;
    }
    // An enabled output whose source already runs gets an error here too, but sourceDidFail()
    // ignores it while the source is started, so the status stays.
    if (const auto error = source_->start()) {
        sourceDidFail(*error);
        return;
    }
    transmissionStarted();
}

// Reached from start() and, for a source found running without the listening status, from
// sourceDidStart(). The heartbeat begins on its own queue because its task and fade state are used
// there.
void SACNOutputService::transmissionStarted() {
    if (auto* connection = connection_.data()) connection->setStatus(ConnectionStatus::listening());
    Log::sACNInfo("Started transmitting status messages");
    reportRunning(true);
    std::weak_ptr<SACNOutputService> weak = weak_from_this();
    heartbeatQueue_->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        // One chain of ticks: a start notice after a start must not add a second.
        if (self->heartbeatTask_) self->heartbeatTask_->cancel();
        self->heartbeat();
    });
}

// Silent once the network model is gone or when no report has been set.
void SACNOutputService::reportRunning(bool running) {
    if (networkModel_ && runningReport_) runningReport_(running);
}

void SACNOutputService::clearRunningService() { reportRunning(false); }

// Heartbeat

void SACNOutputService::heartbeat() {
    // Triangle fade in steps of 11. From 2 it takes 23 ticks to reach 255 (244 + 11), one more to
    // turn, 23 back to 2 (13 - 11) and one to turn again: 48 ticks, about 1.1 s. The limits 245
    // and 12 keep the byte from wrapping. The first rise starts at 0 and goes from 242 to 253 to
    // 255.
    if (isRecording_) {
        if (recordingSlotFadePositive_) {
            if (recordingSlotValue_ < 245) {
                recordingSlotValue_ = std::uint8_t(recordingSlotValue_ + 11);
            } else {
                recordingSlotValue_ = 255;
                recordingSlotFadePositive_ = false;
            }
        } else {
            if (recordingSlotValue_ > 12) {
                recordingSlotValue_ = std::uint8_t(recordingSlotValue_ - 11);
            } else {
                recordingSlotValue_ = 2;
                recordingSlotFadePositive_ = true;
            }
        }
    }
    // Outside a recording slot 1 rests at 1. The fade value is kept, so the next recording
    // continues from where the last one stopped.
    const std::uint8_t level = isRecording_ ? recordingSlotValue_ : 1;
    (void)source_->updateLevel(0, universe_.number, level, universe_.priority);
    std::weak_ptr<SACNOutputService> weak = weak_from_this();
    // Armed only after this tick's work is done, so ticks of one chain cannot overlap.
    heartbeatTask_ = heartbeatQueue_->asyncAfter(heartbeatInterval, [weak] {
        if (auto self = weak.lock()) self->heartbeat();
    });
}

bool SACNOutputService::cancelHeartbeat() {
    // Has to be read before the cancel below, which would make a pending task look cancelled.
    const bool pending = heartbeatTask_ && !heartbeatTask_->isCancelled();
    if (heartbeatTask_) heartbeatTask_->cancel();
    return !pending;
}

// Waits for the queue, so the flag is already in place for the next tick when this returns.
void SACNOutputService::setRecording(bool recording) {
    heartbeatQueue_->sync([this, recording] { isRecording_ = recording; });
}

// Slot indexes count from 0, so 1 is slot 2. The universe is copied on the heartbeat queue because
// applySettings() replaces it there.
void SACNOutputService::flashSnapshotSlot() {
    SACNSourceUniverse universe;
    heartbeatQueue_->sync([this, &universe] { universe = universe_; });
    (void)source_->updateLevel(1, universe.number, 255, universe.priority);
    std::weak_ptr<SACNSource> source = source_;
    const auto number = universe.number;
    const auto priority = universe.priority;
    // Captures the number and priority of the flash, not the service. If the universe changes
    // within the 400 ms, the late update finds no such universe and has no effect; the new
    // universe starts with slot 2 at 0 anyway.
    heartbeatQueue_->asyncAfter(flashDuration, [source, number, priority] {
        if (auto strong = source.lock()) (void)strong->updateLevel(1, number, 0, priority);
    });
}

// Settings

void SACNOutputService::setInterface(const SACNOutputConnection& connection) {
    // On a socket error the source keeps its previous interfaces, so the output goes on as before
    // and the failure is only logged.
    if (const auto error = source_->setInterfaces(interfaceSet(connection));
        error && error->kind == SACNSourceError::Kind::socket)
        Log::sacnInterfaceChangeFailed(error->description);
}

void SACNOutputService::applySettings(const SACNOutputConnection& connection) {
    // Read here, on the main thread, where the settings live.
    const SACNSourceUniverse wanted = makeUniverse(connection);
    std::weak_ptr<SACNOutputService> weak = weak_from_this();
    heartbeatQueue_->async([weak, wanted] {
        auto self = weak.lock();
        if (!self) return;
        auto& current = self->universe_;
        // Levels are left out of the comparison, since they change with each fade step. Per-slot
        // priorities need only a presence check because their values follow the priority.
        const bool differs = current.number != wanted.number ||
                             current.priorities.has_value() != wanted.priorities.has_value() ||
                             (current.priority && current.priority != wanted.priority);
        if (!differs) return;
        const auto old = current.number;
        // The levels stay the source's: the heartbeat and the flash own them.
        current = wanted;
        // The source keys its streams by number. The same number is updated in place and keeps its
        // levels; a new number ends the old stream first and begins another. For 5 to 6, universe
        // 5 is removed and 6 is added only if that succeeded.
        if (wanted.number == old) {
            (void)self->source_->updateUniverse(wanted);
        } else if (!self->source_->removeUniverse(old)) {
            (void)self->source_->addUniverse(wanted);
        }
    });
}

// Source notifications

void SACNOutputService::onMain(std::function<void(SACNOutputService&)> fn) {
    std::weak_ptr<SACNOutputService> weak = weak_from_this();
    postToMain([weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) fn(*self);
    });
}

void SACNOutputService::sourceDidStart() {
    onMain([](SACNOutputService& self) {
        // After a normal start() the status is already listening, so the source's own notice ends
        // here and does not log or report a second time.
        auto* connection = self.connection_.data();
        // A notice that arrives after the source was stopped again is stale.
        if (!connection || connection->status() == ConnectionStatus::listening() || !self.source_->isStarted()) return;
        self.transmissionStarted();
    });
}

void SACNOutputService::sourceDidEnd() {
    onMain([](SACNOutputService& self) { self.clearRunningService(); });
}

void SACNOutputService::sourceSocketDidClose(const std::string&, const std::optional<SACNSourceError>& error) {
    onMain([error](SACNOutputService& self) {
        if (error)
            self.sourceDidFail(*error);
        else
            self.sourceDidStop();
        self.clearRunningService();
    });
}

void SACNOutputService::sourceDidFail(const SACNSourceError& error) {
    auto* connection = connection_.data();
    if (!connection) return;
    // A failed start reaches here with the source stopped; a socket error
    // while it still runs changes nothing.
    if (source_->isStarted()) return;
    const auto status = ConnectionStatus::disconnected(QString::fromStdString(error.description));
    if (connection->status() == status) return;
    connection->setStatus(status);
    Log::sacnStatusTransmissionStopped(error.description);
}

// stop() sends one close notice per socket, so this can run several times; the status comparison
// lets only the first one log. A disabled output keeps its disabled status.
void SACNOutputService::sourceDidStop() {
    auto* connection = connection_.data();
    if (!connection || source_->isStarted() || !connection->enabled()) return;
    const auto status = ConnectionStatus::disconnected();
    if (connection->status() == status) return;
    connection->setStatus(status);
    Log::sACNInfo("Stopped transmitting status messages");
}

} // namespace kestrin
