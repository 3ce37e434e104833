#pragma once

#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureDevice.h"
#include "foundation/Debouncer.h"
#include "models/device/FileArchive.h"
#include "foundation/LocalizedStringResource.h"
#include "models/device/OnboardingModel.h"
#include "foundation/StoredJson.h"
#include "foundation/Version.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class AudioCaptureDeviceConfiguration;
class UpdaterSettings;
class VideoCaptureDeviceConfiguration;

// The running application's version and build; injected so tests can pose as
// another build.
struct RunningBuild {
    std::optional<Version> version;
    std::optional<int> build;
    static RunningBuild current() { return {Version::running(), runningBuildNumber()}; }
};

// The per-computer settings: one process-wide object kept in
// "Device/DeviceSettings.dat" under the support root. State lives on the main
// thread, and other threads reach it by posting there; every change of a
// stored member is saved 0.5 s after the last change of a burst.
class DeviceSettings : public QObject, public CaptureConfigurationOwner {
    Q_OBJECT
public:
    // The introduction steps still to be shown.
    struct Onboarding {
        static constexpr int firstLaunch = 1;
        static constexpr int newVersion = 2;
        int rawValue = firstLaunch;

        bool contains(int option) const { return (rawValue & option) == option; }
        void insert(int option) { rawValue |= option; }
        void remove(int option) { rawValue &= ~option; }
        friend bool operator==(const Onboarding&, const Onboarding&) = default;
    };

    // The decoder's user-information entry that, holding true, makes a decoded
    // object never write the file.
    static constexpr const char* suppressPersistenceKey = "app.kestrinhq.Kestrin.suppressDevicePersistence";

    explicit DeviceSettings(const RunningBuild& running = RunningBuild::current(), QObject* parent = nullptr);
    ~DeviceSettings() override;

    // The stored form; throws StoredValueError (or a subclass) when it cannot
    // be read, with the reason as its message.
    static std::unique_ptr<DeviceSettings> decode(const stored::Json& json, const QVariantMap& userInfo = {},
                                                  const RunningBuild& running = RunningBuild::current());
    // Throws StoredValueEncodingError for a value JSON cannot hold.
    stored::Json encode() const;

    // Built from the support root each time; building them creates nothing.
    static std::filesystem::path settingsFileURL();
    static std::filesystem::path navigationFileURL();

    // Reads and decodes the whole file; throws on any failure.
    static std::unique_ptr<DeviceSettings> read(const std::filesystem::path& from, const QVariantMap& userInfo = {},
                                                const RunningBuild& running = RunningBuild::current());
    // The loading steps of the shared instance: folders, read, defaults when
    // unreadable (the old file moved aside first), then a save soon after.
    static std::unique_ptr<DeviceSettings> load(const RunningBuild& running = RunningBuild::current());
    // The process-wide instance, loaded on first use. Main thread.
    static DeviceSettings& shared();

    // Writes the file atomically now; failures are logged.
    void save();
    // Cancels a waiting save and writes now, unless persistence is suppressed.
    void flush();
    // Cancels a waiting save and saves on the main thread shortly.
    void saveSoon();
    // The debounced save, unless persistence is suppressed.
    void scheduleSave() override;

    // The running capture engine the camera and audio settings apply to;
    // none until the coordinator wires one.
    CaptureControl* captureControl() const override { return captureControl_; }
    void setCaptureControl(CaptureControl* control);

    bool persistenceSuppressed() const { return persistenceSuppressed_; }
    Debouncer& persistDebouncer() { return persistDebouncer_; }

    bool needsSave() const { return needsSave_; }
    void setNeedsSave(bool value);
    Version previousVersion() const { return previousVersion_; }
    void setPreviousVersion(const Version& value);
    int previousBuild() const { return previousBuild_; }
    void setPreviousBuild(int value);
    Onboarding onboarding() const { return onboarding_; }
    void setOnboarding(Onboarding value);
    // The introduction's feature lists, read from the shipped resource.
    const OnboardingModel& onboardingModel() const { return onboardingModel_; }
    std::optional<QUrl> portableSettingsDirectory() const { return portableSettingsDirectory_; }
    void setPortableSettingsDirectory(const std::optional<QUrl>& value);
    QString portableSettingsName() const { return portableSettingsName_; }
    void setPortableSettingsName(const QString& value);
    std::vector<QUrl> recentDirectories() const { return recentDirectories_; }
    void setRecentDirectories(const std::vector<QUrl>& value);

