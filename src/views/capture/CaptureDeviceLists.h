#pragma once

#include "foundation/AppSymbol.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/DiscoveredAudioDevice.h"
#include "models/capture/VideoFormat.h"

#include <QIcon>
#include <QSize>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;

namespace kestrin {

// One entry of a source picker: the stored source the frameworks do not list,
// a framework's heading, the line between groups, or a discovered source.
template <class Device>
struct CaptureDeviceListItem {
    enum class Kind { missing, heading, separator, device };
    Kind kind = Kind::device;
    // Device names are shown as the devices give them.
    QString text;
    std::optional<CaptureFramework> framework;
    // The source the entry stands for; the stored one for the missing entry.
    Device value;
    bool selectable() const { return kind == Kind::missing || kind == Kind::device; }
    friend bool operator==(const CaptureDeviceListItem&, const CaptureDeviceListItem&) = default;
};

using VideoCaptureDeviceListItem = CaptureDeviceListItem<VideoCaptureDevice>;
using AudioCaptureDeviceListItem = CaptureDeviceListItem<AudioCaptureDevice>;

// The items of the video and audio source pickers: the stored source first
// when no discovered entry equals it in every field, then one group per
// framework that lists anything, in the order AVFoundation, Blackmagic, NDI,
// each keeping the order of the discovered list.
std::vector<VideoCaptureDeviceListItem> videoCaptureDeviceList(const std::vector<DiscoveredVideoDevice>& discovered,
                                                               const VideoCaptureDevice& stored);
std::vector<AudioCaptureDeviceListItem> audioCaptureDeviceList(const std::vector<DiscoveredAudioDevice>& discovered,
                                                               const AudioCaptureDevice& stored);

// The discovered entry equal to the stored source, or none.
const DiscoveredVideoDevice* listedVideoCaptureDevice(const std::vector<DiscoveredVideoDevice>& discovered,
                                                      const VideoCaptureDevice& stored);
const DiscoveredAudioDevice* listedAudioCaptureDevice(const std::vector<DiscoveredAudioDevice>& discovered,
                                                      const AudioCaptureDevice& stored);

// A symbol of the recording settings in the tint, drawn as every other screen
// draws it.
QPixmap recordingSymbol(AppSymbol role, const QColor& tint, QSize size);

// The framework's icon in a picker entry (camera or microphone for the
// computer's own sources), drawn at this size.
inline constexpr QSize captureFrameworkIconSize(21, 21);
QIcon captureFrameworkIcon(CaptureFramework framework, bool video, const QColor& tint);

// Fills a picker with the items; an item's data is its index into the list.
// Returns the index of the row showing current, or -1.
template <class Device>
int fillCaptureDevicePicker(QComboBox& picker, const std::vector<CaptureDeviceListItem<Device>>& items,
                            const Device& current, bool video);

} // namespace kestrin
