#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/services/NetworkService.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kestrin {

// The application's MIDI service, as far as the network model drives it; the
// MIDI layer fills it in. Provided to the network model as
// provide<MIDIService>, where the MIDI connections and actions sources take it.
class MIDIService : public NetworkService {
public:
    static constexpr const char* heartbeatQueueLabel = QueueLabels::midiDiscoveryHeartbeat;
    static constexpr const char* delegateQueueLabel = QueueLabels::midiDiscoveryDelegate;

    // The handlers register their inputs with it as they start.
    Starts starts() const final { return Starts::beforeHandlers; }
    void startWithNetwork(NetworkModel&) final { start(); }
    // The port list is left as it is; only its heartbeat ends.
    void stopWithNetwork() final {
        auto queue = heartbeatQueue();
        queue->sync([this] { cancelHeartbeat(); });
    }

    // Starts the MIDI manager once (a failure is logged) and the endpoint heartbeat.
    virtual void start() = 0;
    virtual bool isStarted() const = 0;
    virtual const std::shared_ptr<SerialQueue>& heartbeatQueue() const = 0;
    // Runs on the heartbeat queue; true when none was scheduled.
    virtual bool cancelHeartbeat() = 0;
    // Whether an input tagged so (see midiInputTag) is registered.
    virtual bool hasManagedInput(const QString& tag) const = 0;

    // Gets each received MIDI message (a whole system-exclusive message as
    // one), in arrival order, on the MIDI library's receive thread: the
    // handler moves its work to its own queue.
    using Receiver = std::function<void(std::span<const std::uint8_t> message)>;
    // Registers a virtual input named so under the tag; the error text when
    // the MIDI layer refuses it.
    virtual std::optional<std::string> addManagedInput(const QString& tag, const QString& name, Receiver receiver) = 0;
    // How a virtual input keeps its identity across restarts of its handler
    // and of the application: stored gives the unique id the show keeps for
    // it (none for an input that never had one), assigned receives the id
    // the input got, for the show to keep. Both are called on the caller's
    // thread, during the registration.
    struct UniqueIdPersistence {
        std::function<std::optional<std::int32_t>()> stored;
        std::function<void(std::int32_t)> assigned;

        // Kept in a connection's midiInputIdentifier while the connection lives.
        template <class C>
        static UniqueIdPersistence inConnection(const std::weak_ptr<C>& connection) {
            return {[connection]() -> std::optional<std::int32_t> {
                        const auto c = connection.lock();
                        return c ? c->midiInputIdentifier() : std::nullopt;
                    },
                    [connection](std::int32_t uniqueId) {
                        if (const auto c = connection.lock()) c->setMidiInputIdentifier(uniqueId);
                    }};
        }
    };
    // The same, with an identity: the stored id when no other virtual input
    // of the application holds it, otherwise a new one. A service that keeps
    // no identities registers the input as above and assigns none.
    virtual std::optional<std::string> addManagedInput(const QString& tag, const QString& name,
                                                       const UniqueIdPersistence& identity, Receiver receiver) {
        return addManagedInput(tag, name, std::move(receiver));
    }
    // The unique id of the virtual input under the tag; none without one.
    virtual std::optional<std::int32_t> managedInputUniqueId(const QString& tag) const { return std::nullopt; }
    // Registers an input connected to another device's output, named by its
    // unique id, under the tag.
    virtual std::optional<std::string> addManagedInputConnection(const QString& tag, std::int32_t outputEndpoint,
                                                                 Receiver receiver) = 0;
    // Both do nothing when no entry has the tag.
    virtual void removeManagedInput(const QString& tag) = 0;
    virtual void removeManagedInputConnection(const QString& tag) = 0;
    virtual bool hasManagedInputConnection(const QString& tag) const = 0;
    // Whether another device's output of that unique id is present now.
    virtual bool hasOutputEndpoint(std::int32_t outputEndpoint) const = 0;
};

// The one MIDI input a connection keeps registered under its handler's tag:
// a virtual input named name, or an input connected to the output of that
// unique id. Main thread, as the handlers that call them.
namespace managedmidi {
// The error text when it cannot be added (the service missing or not
// started, the output not present, the MIDI layer refusing); none when it
// was added, and none with nothing added when no output is chosen (0).
// A virtual input keeps the identity given (see UniqueIdPersistence).
std::optional<std::string> add(MIDIService* service, const QString& tag, bool virtualInput, const QString& name,
                               std::int32_t outputEndpoint, MIDIService::Receiver receiver,
                               const MIDIService::UniqueIdPersistence& identity = {});
// Whether either kind is registered under the tag.
bool has(const MIDIService* service, const QString& tag);
// Whether the input of the kind must be added again: none is registered
// under the tag, or the chosen output is no longer listed (an unplugged
// device: its input connection hears nothing, even once it is back).
bool isMissing(const MIDIService* service, const QString& tag, bool virtualInput, std::int32_t outputEndpoint);
// Removes both kinds under the tag.
void remove(MIDIService* service, const QString& tag);
} // namespace managedmidi

} // namespace kestrin
