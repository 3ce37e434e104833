#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/capture/AudioFormat.h"
#include "models/device/FileArchive.h"
#include "models/device/FilePicker.h"
#include "views/forms/FormRow.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QToolButton;

namespace kestrin {

class CaptionedRow;
class DeviceSettings;
class PortableSettings;
class RecordingModel;
class RecordingNameEditorHorizontal;
class RecordingViewModel;
class StorageMonitor;
struct Recording;

// The caption of the audio codec row: what the chosen codec cannot take of
// the source (too many channels, its sample rate), or none.
struct AudioCodecAdvisory {
    LocalizedStringResource text;
    bool isValid = true;
    friend bool operator==(const AudioCodecAdvisory&, const AudioCodecAdvisory&) = default;
};
// rateSupported: yes, no or not determined; enabledChannels as
// AudioDeviceChannelSettings::enabledChannelCount counts them.
std::optional<AudioCodecAdvisory> audioCodecAdvisory(RecordingAudioCodec codec, std::optional<bool> rateSupported,
                                                     std::int64_t enabledChannels);

// One storage location row: the default location or a recent folder, and a
// button that asks for a new folder. Dropbox and Photos archives show the
// label alone and are left as they are.
class FileArchiveLocationRow : public FormRow {
    Q_OBJECT
public:
    FileArchiveLocationRow(DeviceSettings& device, FileArchive::Location location, QWidget* parent = nullptr);
    void refresh() override;
    QComboBox* picker() const { return picker_; }
    QToolButton* chooseButton() const { return choose_; }
    // The panels the folder button shows; the platform's dialogs by default.
    void setFilePicker(FilePicker* picker) { filePicker_ = picker; }
    void chooseFolder();

private:
    DeviceSettings& device_;
    FileArchive::Location location_;
    QWidget* control_;
    QComboBox* picker_;
    QToolButton* choose_;
    FilePicker* filePicker_ = nullptr;
    std::unique_ptr<FilePicker> ownPicker_;
};

// The output sub-page: codecs and quality, the file-name pattern, the three
// storage locations and the storage monitor.
class SettingsRecordingOutput : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingOutput(PortableSettings& document, RecordingModel* model, DeviceSettings* device,
                            QWidget* parent = nullptr);

    QComboBox* videoCodecPicker() const { return videoCodec_; }
    FormRow* qualityRow() const { return qualityRow_; }
    QComboBox* qualityPicker() const { return quality_; }
    QComboBox* audioCodecPicker() const { return audioCodec_; }
    CaptionedRow* audioCodecRow() const { return audioRow_; }
    RecordingNameEditorHorizontal* nameEditor() const { return names_; }
    // None without device settings.
    FileArchiveLocationRow* archiveRow(FileArchive::Location location) const;
    StorageMonitor* storageMonitor() const { return storage_; }
    void setFilePicker(FilePicker* picker);

private:
    void refresh();
    void write(const std::function<bool(Recording&)>& change);

    PortableSettings& document_;
    QPointer<RecordingModel> model_;
    QPointer<DeviceSettings> device_;
    QComboBox* videoCodec_;
    FormRow* qualityRow_;
    QComboBox* quality_;
    CaptionedRow* audioRow_;
    QComboBox* audioCodec_;
    RecordingNameEditorHorizontal* names_;
    FileArchiveLocationRow* archives_[3] = {nullptr, nullptr, nullptr};
    StorageMonitor* storage_ = nullptr;
};

} // namespace kestrin
