#pragma once

#include "models/capture/CaptureDevice.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/forms/FormRow.h"

#include <QFrame>
#include <QPointer>

#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

namespace kestrin {

class DeviceSettings;
class PortableSettings;
class RecordingModel;
class RecordingViewModel;

// A small window under a button that closes on a click outside: the
// content, at most width wide, within a margin of 10 on every edge.
class CapturePopover : public QFrame {
    Q_OBJECT
public:
    CapturePopover(QWidget* content, int width, QWidget* parent);
    // Opens beside the button's trailing edge.
    void showBeside(QWidget* button);
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

// What a capture framework is; the NDI panel names its maker and site.
class RecordingCaptureFrameworkInfo : public QWidget {
    Q_OBJECT
public:
    explicit RecordingCaptureFrameworkInfo(CaptureFramework framework, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QLabel* textLabel() const { return text_; }

private:
    QString title_;
    QLabel* text_;
};

// The connection of the stored video source, when the frameworks list it.
class RecordingVideoCaptureDeviceOptions : public QWidget {
    Q_OBJECT
public:
    RecordingVideoCaptureDeviceOptions(RecordingViewModel& view, DeviceSettings& device, QWidget* parent = nullptr);
    // None when the stored source is not listed.
    QComboBox* connectionPicker() const { return connection_; }

private:
    void refresh();
    RecordingViewModel& view_;
    DeviceSettings& device_;
    FormSection* form_ = nullptr;
    QComboBox* connection_ = nullptr;
};

// The connection and channel count of the stored audio source, and how many
// channels the output codec takes.
class RecordingAudioCaptureDeviceOptions : public QWidget {
    Q_OBJECT
public:
    RecordingAudioCaptureDeviceOptions(RecordingViewModel& view, DeviceSettings& device, PortableSettings& document,
                                       QWidget* parent = nullptr);
    QComboBox* connectionPicker() const { return connection_; }
    QComboBox* channelsPicker() const { return channels_; }
    // The read-only count when the source offers no choice.
    QLabel* channelsValue() const { return channelsValue_; }
    QLabel* footer() const { return footer_; }
    // The counts the channel picker offers, in its order.
    const std::vector<std::int64_t>& channelChoices() const { return choices_; }

private:
    void refresh();
    RecordingViewModel& view_;
    DeviceSettings& device_;
    PortableSettings& document_;
    QWidget* body_;
    QLabel* footer_;
    QComboBox* connection_ = nullptr;
    QComboBox* channels_ = nullptr;
    QLabel* channelsValue_ = nullptr;
    std::vector<std::int64_t> choices_;
};

// The source row of the video section: the source picker and, for a listed
// source, the NDI info button and the options button. Choosing writes the
// per-computer settings, which have the recording model switch capture.
class RecordingVideoCaptureDeviceEditor : public FormRow {
    Q_OBJECT
public:
    RecordingVideoCaptureDeviceEditor(RecordingViewModel& view, DeviceSettings& device, QWidget* parent = nullptr);
    void refresh() override;

    QComboBox* picker() const { return picker_; }
    QToolButton* infoButton() const { return info_; }
    QToolButton* optionsButton() const { return options_; }
    const std::vector<VideoCaptureDeviceListItem>& items() const { return items_; }
    // The open popovers; none while closed.
    CapturePopover* infoPopover() const { return infoPopover_; }
    CapturePopover* optionsPopover() const { return optionsPopover_; }
    void openInfo();
    void openOptions();

private:
    RecordingViewModel& view_;
    DeviceSettings& device_;
    QComboBox* picker_;
    QToolButton* info_;
    QToolButton* options_;
    std::vector<VideoCaptureDeviceListItem> items_;
    QPointer<CapturePopover> infoPopover_;
    QPointer<CapturePopover> optionsPopover_;
};

// The audio twin, with the warning that the output codec cannot take the
// rate the source runs at.
class RecordingAudioCaptureDeviceEditor : public FormRow {
    Q_OBJECT
public:
    RecordingAudioCaptureDeviceEditor(RecordingViewModel& view, RecordingModel* model, PortableSettings& document,
                                      DeviceSettings& device, QWidget* parent = nullptr);
    void refresh() override;

    QComboBox* picker() const { return picker_; }
    QToolButton* infoButton() const { return info_; }
    QToolButton* optionsButton() const { return options_; }
    QLabel* codecWarning() const { return warning_; }
    const std::vector<AudioCaptureDeviceListItem>& items() const { return items_; }
    CapturePopover* optionsPopover() const { return optionsPopover_; }
    void openInfo();
    void openOptions();

private:
    RecordingViewModel& view_;
    QPointer<RecordingModel> model_;
    PortableSettings& document_;
    DeviceSettings& device_;
    QComboBox* picker_;
    QToolButton* info_;
    QToolButton* options_;
    QLabel* warning_;
    std::vector<AudioCaptureDeviceListItem> items_;
    QPointer<CapturePopover> infoPopover_;
    QPointer<CapturePopover> optionsPopover_;
};

} // namespace kestrin
