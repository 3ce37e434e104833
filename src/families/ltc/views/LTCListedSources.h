#pragma once

#include "models/capture/DiscoveredAudioDevice.h"

namespace kestrin::LTCListedSources {

// Sources a recording side may list, for pictures and checks of the audio
// input rows without devices: a DeckLink card with audio connections and
// channel counts, and an NDI sender.
inline DiscoveredAudioDevice card() {
    DiscoveredAudioDevice entry;
    entry.device = {CaptureFramework::blackmagic, QStringLiteral("1234567"), true, {QStringLiteral("SDI"), 2}};
    entry.name = QStringLiteral("DeckLink Mini Recorder");
    entry.connections = {QStringLiteral("SDI"), QStringLiteral("AES/EBU")};
    entry.selectableChannelCounts = {2, 8, 16};
    return entry;
}

inline DiscoveredAudioDevice sender() {
    DiscoveredAudioDevice entry;
    entry.device = {CaptureFramework::ndi, QStringLiteral("NDI-HOST (Stage)"), false, {}};
    entry.name = QStringLiteral("Stage");
    return entry;
}

} // namespace kestrin::LTCListedSources
