#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/services/SACNSource.h"
#include "models/network/services/SACNService.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace kestrin {

// The sACN status output over our E1.31 source: slot 1 pulses while a
// recording runs, slot 2 flashes for each snapshot.
//
// Threads: start, the answers to the source's notifications and the network
// model's settings calls run on the main thread; the heartbeat, the recording
// flag, the slot-1 fade and the stored universe live on heartbeatQueue. The
// flash may be called from any thread.
class SACNOutputService : public SACNService,
                          public SACNSourceDelegate,
                          public std::enable_shared_from_this<SACNOutputService> {
public:
    static constexpr const char* notificationQueueLabel = QueueLabels::sACNConnectionHandler;
    static constexpr std::chrono::microseconds heartbeatInterval{22727};
    static constexpr std::chrono::milliseconds flashDuration{400};

    static std::shared_ptr<SACNOutputService> make(SACNOutputConnection& connection, NetworkModel& model,
                                                   const QUuid& componentIdentifier, const std::string& sourceName);
    ~SACNOutputService() override;

    // Whether the output transmits, for the coordinator's running services
    // (main thread); the caller also completes a pending quit there.
    void setRunningReport(std::function<void(bool running)> report) { runningReport_ = std::move(report); }

    // The recording engine's flag; runs synchronously on heartbeatQueue.
    void setRecording(bool recording);
    void flashSnapshotSlot();

    // SACNService
    SACNOutputConnection* connection() const override { return connection_.data(); }
    const std::shared_ptr<SerialQueue>& heartbeatQueue() const override { return heartbeatQueue_; }
    void start() override;
    bool isTransmitting() const override { return source_->isStarted(); }
    void stopSource() override { source_->stop(); }
    bool cancelHeartbeat() override;
    void setInterface(const SACNOutputConnection& connection) override;
    void applySettings(const SACNOutputConnection& connection) override;
    void setSourceName(const std::string& name) override { source_->rename(name); }
    std::string sourceName() const override { return source_->name(); }

    const std::shared_ptr<SACNSource>& source() const { return source_; }

    // SACNSourceDelegate (the notification queue): handed on to the main thread.
    void sourceDidStart() override;
    void sourceDidEnd() override;
    void sourceSocketDidClose(const std::string& interface, const std::optional<SACNSourceError>& error) override;

private:
    SACNOutputService(SACNOutputConnection& connection, NetworkModel& model, const QUuid& componentIdentifier,
                      const std::string& sourceName);
    static SACNSourceUniverse makeUniverse(const SACNOutputConnection& connection);
    void heartbeat();
    void transmissionStarted();
    void sourceDidFail(const SACNSourceError& error);
    void sourceDidStop();
    void clearRunningService();
    void reportRunning(bool running);
    // Runs fn on the main thread while this service lives.
    void onMain(std::function<void(SACNOutputService&)> fn);

    QPointer<NetworkModel> networkModel_;
    QPointer<SACNOutputConnection> connection_;
    std::shared_ptr<SACNSource> source_;
    SACNSourceUniverse universe_;
    std::shared_ptr<SerialQueue> heartbeatQueue_;
    std::shared_ptr<WorkItem> heartbeatTask_;
    std::uint8_t recordingSlotValue_ = 0;
    bool recordingSlotFadePositive_ = true;
    bool isRecording_ = false;
    std::function<void(bool)> runningReport_;
};

} // namespace kestrin
