#pragma once

#include "models/capture/AudioPreview.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace kestrin {

class DeviceSettings;

namespace AudioChannels {

std::vector<int> ids(const AudioPreview::ChannelList& channels);
// Some recorded channel lands on a track whose number is not its own.
bool showsRecordedPosition(const AudioPreview& preview);
// "LTC" once per timecode format the channel carries, sorted, space-joined.
QString timecodeText(const AudioPreviewChannel& channel);
// Runs the work whenever the stored channel settings (the order) change; the
// channel objects say nothing when only the order of unrecorded ones moves.
void onStoredChannelSettingsChanged(DeviceSettings* settings, QObject* context, std::function<void()> work);

// Coalesces change signals into one redraw on the next turn of the event loop.
class RedrawScheduler : public QObject {
public:
    RedrawScheduler(QObject* parent, std::function<void()> redraw) : QObject(parent), redraw_(std::move(redraw)) {}
    void schedule();
    // Every channel signal a view of the channels follows.
    void follow(AudioPreview& preview);

private:
    void followChannels(AudioPreview& preview);
    std::function<void()> redraw_;
    bool pending_ = false;
    std::vector<QMetaObject::Connection> channelConnections_;
};

} // namespace AudioChannels
} // namespace kestrin
