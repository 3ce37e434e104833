#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QGroupBox;

namespace kestrin {

class DeviceSettings;
class RecordingViewModel;

// The adjustments page of the inspector. Of the camera adjustments only the
// framing section has content here: two switches that mirror the picture,
// bound to the device settings' capture configuration, locked while a
// recording is starting, running or stopping. Main thread.
class InspectorAdjustmentsView : public QWidget {
    Q_OBJECT
public:
    InspectorAdjustmentsView(DeviceSettings& deviceSettings, RecordingViewModel& recordingViewModel,
                             QWidget* parent = nullptr);

    QGroupBox* framingSection() const { return framing_; }
    QAbstractButton* horizontalSwitch() const { return horizontal_; }
    QAbstractButton* verticalSwitch() const { return vertical_; }

private:
    void relinkConfiguration();
    void redraw();

    QPointer<DeviceSettings> deviceSettings_;
    QPointer<RecordingViewModel> recordingViewModel_;
    QGroupBox* framing_;
    QAbstractButton* horizontal_;
    QAbstractButton* vertical_;
    std::vector<QMetaObject::Connection> configurationLinks_;
};

} // namespace kestrin
