#pragma once

#include "models/network/services/MIDIService.h"
#include "platform/RtMidiBackend.h"

#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrin {

// The application's MIDI client over the RtMidi backend: tagged inputs for
// the handlers, and the list of outputs on the computer refreshed by a 5 s
// heartbeat on its own queue. Inputs and the list sit behind a mutex; the
// list's change notice is posted to the main thread.
class MIDIServiceLive : public MIDIService, public std::enable_shared_from_this<MIDIServiceLive> {
public:
    static constexpr const char* clientName = "app.kestrinhq.Kestrin.MIDIService";
    static constexpr std::chrono::seconds heartbeatInterval{5};

    static std::shared_ptr<MIDIServiceLive> make(RtMidiBackend::Api api,
                                                 std::chrono::milliseconds heartbeat = heartbeatInterval);
    ~MIDIServiceLive() override;

    void start() override;
    bool isStarted() const override { return started_.load(); }
    const std::shared_ptr<SerialQueue>& heartbeatQueue() const override { return heartbeatQueue_; }
    // Made with the service for the MIDI system's notices; nothing runs on it yet.
    const std::shared_ptr<SerialQueue>& delegateQueue() const { return delegateQueue_; }
    bool cancelHeartbeat() override;
    void startHeartbeat();

    bool hasManagedInput(const QString& tag) const override;
    bool hasManagedInputConnection(const QString& tag) const override;
    // A new identity each time.
    std::optional<std::string> addManagedInput(const QString& tag, const QString& name, Receiver receiver) override;
    std::optional<std::string> addManagedInput(const QString& tag, const QString& name,
                                               const UniqueIdPersistence& identity, Receiver receiver) override;
    std::optional<std::int32_t> managedInputUniqueId(const QString& tag) const override;
    std::optional<std::string> addManagedInputConnection(const QString& tag, std::int32_t outputEndpoint,
                                                         Receiver receiver) override;
    void removeManagedInput(const QString& tag) override;
    void removeManagedInputConnection(const QString& tag) override;
    // Read from the MIDI system at the call, not from the cached list.
    bool hasOutputEndpoint(std::int32_t outputEndpoint) const override;

    // The outputs as the last heartbeat saw them; replaced only when the
    // sequence of unique ids changed (a rename alone keeps the old entry).
    std::vector<RtMidiBackend::Endpoint> midiOutputEndpoints() const;
    // Main thread, after the list changed.
    void setEndpointsChanged(std::function<void()> observer);

private:
    MIDIServiceLive(RtMidiBackend::Api api, std::chrono::milliseconds heartbeat);
    void heartbeat();
    void refreshOutputEndpoints();

    RtMidiBackend backend_;
    const std::chrono::milliseconds interval_;
    std::atomic<bool> started_{false};
    std::shared_ptr<SerialQueue> heartbeatQueue_;
    std::shared_ptr<SerialQueue> delegateQueue_;
    mutable std::mutex mutex_;
    std::shared_ptr<WorkItem> heartbeatTask_; // on the heartbeat queue
    // Linux MIDI gives a port no lasting id: each virtual input gets the one
    // its show keeps, distinct among the inputs open here.
    struct VirtualInput {
        std::unique_ptr<RtMidiBackend::Input> port;
        std::int32_t uniqueId = 0;
    };
    std::map<QString, VirtualInput> inputs_;
    std::map<QString, std::unique_ptr<RtMidiBackend::Input>> connections_;
    std::vector<RtMidiBackend::Endpoint> endpoints_;
    std::function<void()> endpointsChanged_;
};

} // namespace kestrin
