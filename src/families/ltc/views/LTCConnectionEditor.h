#pragma once

#include "views/forms/FormRow.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace kestrin {

class CaptionedRow;
class CheckBoxFieldRow;
class ConnectionEnabledSection;
class LTCConnection;
class NumberFieldRow;
class RecordingViewModel;
struct DiscoveredAudioDevice;
template <class Device>
struct CaptureDeviceListItem;
struct AudioCaptureDevice;

// What the channel row says under the channel: the count the input has
// seen, or that it is not known yet; invalid when the channel is above it
// or outside 1 to 999.
struct LTCChannelCaption {
    LocalizedStringResource caption;
    bool valid = true;
};
LTCChannelCaption ltcChannelCaption(std::int64_t channel, std::optional<std::int64_t> observedCount);

// The audio options of the connection's device (its audio connection and
// channel count) as a card offers them, and the warning when the recording
// uses the same device. Shown in the options popup. Main thread.
class LTCAudioCaptureDeviceOptions : public QWidget {
    Q_OBJECT
public:
    LTCAudioCaptureDeviceOptions(LTCConnection& connection, RecordingViewModel* recording, QWidget* parent = nullptr);
    void refresh();

    QComboBox* connectionPicker() const { return connectionPicker_; }
    QLabel* connectionText() const { return connectionText_; }
    QComboBox* channelsPicker() const { return channelsPicker_; }
    QLabel* channelsText() const { return channelsText_; }
    QLabel* warning() const { return warning_; }
    FormRow* connectionRow() const { return connectionRow_; }

private:
    QPointer<LTCConnection> connection_;
    QPointer<RecordingViewModel> recording_;
    FormRow* connectionRow_;
    QComboBox* connectionPicker_;
    QLabel* connectionText_;
    FormRow* channelsRow_;
    QComboBox* channelsPicker_;
    QLabel* channelsText_;
    QLabel* warning_;
    std::vector<std::int64_t> channelChoices_;
};

// The device row (picker, information and options buttons) and the channel
// row of a linear-timecode connection. Main thread.
class LTCAudioCaptureDeviceEditor : public FormSection {
    Q_OBJECT
public:
    LTCAudioCaptureDeviceEditor(LTCConnection& connection, RecordingViewModel* recording, QWidget* parent = nullptr);
    ~LTCAudioCaptureDeviceEditor() override;
    void refresh();

    QComboBox* devicePicker() const { return picker_; }
    QToolButton* infoButton() const { return infoButton_; }
    QToolButton* optionsButton() const { return optionsButton_; }
    QLineEdit* channelField() const { return channel_; }
    CaptionedRow* channelRow() const { return channelRow_; }
    // The popups, made when their buttons are pressed; null before.
    QFrame* infoPopup() const { return infoPopup_; }
    QFrame* optionsPopup() const { return optionsPopup_; }
    LTCAudioCaptureDeviceOptions* options() const { return options_; }

private:
    void showInfo();
    void showOptions();
    void channelEdited();
    bool recordingInProgress() const;

    QPointer<LTCConnection> connection_;
    QPointer<RecordingViewModel> recording_;
    QComboBox* picker_;
    QToolButton* infoButton_;
    QToolButton* optionsButton_;
    QLineEdit* channel_;
    CaptionedRow* channelRow_;
    QPointer<QFrame> infoPopup_;
    QPointer<QFrame> optionsPopup_;
    QPointer<LTCAudioCaptureDeviceOptions> options_;
    struct Items;
    std::unique_ptr<Items> items_;
};

// The settings of one linear-timecode connection: enabled, the audio input,
// freewheeling and the gate. While a recording is busy it takes no input but
// the sound source's two buttons, whose popovers open disabled. Main thread.
class LTCConnectionEditor : public QWidget {
    Q_OBJECT
public:
    LTCConnectionEditor(LTCConnection& connection, RecordingViewModel* recording, QWidget* parent = nullptr);

    LTCAudioCaptureDeviceEditor* audioInput() const { return audioInput_; }
    CheckBoxFieldRow* freewheelRow() const { return freewheel_; }
    NumberFieldRow* framesRow() const { return frames_; }
    QToolButton* framesReset() const { return framesReset_; }
    QSlider* gateSlider() const { return gate_; }
    QLabel* gateLabel() const { return gateLabel_; }
    QToolButton* gateReset() const { return gateReset_; }
    // The slider's steps: hundredths of a decibel.
    static constexpr int gateSliderScale = 100;

private:
    void refresh();
    void lockWhileRecording();

    QPointer<LTCConnection> connection_;
    QPointer<RecordingViewModel> recording_;
    ConnectionEnabledSection* enabled_;
    QWidget* freewheelSection_ = nullptr;
    QWidget* advancedSection_ = nullptr;
    LTCAudioCaptureDeviceEditor* audioInput_;
    CheckBoxFieldRow* freewheel_;
    NumberFieldRow* frames_;
    QWidget* framesContent_;
    QToolButton* framesReset_;
    QSlider* gate_;
    QLabel* gateLabel_;
    QToolButton* gateReset_;
};

} // namespace kestrin
