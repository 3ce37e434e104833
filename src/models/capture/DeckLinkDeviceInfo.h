#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The properties of a DeckLink device that its descriptions read. No SDK
// ships here; a property the device does not answer stays empty, and the
// list properties keep whatever the device answered so the readers can
// refuse what is not a list of the right kind.
struct DeckLinkDeviceInfo {
    std::int32_t persistantID = 0;
    std::optional<QString> displayName;
    std::optional<QString> captureActiveVideoConnection;
    bool inputFormatDetectionSupported = false;
    QVariant captureVideoConnections;   // a list of texts, when well formed
    QVariant captureAudioChannelCounts; // a list of integers, when well formed
};

// The channel counts an operator may choose: 1 to 256, in their order.
std::vector<std::int64_t> supportedAudioChannelCounts(const std::vector<std::int64_t>& counts);

} // namespace kestrin
