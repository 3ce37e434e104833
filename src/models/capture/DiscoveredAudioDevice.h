#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/CaptureDevice.h"
#include "models/capture/DeckLinkDeviceInfo.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrin {

// An audio source as a capture source reports it now.
struct DiscoveredAudioDevice {
    AudioCaptureDevice device;
    QString name;
    QString subtitle;
    std::optional<std::vector<SampleRate>> sampleRates; // distinct, ascending
    std::optional<std::vector<AudioDeviceFormat>> formats;
    bool supportsFormats = false;
    QStringList connections;
    std::vector<std::int64_t> selectableChannelCounts;

    // A microphone or sound-server source; uniqueId is its stable name.
    static DiscoveredAudioDevice fromAvFoundation(const QString& uniqueId, const QString& localizedName,
                                                  std::vector<AudioDeviceFormat> formats);
    // A DeckLink input. A device without a display name is listed by its id.
    static DiscoveredAudioDevice fromDeckLink(const DeckLinkDeviceInfo& device, std::vector<AudioDeviceFormat> formats,
                                              QStringList connections, const std::optional<QString>& connection);

    // The first format, in list order, preferred for the codec.
    std::optional<AudioDeviceFormat> preferredFormat(RecordingAudioCodec codec) const;
    // The distinct depths offered at exactly this rate, ascending; none without formats.
    std::optional<std::vector<BitDepth>> bitDepths(double sampleRate) const;
};

} // namespace kestrin
