#pragma once

#include "app/ui/SettingsItems.h"
#include "models/capture/AudioFormat.h"
#include "views/recording/ChangesInProgressInfo.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QLabel;
class QScrollArea;

namespace kestrin {

class AudioChannelsSection;
class AudioDelayCorrection;
class CaptionedRow;
class FormRow;
class DeviceSettings;
class FilePicker;
class PortableSettings;
class RecordingAudioCaptureDeviceEditor;
class RecordingModel;
class SceneViewModel;
class SettingsRecordingOutput;
class SettingsRecordingVideoCapture;
class SwitchButton;

// The recording page's list of its three sub-pages, its single selection
// bound both ways to the scene view model.
class SettingsRecording : public QListWidget {
    Q_OBJECT
public:
    explicit SettingsRecording(SceneViewModel& scene, QWidget* parent = nullptr);

private:
    void showSelection();
    SceneViewModel& scene_;
    bool updating_ = false;
};

// How the application behaves around a recording: the display kept awake,
// dimmed while recording, and the stop when storage runs low, which warns
// when turned off.
class SettingsRecordingGeneral : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingGeneral(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);
    QCheckBox* preventSleepToggle() const { return preventSleep_; }
    QLabel* preventSleepCaption() const { return preventSleepCaption_; }
    QCheckBox* dimDisplayToggle() const { return dim_; }
    SwitchButton* stopWhenLowStorageSwitch() const { return stop_; }
    CaptionedRow* stopWhenLowStorageRow() const { return stopRow_; }

private:
    void refresh();
    SceneViewModel& scene_;
    PortableSettings& document_;
    QCheckBox* preventSleep_;
    QLabel* preventSleepCaption_;
    QCheckBox* dim_;
    SwitchButton* stop_;
    CaptionedRow* stopRow_;
};

// The audio section of the capture page: the audio source, its sample rate
// and bit depth (edited on the view model's working selection and applied
// together), its channels with their meters, whether recordings name their
// channel layout, and the audio delay correction.
class SettingsRecordingAudioCapture : public QWidget {
    Q_OBJECT
public:
    // scroll: the page's scroll area, which brings a revealed channel into view.
    SettingsRecordingAudioCapture(RecordingModel& model, PortableSettings& document, DeviceSettings& device,
                                  SceneViewModel& scene, QScrollArea* scroll, QWidget* parent = nullptr);
    bool isEditing() const { return editing_; }
    RecordingAudioCaptureDeviceEditor* deviceEditor() const { return device_; }
    QLabel* sampleRateValue() const { return rateValue_; }
    QComboBox* sampleRatePicker() const { return ratePicker_; }
    QLabel* bitDepthValue() const { return depthValue_; }
    QComboBox* bitDepthPicker() const { return depthPicker_; }
    QLabel* bitDepthCaption() const { return depthCaption_; }
    SwitchButton* channelLayoutSwitch() const { return layout_; }
    AudioChannelsSection* channelsSection() const { return channels_; }
    AudioDelayCorrection* delayCorrection() const { return delay_; }
    QLabel* progressInfo() const { return progress_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* resetButton() const { return reset_; }

    void edit();
    void apply();
    void cancel();
    void reset();

private:
    void refresh();
    void setEditing(bool editing);

    RecordingModel& model_;
    PortableSettings& document_;
    bool editing_ = false;
    RecordingAudioCaptureDeviceEditor* device_;
    FormRow* rateRow_;
    FormRow* depthRow_;
    QLabel* rateValue_;
    QComboBox* ratePicker_;
    QLabel* depthValue_;
    QComboBox* depthPicker_;
    QLabel* depthCaption_;
    std::vector<SampleRate> rates_;
    std::vector<BitDepth> depths_;
    SwitchButton* layout_;
    CaptionedRow* layoutRow_;
    AudioChannelsSection* channels_;
    AudioDelayCorrection* delay_;
    ChangesInProgressInfo* progress_;
    QPushButton* cancel_;
    QPushButton* reset_;
    QPushButton* edit_;
};

// The capture sub-page: the video section above the audio section.
class SettingsRecordingCaptureDevices : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingCaptureDevices(RecordingModel& model, PortableSettings& document, DeviceSettings& device,
                                    SceneViewModel& scene, QScrollArea* scroll, QWidget* parent = nullptr);
    SettingsRecordingVideoCapture* videoSection() const { return video_; }
    SettingsRecordingAudioCapture* audioSection() const { return audio_; }

private:
    SettingsRecordingVideoCapture* video_;
    SettingsRecordingAudioCapture* audio_;
};

// The editor of the selected sub-page, or a hint when none is selected. Each
// showing builds its sub-page afresh, so a section left in edit mode comes
// back out of it with nothing applied.
class SettingsRecordingDetail : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingDetail(SceneViewModel& scene, PortableSettings& document, RecordingModel* model,
                            DeviceSettings* device, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* currentEditor() const { return current_; }
    SettingsRecordingGeneral* generalPage() const;
    SettingsRecordingCaptureDevices* capturePage() const;
    SettingsRecordingOutput* outputPage() const;
    // The panels of the output page's folder buttons; the platform's by default.
    void setFilePicker(FilePicker* picker);

protected:
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showItem();
    void lockWhileRecording();

    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<RecordingModel> model_;
    QPointer<DeviceSettings> device_;
    FilePicker* filePicker_ = nullptr;
    QLabel* title_;
    QScrollArea* scroll_;
    QPointer<QWidget> current_;
    bool stale_ = false;
};

} // namespace kestrin
