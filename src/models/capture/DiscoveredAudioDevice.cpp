#include "models/capture/DiscoveredAudioDevice.h"

#include <algorithm>

namespace kestrin {

std::vector<std::int64_t> supportedAudioChannelCounts(const std::vector<std::int64_t>& counts) {
    std::vector<std::int64_t> kept;
    for (const auto count : counts) {
        if (count >= 1 && count <= 256) {
            kept.push_back(count);
        }
    }
    return kept;
}

namespace {

void fillFormats(DiscoveredAudioDevice& entry, std::vector<AudioDeviceFormat> formats) {
    std::vector<SampleRate> rates;
    for (const auto& format : formats) {
        rates.push_back(format.sampleRate);
    }
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    entry.sampleRates = std::move(rates);
    entry.supportsFormats = !formats.empty();
    entry.formats = std::move(formats);
}

// The counts when the device answered a list of integers, else nothing.
std::vector<std::int64_t> integerList(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList) {
        return {};
    }
    std::vector<std::int64_t> counts;
    for (const auto& item : value.toList()) {
        const auto type = item.typeId();
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt &&
            type != QMetaType::ULongLong) {
            return {};
        }
        bool ok = false;
        const auto count = item.toLongLong(&ok);
        if (!ok) {
            return {};
        }
        counts.push_back(count);
    }
    return counts;
}

} // namespace

DiscoveredAudioDevice DiscoveredAudioDevice::fromAvFoundation(const QString& uniqueId, const QString& localizedName,
                                                              std::vector<AudioDeviceFormat> formats) {
    DiscoveredAudioDevice entry;
    entry.device = {CaptureFramework::avFoundation, uniqueId, false, {QString(), 0}};
    entry.name = localizedName;
    fillFormats(entry, std::move(formats));
    return entry;
}

DiscoveredAudioDevice DiscoveredAudioDevice::fromDeckLink(const DeckLinkDeviceInfo& device,
                                                          std::vector<AudioDeviceFormat> formats,
                                                          QStringList connections,
                                                          const std::optional<QString>& connection) {
    DiscoveredAudioDevice entry;
    entry.selectableChannelCounts = supportedAudioChannelCounts(integerList(device.captureAudioChannelCounts));
    const auto& counts = entry.selectableChannelCounts;
    const std::int64_t channels = counts.empty() ? 8 : *std::max_element(counts.begin(), counts.end());
    const QString id = QString::number(device.persistantID);
    entry.device = {CaptureFramework::blackmagic, id, true, {connection.value_or(QString()), static_cast<int>(channels)}};
    entry.name = device.displayName.value_or(id);
    fillFormats(entry, std::move(formats));
    entry.connections = std::move(connections);
    return entry;
}

std::optional<AudioDeviceFormat> DiscoveredAudioDevice::preferredFormat(RecordingAudioCodec codec) const {
    if (!formats) {
        return std::nullopt;
    }
    for (const auto& format : *formats) {
        if (format.isPreferredForCodecs.contains(codec)) {
            return format;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<BitDepth>> DiscoveredAudioDevice::bitDepths(double sampleRate) const {
    if (!formats) {
        return std::nullopt;
    }
    std::vector<BitDepth> depths;
    for (const auto& format : *formats) {
        if (format.sampleRate.rawValue == sampleRate) {
            depths.push_back(format.bitDepth);
        }
    }
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end()), depths.end());
    return depths;
}

} // namespace kestrin
