#pragma once

#include "models/capture/DiscoveredAudioDevice.h"
#include "models/capture/VideoFormat.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace kestrin {

class DeviceSettings;

// Two rows in the sidebar naming the selected video and audio sources, each
// with the icon of its capture framework; a double click on either opens the
// capture page of the recording settings. Source names come from devices and
// peers and are shown as plain text. Main thread.
class CaptureActiveDeviceSummary : public QWidget {
    Q_OBJECT
public:
    enum class Row { video, audio };

    // openCaptureSettings selects the capture page and opens the settings window.
    CaptureActiveDeviceSummary(DeviceSettings* deviceSettings, std::function<void()> openCaptureSettings,
                               QWidget* parent = nullptr);

    // The discovered sources of all capture frameworks, in list order, as
    // the recording view model lists them.
    void setVideoCaptureDevicesList(const std::vector<DiscoveredVideoDevice>& devices);
    void setAudioCaptureDevicesList(const std::vector<DiscoveredAudioDevice>& devices);

    QString text(Row row) const;
    // "camera.fill", "mic.fill", "cable.connector" or "ndiSymbol".
    QString symbolName(Row row) const;
    QLabel* label(Row row) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void refresh();

    QPointer<DeviceSettings> deviceSettings_;
    std::function<void()> openCaptureSettings_;
    std::vector<DiscoveredVideoDevice> videoDevices_;
    std::vector<DiscoveredAudioDevice> audioDevices_;
    QWidget* videoIcon_;
    QWidget* audioIcon_;
    QLabel* videoLabel_;
    QLabel* audioLabel_;
};

} // namespace kestrin
