#include "views/audio/AudioChannelsSupport.h"

#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"

#include <QTimer>

namespace kestrin::AudioChannels {

std::vector<int> ids(const AudioPreview::ChannelList& channels) {
    std::vector<int> list;
    list.reserve(channels.size());
    for (const auto& channel : channels) list.push_back(int(channel->id()));
    return list;
}

bool showsRecordedPosition(const AudioPreview& preview) {
    for (const auto& channel : preview.channels()) {
        if (channel->outputIndex() && *channel->outputIndex() != channel->id()) return true;
    }
    return false;
}

QString timecodeText(const AudioPreviewChannel& channel) {
    QStringList parts;
    for (const auto format : channel.usedForTimecode()) {
        if (format == AudioPreviewChannel::TimecodeFormat::ltc) parts << QStringLiteral("LTC");
    }
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

void onStoredChannelSettingsChanged(DeviceSettings* settings, QObject* context, std::function<void()> work) {
    if (!settings) return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    const auto attach = [settings, context, work, connection] {
        QObject::disconnect(*connection);
        *connection = QObject::connect(&settings->audioCaptureDeviceConfiguration(),
                                       &AudioCaptureDeviceConfiguration::settingsByDeviceChanged, context, work);
    };
    attach();
    QObject::connect(settings, &DeviceSettings::audioCaptureDeviceConfigurationChanged, context, [attach, work] {
        attach();
        work();
    });
}

void RedrawScheduler::schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        redraw_();
    });
}

void RedrawScheduler::follow(AudioPreview& preview) {
    QPointer<AudioPreview> source(&preview);
    connect(&preview, &AudioPreview::channelsChanged, this, [this, source] {
        if (source) followChannels(*source);
        schedule();
    });
    connect(&preview, &AudioPreview::recordingModelChanged, this, &RedrawScheduler::schedule);
    followChannels(preview);
}

void RedrawScheduler::followChannels(AudioPreview& preview) {
    for (const auto& connection : channelConnections_) disconnect(connection);
    channelConnections_.clear();
    for (const auto& channel : preview.channels()) {
        for (auto signal : {&AudioPreviewChannel::nameChanged, &AudioPreviewChannel::enabledChanged,
                            &AudioPreviewChannel::outputIndexChanged, &AudioPreviewChannel::usedForTimecodeChanged}) {
            channelConnections_.push_back(connect(channel.get(), signal, this, &RedrawScheduler::schedule));
        }
    }
}

} // namespace kestrin::AudioChannels
