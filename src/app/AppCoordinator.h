#pragma once

#include "foundation/EventStore.h"
#include "models/actions/ActionsControl.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace kestrin {

class DeviceManager;
class MIDIActionsProcessor;
class OSCActionsProcessor;
class TimecodeActionsProcessor;
class DeviceSettings;
class NetworkModel;
class PermissionsModel;
class PortableSettings;
class RecordingModel;

// The one place where the application's models are made and wired: it owns
// them for the life of the process and connects each model's narrow
// interfaces and signals to the others. No model reaches it.
class AppCoordinator : public QObject {
    Q_OBJECT
public:
    struct BuildChannel {
        enum class Kind { release, beta };
        Kind kind = Kind::release;
        int betaNumber = 0; // meaningful for beta only

        static BuildChannel release() { return {}; }
        static BuildChannel beta(int number) { return {Kind::beta, number}; }
        // From the build's channel name ("release" or "beta") and beta number.
        static BuildChannel from(const QString& channel, int betaNumber);
        friend bool operator==(const BuildChannel&, const BuildChannel&) = default;
    };

    explicit AppCoordinator(QObject* parent = nullptr);
    ~AppCoordinator() override;

    EventStore* eventStore() const { return eventStore_.get(); }

    // The models that run, as bits of status().
    enum class ModelsRunning : unsigned { network = 1, composition = 2, recording = 4 };
    unsigned status() const { return status_; }
    bool isModelRunning(ModelsRunning model) const { return (status_ & unsigned(model)) != 0; }
    // Main thread.
    void setModelRunning(ModelsRunning model, bool running);

    // The open settings document, fixed for the coordinator's life.
    PortableSettings* portableSettings() const { return portableSettings_.get(); }
    NetworkModel* networkModel() const { return networkModel_.get(); }
    // Starts the network unless it runs, once camera and microphone access
    // are there; delayed when the start comes from launch or wake and the
    // device settings ask for it.
    void start(bool fromLaunchOrWake = true);
    // For sleep and quitting: stops the network, keeping its handlers.
    void stop();

    // The per-computer settings; none until taken.
    DeviceSettings* deviceSettings() const;
    // Takes the shared settings (loading them on first use, after the event
    // log exists so a load failure reaches it).
    void loadDeviceSettings();
    // Takes the given settings and points them back at this coordinator.
    void setDeviceSettings(DeviceSettings* settings);
    // Battery state; the first model the coordinator makes.
    DeviceManager* deviceManager() const { return deviceManager_.get(); }
    // Camera and microphone access; start() waits for it.
    PermissionsModel* permissionsModel() const { return permissionsModel_.get(); }
    // Replaces the permissions model (tests drive access through a fake).
    void setPermissionsModel(std::unique_ptr<PermissionsModel> model);
    // The application's one recording model.
    RecordingModel* recordingModel() const { return recordingModel_.get(); }
    // Replaces the recording model (the engine's, or a test double).
    void setRecordingModel(std::unique_ptr<RecordingModel> model);

    // The actions processors the actions sources feed.
    OSCActionsProcessor& oscActionsProcessor() const { return *oscActionsProcessor_; }
    MIDIActionsProcessor& midiActionsProcessor() const { return *midiActionsProcessor_; }
    TimecodeActionsProcessor& timecodeActionsProcessor() const { return *timecodeActionsProcessor_; }
    // What the actions act on (the recording model's, the document's and the
    // application's adaptors); handed to all three processors. Main thread.
    void setActionsTargets(ActionsTargets targets);

    BuildChannel buildChannel() const { return buildChannel_; }
    std::optional<QString> buildDateString() const { return buildDateString_; }
    // None when the build carries no date.
    static std::optional<QString> buildDateFrom(const char* buildDate);

Q_SIGNALS:
    void statusChanged();

private:
    // The network model's run began or ended.
    void networkRunningChanged();

    BuildChannel buildChannel_;
    std::optional<QString> buildDateString_;
    std::unique_ptr<EventStore> eventStore_;
    QPointer<DeviceSettings> deviceSettings_;
    std::unique_ptr<DeviceManager> deviceManager_;
    std::shared_ptr<OSCActionsProcessor> oscActionsProcessor_;
    std::shared_ptr<MIDIActionsProcessor> midiActionsProcessor_;
    std::shared_ptr<TimecodeActionsProcessor> timecodeActionsProcessor_;
    std::unique_ptr<RecordingModel> recordingModel_;
    unsigned status_ = 0;
    // The document outlives the model, whose handlers refer to its connections.
    std::unique_ptr<PortableSettings> portableSettings_;
    std::unique_ptr<NetworkModel> networkModel_;
    std::unique_ptr<PermissionsModel> permissionsModel_;
};

} // namespace kestrin
