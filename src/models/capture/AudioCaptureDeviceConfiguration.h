#pragma once

#include "models/capture/CaptureControl.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/CaptureDeviceAudioChannel.h"
#include "foundation/StoredJson.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {


// The channel set-up of each audio source, found again by the source's key
// ("framework:uniqueId") when it comes back. Keeps the 32 most recently used
// sources. Main thread.
class AudioCaptureDeviceConfiguration : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maximumDevices = 32;

    explicit AudioCaptureDeviceConfiguration(QObject* parent = nullptr);
    ~AudioCaptureDeviceConfiguration() override;

    // Reads the three channel keys of the device settings object, given the
    // source just read; throws StoredValueError.
    static std::unique_ptr<AudioCaptureDeviceConfiguration> decode(const stored::Json& object,
                                                                   const AudioCaptureDevice& device);
    void encode(stored::Json& object) const;

    static std::string deviceKey(const AudioCaptureDevice& device);

    CaptureConfigurationOwner* deviceSettings() const { return deviceSettings_; }
    // The owner outlives the configuration.
    void setDeviceSettings(CaptureConfigurationOwner* settings) { deviceSettings_ = settings; }
    CaptureControl* recordingModel() const;

    const std::map<std::string, AudioDeviceChannelSettings>& settingsByDevice() const { return settingsByDevice_; }
    const std::vector<std::string>& deviceRecency() const { return deviceRecency_; }

    std::optional<std::string> currentDeviceKey() const;
    AudioDeviceChannelSettings currentSettings() const;
    std::vector<CaptureDeviceAudioChannel> currentChannels() const;
    void setCurrentChannels(const std::vector<CaptureDeviceAudioChannel>& channels);
    // The channel's name afterwards, or none when the index is out of range.
    std::optional<QString> renameChannel(const QString& name, int index);
    void selectedDeviceChanged();
    void updateDeliveredChannelCount(int count, int enabledCount);
    void storeCurrentSettings(std::vector<CaptureDeviceAudioChannel> retainedChannels, int deliveredChannelCount,
                              std::vector<int> order);

Q_SIGNALS:
    void settingsByDeviceChanged();
    void deviceRecencyChanged();

private:
    void refreshEstimate();

    CaptureConfigurationOwner* deviceSettings_ = nullptr;
    std::map<std::string, AudioDeviceChannelSettings> settingsByDevice_;
    std::vector<std::string> deviceRecency_;
};

} // namespace kestrin
