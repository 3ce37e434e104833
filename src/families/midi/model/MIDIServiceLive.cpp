/*
 * Implements the MIDI service on an RtMidi backend: it opens virtual inputs and connections to
 * outputs, keeps them by tag, and watches which output endpoints exist. Inputs can be added only
 * after start has succeeded. A repeating heartbeat on its own queue compares the endpoints with
 * the last list and tells the observer on the main queue about a change. The tag maps, the
 * endpoint list and the observer are guarded by mutex_, while callbacks from outside are called
 * without it.
 */
#include "families/midi/model/MIDIServiceLive.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "families/midi/model/MIDILog.h"

#include <QRandomGenerator>

#include <algorithm>

namespace kestrin {

// The service has to live in a shared pointer: the heartbeat reaches it through weak_from_this and
// would find nothing otherwise.
std::shared_ptr<MIDIServiceLive> MIDIServiceLive::make(RtMidiBackend::Api api, std::chrono::milliseconds heartbeat) {
    return std::shared_ptr<MIDIServiceLive>(new MIDIServiceLive(api, heartbeat));
}

MIDIServiceLive::MIDIServiceLive(RtMidiBackend::Api api, std::chrono::milliseconds heartbeat)
    : backend_(api, clientName), interval_(heartbeat), heartbeatQueue_(SerialQueue::named(heartbeatQueueLabel)),
      delegateQueue_(SerialQueue::named(delegateQueueLabel)) {}

MIDIServiceLive::~MIDIServiceLive() {
    // The task is cancelled on the queue that also sets it. Waiting for that makes the plain this
    // capture valid.
    heartbeatQueue_->sync([this] {
        if (heartbeatTask_) heartbeatTask_->cancel();
    });
    // The inputs close (and stop delivering) before the backend goes.
    std::lock_guard lock(mutex_);
    inputs_.clear();
    connections_.clear();
}

void MIDIServiceLive::start() {
    if (!started_.load()) {
        // There is no network MIDI session on Linux to open here.
        if (const auto error = backend_.start()) {
            Log::midiServiceStartFailed(*error);
            return;
        }
        // Set only on success, so a failed start can be tried again. A later call skips the
        // backend and just sees to the heartbeat.
        started_.store(true);
    }
    startHeartbeat();
}

void MIDIServiceLive::startHeartbeat() {
    heartbeatQueue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        // Keeps a second start from setting off a second chain of heartbeats next to the running
        // one; a cancelled chain is begun anew.
        if (!self->heartbeatTask_ || self->heartbeatTask_->isCancelled()) self->heartbeat();
    });
}

// Returns true when no task is held, and false when there was one to cancel. The pointer is kept,
// so a repeated call gives false again.
bool MIDIServiceLive::cancelHeartbeat() {
    if (!heartbeatTask_) return true;
    heartbeatTask_->cancel();
    return false;
}

void MIDIServiceLive::heartbeat() {
    refreshOutputEndpoints();
    // The next beat is scheduled after the refresh has finished, so beats never overlap. With an
    // interval of 1000 ms and a refresh of 50 ms they come about 1050 ms apart.
    heartbeatTask_ = heartbeatQueue_->asyncAfter(interval_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->heartbeat();
    });
}

void MIDIServiceLive::refreshOutputEndpoints() {
    auto current = backend_.outputEndpoints();
    {
        std::lock_guard lock(mutex_);
        // Compares ids in order, and the lengths too, since both ends are given: 1, 2 against 1,
        // 2, 3 is a change, and so is 2, 1.
        const bool same = std::equal(current.begin(), current.end(), endpoints_.begin(), endpoints_.end(),
                                     [](const auto& a, const auto& b) { return a.uniqueId == b.uniqueId; });
        if (same) return;
        endpoints_ = std::move(current);
    }
    postToMain([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        std::function<void()> observer;
        {
            std::lock_guard lock(self->mutex_);
            // Copied out so that it runs without the lock, because an observer is likely to call
            // midiOutputEndpoints, which takes the same mutex. Reading it here rather than when
            // posting picks up the observer set by then.
            observer = self->endpointsChanged_;
        }
        if (observer) observer();
    });
}

std::vector<RtMidiBackend::Endpoint> MIDIServiceLive::midiOutputEndpoints() const {
    std::lock_guard lock(mutex_);
    return endpoints_;
}

void MIDIServiceLive::setEndpointsChanged(std::function<void()> observer) {
    std::lock_guard lock(mutex_);
    endpointsChanged_ = std::move(observer);
}

