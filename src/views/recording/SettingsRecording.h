#pragma once

#include "app/ui/SettingsItems.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QScrollArea;

namespace kestrin {

class CaptionedRow;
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
    // The value last shown, so that only a change raises the warning.
    bool stopShown_ = true;
};

// The audio section of the capture page: the audio source and the codec warning.
class SettingsRecordingAudioCapture : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingAudioCapture(RecordingModel& model, PortableSettings& document, DeviceSettings& device,
                                  QWidget* parent = nullptr);
    RecordingAudioCaptureDeviceEditor* deviceEditor() const { return device_; }
    QLabel* progressInfo() const { return progress_; }

private:
    void refresh();
    RecordingModel& model_;
    RecordingAudioCaptureDeviceEditor* device_;
    QLabel* progress_;
};

// The capture sub-page: the video section above the audio section.
class SettingsRecordingCaptureDevices : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingCaptureDevices(RecordingModel& model, PortableSettings& document, DeviceSettings& device,
                                    QWidget* parent = nullptr);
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
