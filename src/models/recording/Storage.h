#pragma once

#include "foundation/QueueLabels.h"
#include "models/recording/Recording.h"
#include "platform/DiskSpace.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class RecordingModel;
class SerialQueue;
class WorkItem;

// Watches the disk that recordings go to: measures it every 30 s while capture
// runs and whenever the data rate or the destination changes, publishes the
// figures and the recording time left, and stops a running recording when
// ten minutes no longer fit. Observable values live on the main thread, the
// heartbeat task on the heartbeat queue; disks are measured on a queue of
// their own, and results come back to the main thread by posting.
class Storage : public QObject, public std::enable_shared_from_this<Storage> {
    Q_OBJECT
public:
    static constexpr const char* heartbeatQueueLabel = QueueLabels::storageHeartbeat;

    struct File {
        QUrl url;
        QDateTime created;
        friend bool operator==(const File& a, const File& b) { return a.url == b.url; }
    };

    // What one estimate needs, gathered on the calling thread.
    struct EstimateInputs {
        std::optional<QSize> resolution; // active capture format
        double framesPerSecond = 0;      // measured
        Recording recording;
        int enabledAudioChannels = 0;
        std::int64_t audioSampleRate = 0; // hertz, whole
        std::filesystem::path folder;     // the folder recordings are written to
    };
    // What the health line shows, read on the main thread.
    struct HealthInputs {
        bool tracksFrameArrival = false;
        double framesPerSecond = 0;
        std::optional<std::chrono::steady_clock::time_point> lastFrameDate;
        std::optional<QSize> resolution;
        std::optional<QString> videoDevice;
        std::optional<QString> audioDevice;
    };
    using Space = DiskSpace;
    using EstimateInputsProvider = std::function<std::optional<EstimateInputs>()>;
    using HealthInputsProvider = std::function<HealthInputs()>;
    // Measures the volume of a folder; runs on a worker thread.
    using SpaceProvider = std::function<Space(const std::filesystem::path&)>;

    static std::shared_ptr<Storage> make();
    ~Storage() override;

    RecordingModel* recordingModel() const { return recordingModel_.data(); }
    void setRecordingModel(RecordingModel* model);
    std::filesystem::path homeDirectory() const { return homeDirectory_; }

    SerialQueue& heartbeatQueue() const { return *heartbeatQueue_; }
    std::chrono::milliseconds heartbeatInterval() const { return heartbeatInterval_; }
    void setHeartbeatInterval(std::chrono::milliseconds interval) { heartbeatInterval_ = interval; }

    std::optional<std::int64_t> totalDiskSpaceInBytes() const { return totalDiskSpaceInBytes_; }
    std::optional<std::int64_t> freeDiskSpaceInBytes() const { return freeDiskSpaceInBytes_; }
    std::optional<std::int64_t> temporaryUsedDiskSpaceInBytes() const { return temporaryUsedDiskSpaceInBytes_; }
    const std::vector<File>& temporaryFilesForExport() const { return temporaryFilesForExport_; }
    QString recordingTimeMessage() const { return recordingTimeMessage_; }

    std::optional<QString> usedDiskSpaceText() const;
    double diskUsage() const;
    std::optional<QString> temporaryUsedDiskSpaceText() const;

    // Queues a heartbeat at once; then one every interval.
    void startHeartbeat();
    // On the heartbeat queue: cancels the next heartbeat; true when none was scheduled.
    bool cancelHeartbeat();
    // cancelHeartbeat run on the heartbeat queue, waiting for it.
    bool cancelHeartbeatOnQueue();
    // cancelHeartbeat queued behind any start; for the main thread, which
    // must not wait on the queue.
    void stopHeartbeat();
    // One tick, on the heartbeat queue.
    void heartbeat();

    // Any thread: gathers the inputs here, measures on a worker thread, then
    // publishes on the main thread. The last measurement to arrive wins.
    void refreshRecordingTimeEstimate();
    // Main thread; only with the support-root override.
    void logHealth();

    // Replace where the inputs come from (the recording engine, tests).
    void setEstimateInputsProvider(EstimateInputsProvider provider) { estimateInputs_ = std::move(provider); }
    void setHealthInputsProvider(HealthInputsProvider provider) { healthInputs_ = std::move(provider); }
    void setSpaceProvider(SpaceProvider provider) { spaceProvider_ = std::move(provider); }

    // Size and free bytes of the file system holding the path (home when none);
    // absent when it cannot be read.
    std::optional<std::int64_t> fileSystemSpace(const std::optional<std::filesystem::path>& path) const;
    std::optional<std::int64_t> volumeSpace(const std::optional<std::filesystem::path>& path,
                                            bool useVolumeCapacity) const;

    // The folder a recording is written to: the chosen one when it is a
    // local folder that exists, else the Desktop when it exists, else the
    // videos folder, else home.
    static std::filesystem::path recordingDirectory(const std::optional<QUrl>& chosen);
    static std::filesystem::path desktopFallbackDirectory();

    // Bytes per second of a recording with these inputs; 0 without a resolution.
    static std::int64_t bytesPerSecond(const EstimateInputs& inputs);
    // The text of the health line.
    static QString healthText(const HealthInputs& inputs, std::optional<std::int64_t> memoryBytes, bool recording,
                              std::chrono::steady_clock::time_point now);

Q_SIGNALS:
    void recordingModelChanged();
    void totalDiskSpaceInBytesChanged();
    void freeDiskSpaceInBytesChanged();
    void recordingTimeMessageChanged();

private:
    Storage();
    std::optional<EstimateInputs> defaultEstimateInputs() const;
    HealthInputs defaultHealthInputs() const;
    void publish(const Space& space, std::int64_t bytesPerSecond, bool hasResolution, bool stopWhenLow);

    QPointer<RecordingModel> recordingModel_;
    std::filesystem::path homeDirectory_;
    std::shared_ptr<SerialQueue> heartbeatQueue_;
    std::shared_ptr<WorkItem> heartbeatTask_; // heartbeat queue only
    std::chrono::milliseconds heartbeatInterval_{30000};
    std::optional<std::int64_t> totalDiskSpaceInBytes_;
    std::optional<std::int64_t> freeDiskSpaceInBytes_;
    std::optional<std::int64_t> temporaryUsedDiskSpaceInBytes_;
    std::vector<File> temporaryFilesForExport_;
    QString recordingTimeMessage_;
    // A stop has been asked for the recording that runs now.
    bool lowStorageStopRequested_ = false;
    EstimateInputsProvider estimateInputs_;
    HealthInputsProvider healthInputs_;
    SpaceProvider spaceProvider_;
};

} // namespace kestrin