bool MIDIServiceLive::hasManagedInput(const QString& tag) const {
    std::lock_guard lock(mutex_);
    return inputs_.contains(tag);
}

bool MIDIServiceLive::hasManagedInputConnection(const QString& tag) const {
    std::lock_guard lock(mutex_);
    return connections_.contains(tag);
}

std::optional<std::string> MIDIServiceLive::addManagedInput(const QString& tag, const QString& name,
                                                            Receiver receiver) {
    // With an empty persistence no id is read or reported, so the input gets a random one.
    return addManagedInput(tag, name, UniqueIdPersistence{}, std::move(receiver));
}

std::optional<std::string> MIDIServiceLive::addManagedInput(const QString& tag, const QString& name,
                                                            const UniqueIdPersistence& identity, Receiver receiver) {
    if (!isStarted()) return localized("COMMON_MIDI_SERVICE_NOT_STARTED").toStdString();
    std::string error;
    auto input = backend_.openVirtualInput(name.toStdString(), std::move(receiver), error);
    if (!input) return error;
    const auto wanted = identity.stored ? identity.stored() : std::nullopt;
    // Declared outside the locked block, so an earlier input under this tag is closed only after
    // the mutex is released.
    VirtualInput replaced;
    std::int32_t uniqueId = 0;
    {
        std::lock_guard lock(mutex_);
        // Zero means no id and counts as taken. The tag's own entry is left out, so an input
        // opened again under its tag can keep its id.
        const auto taken = [&](std::int32_t id) {
            return id == 0 || std::any_of(inputs_.begin(), inputs_.end(), [&](const auto& entry) {
                       return entry.first != tag && entry.second.uniqueId == id;
                   });
        };
        // Another input holding the stored id (a copied show, an edited file)
        // makes this one a new identity.
        uniqueId = wanted && !taken(*wanted) ? *wanted : 0;
        while (taken(uniqueId)) uniqueId = static_cast<std::int32_t>(QRandomGenerator::global()->generate());
        replaced = std::move(inputs_[tag]);
        inputs_[tag] = VirtualInput{std::move(input), uniqueId};
    }
    // Outside the lock: the show's setter may notify its observers.
    if (identity.assigned) identity.assigned(uniqueId);
    return std::nullopt;
}

std::optional<std::int32_t> MIDIServiceLive::managedInputUniqueId(const QString& tag) const {
    std::lock_guard lock(mutex_);
    const auto found = inputs_.find(tag);
    if (found == inputs_.end()) return std::nullopt;
    return found->second.uniqueId;
}

std::optional<std::string> MIDIServiceLive::addManagedInputConnection(const QString& tag, std::int32_t outputEndpoint,
                                                                      Receiver receiver) {
    // Checked before the backend is touched; the returned text is the error, and an empty optional
    // means success.
    if (!isStarted()) return localized("COMMON_MIDI_SERVICE_NOT_STARTED").toStdString();
    std::string error;
    auto input = backend_.connectInput(outputEndpoint, std::move(receiver), error);
    if (!input) return error;
    std::lock_guard lock(mutex_);
    connections_[tag] = std::move(input);
    return std::nullopt;
}

void MIDIServiceLive::removeManagedInput(const QString& tag) {
    VirtualInput closing;
    {
        std::lock_guard lock(mutex_);
        if (auto found = inputs_.find(tag); found != inputs_.end()) {
            closing = std::move(found->second);
            inputs_.erase(found);
        }
    }
    // Closed outside the lock: its last delivery may still be asking.
}

void MIDIServiceLive::removeManagedInputConnection(const QString& tag) {
    // Declared before the lock, and so destroyed after it: the connection is closed once the mutex
    // is free.
    std::unique_ptr<RtMidiBackend::Input> closing;
    std::lock_guard lock(mutex_);
    if (auto found = connections_.find(tag); found != connections_.end()) {
        closing = std::move(found->second);
        connections_.erase(found);
    }
}

bool MIDIServiceLive::hasOutputEndpoint(std::int32_t outputEndpoint) const {
    // Asks the backend directly, so an output that appeared since the last heartbeat is found even
    // though midiOutputEndpoints does not list it yet.
    const auto endpoints = backend_.outputEndpoints();
    return std::any_of(endpoints.begin(), endpoints.end(),
                       [&](const auto& e) { return e.uniqueId == outputEndpoint; });
}

} // namespace kestrin