    FileArchiveStore recordingArchiveStore() const { return recordingArchive_.store(); }
    FileArchive recordingArchive() const { return recordingArchive_; }
    void setRecordingArchive(const FileArchive& value);
    LegacyFileArchive recordingArchiveLegacy() const { return recordingArchiveLegacy_; }
    FileArchiveStore snapshotArchiveStore() const { return snapshotArchive_.store(); }
    FileArchive snapshotArchive() const { return snapshotArchive_; }
    void setSnapshotArchive(const FileArchive& value);
    LegacyFileArchive snapshotArchiveLegacy() const { return snapshotArchiveLegacy_; }
    FileArchiveStore cueSnapshotArchiveStore() const { return cueSnapshotArchive_.store(); }
    FileArchive cueSnapshotArchive() const { return cueSnapshotArchive_; }
    void setCueSnapshotArchive(const FileArchive& value);
    LegacyFileArchive cueSnapshotArchiveLegacy() const { return cueSnapshotArchiveLegacy_; }
    // The destination of a location.
    FileArchive archive(FileArchive::Location location) const;
    void setArchive(FileArchive::Location location, const FileArchive& value);

    bool delayNetwork() const { return delayNetwork_; }
    void setDelayNetwork(bool value);
    bool enableFlash() const { return enableFlash_; }
    void setEnableFlash(bool value);

    VideoCaptureDevice videoCaptureDevice() const { return videoCaptureDevice_; }
    void setVideoCaptureDevice(const VideoCaptureDevice& value);
    VideoCaptureDeviceConfiguration& videoCaptureDeviceConfiguration() { return *videoConfiguration_; }
    void setVideoCaptureDeviceConfiguration(std::unique_ptr<VideoCaptureDeviceConfiguration> value);
    AudioCaptureDevice audioCaptureDevice() const override { return audioCaptureDevice_; }
    void setAudioCaptureDevice(const AudioCaptureDevice& value);
    AudioCaptureDeviceConfiguration& audioCaptureDeviceConfiguration() { return *audioConfiguration_; }
    void setAudioCaptureDeviceConfiguration(std::unique_ptr<AudioCaptureDeviceConfiguration> value);

    double audioOffset() const { return audioOffset_; }
    // A NaN or infinite offset is refused (returns false).
    bool setAudioOffset(double value);
    QUuid estaCID() const { return estaCID_; }
    void setEstaCID(const QUuid& value);
    UpdaterSettings& updater() { return *updater_; }
    void setUpdater(std::unique_ptr<UpdaterSettings> value);

    // Lets the operator choose a folder and makes it the location's destination.
    // The chooser is asynchronous: it calls back with the folder, or none when
    // cancelled or failed.
    using FolderChooser = std::function<void(std::function<void(std::optional<QUrl>)>)>;
    void chooseDirectory(FileArchive::Location location, const FolderChooser& chooser);
    // Steps 3-6 of choosing, for a folder already chosen.
    void applyChosenDirectory(FileArchive::Location location, const QUrl& folder);

    // Saves soon and tells whoever applies the update settings.
    void applyUpdaterSettings();
    LocalizedStringResource audioOffsetAdvisory() const;

Q_SIGNALS:
    void needsSaveChanged();
    void previousVersionChanged();
    void previousBuildChanged();
    void onboardingChanged();
    void portableSettingsDirectoryChanged();
    void portableSettingsNameChanged();
    void recentDirectoriesChanged();
    void recordingArchiveChanged();
    void snapshotArchiveChanged();
    void cueSnapshotArchiveChanged();
    void delayNetworkChanged();
    void enableFlashChanged();
    void videoCaptureDeviceChanged();
    void videoCaptureDeviceConfigurationChanged();
    void audioCaptureDeviceChanged();
    void audioCaptureDeviceConfigurationChanged();
    void audioOffsetChanged();
    void estaCIDChanged();
    void updaterChanged();
    // An update setting changed; the coordinator pushes it into the updater.
    void updaterSettingsApplied();

private:
    struct Decoding {};
    DeviceSettings(Decoding, const RunningBuild& running);
    void setBackReferences();
    template <typename T, typename Signal>
    bool assign(T& member, const T& value, Signal signal);
    void archiveChanged(const char* name, const FileArchive& old, const FileArchive& now, bool refreshEstimate);

    CaptureControl* captureControl_ = nullptr;
    bool persistenceSuppressed_ = false;
    Debouncer persistDebouncer_;
    bool needsSave_ = false;
    Version previousVersion_;
    int previousBuild_ = 0;
    Onboarding onboarding_;
    OnboardingModel onboardingModel_;
    std::optional<QUrl> portableSettingsDirectory_;
    QString portableSettingsName_;
    std::vector<QUrl> recentDirectories_;
    FileArchive recordingArchive_;
    LegacyFileArchive recordingArchiveLegacy_;
    FileArchive snapshotArchive_;
    LegacyFileArchive snapshotArchiveLegacy_;
    FileArchive cueSnapshotArchive_;
    LegacyFileArchive cueSnapshotArchiveLegacy_;
    bool delayNetwork_ = false;
    bool enableFlash_ = false;
    VideoCaptureDevice videoCaptureDevice_;
    std::unique_ptr<VideoCaptureDeviceConfiguration> videoConfiguration_;
    AudioCaptureDevice audioCaptureDevice_;
    std::unique_ptr<AudioCaptureDeviceConfiguration> audioConfiguration_;
    double audioOffset_ = 0;
    QUuid estaCID_;
    std::unique_ptr<UpdaterSettings> updater_;
};

} // namespace kestrin
