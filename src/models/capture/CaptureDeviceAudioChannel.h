#pragma once

#include "foundation/StoredJson.h"

#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace kestrin {

// One audio channel of a source.
struct CaptureDeviceAudioChannel {
    bool isEnabled = false;
    float level = 0;
    QString name;
    friend bool operator==(const CaptureDeviceAudioChannel&, const CaptureDeviceAudioChannel&) = default;
};

// Where moved channels are dropped in a channel order: in front of a channel,
// or after the last one.
struct AudioChannelGap {
    struct End {
        friend bool operator==(End, End) = default;
    };
    std::variant<int, End> place;
    static AudioChannelGap before(int channel) { return {channel}; }
    static AudioChannelGap end() { return {End{}}; }
    friend bool operator==(const AudioChannelGap&, const AudioChannelGap&) = default;
};

// Entry p is the source channel recorded as channel p; only enabled,
// delivered channels, in recording order.
struct AudioChannelMap {
    std::vector<int> positions;
    friend bool operator==(const AudioChannelMap&, const AudioChannelMap&) = default;
};

// The channel set-up of one source: every channel it has delivered so far,
// how many it delivers now, and the recording order.
struct AudioDeviceChannelSettings {
    std::vector<CaptureDeviceAudioChannel> retainedChannels;
    int deliveredChannelCount = 0;
    std::vector<int> order;

    // Empty names become "Channel N" (1-based position).
    static std::vector<CaptureDeviceAudioChannel> withDefaultChannelNames(std::vector<CaptureDeviceAudioChannel> channels);
    // The default name of the channel at a 0-based index.
    static QString defaultChannelName(std::size_t index);
    // A new delivered count; missing channels are appended, the first
    // enabledCount of all channels enabled when new.
    void adapted(int channelCount, int enabledCount);

    // Channel orders are lists of 0-based channel indices; these are pure.
    // Each of 0 ... n-1 once: the order's valid first occurrences, then the rest ascending.
    static std::vector<int> sanitizedOrder(const std::vector<int>& order, int channelCount);
    // The sanitized order kept to members of the set.
    static std::vector<int> sanitizedOrderFiltered(const std::vector<int>& order, const std::set<int>& members,
                                                   int channelCount);
    // The delivered channels take the new order; retained, undelivered ones keep their places.
    static std::vector<int> mergedOrder(const std::vector<int>& newOrder, const std::vector<int>& storedOrder,
                                        int channelCount);
    // Entry i is the position of channel i in the list (the last one wins), or none.
    static std::vector<std::optional<int>> positions(int count, const std::vector<int>& list);
    // The order with the selected channels moved to the gap; none when nothing changes or
    // the gap names a channel not in the order.
    static std::optional<std::vector<int>> reorderedChannels(const std::vector<int>& selected, AudioChannelGap gap,
                                                             const std::vector<int>& order);
    // The first and last positions the selection holds after that move.
    static std::optional<std::pair<int, int>> reorderedSelection(const std::vector<int>& selected, AudioChannelGap gap,
                                                                 const std::vector<int>& order);
    // The entries at the positions moved in front of the destination; none when a
    // position is out of range or nothing changes.
    static std::optional<std::vector<int>> movedOrder(const std::set<int>& positions, int destination,
                                                      const std::vector<int>& order);
    // The enabled channels, or the fallback (when positive) when none is.
    static std::int64_t enabledChannelCount(const std::vector<CaptureDeviceAudioChannel>& channels,
                                            std::int64_t fallback);

    friend bool operator==(const AudioDeviceChannelSettings&, const AudioDeviceChannelSettings&) = default;
};

// "enabled", "level", "name" (absent name reads as empty).
void to_json(stored::Json& json, const CaptureDeviceAudioChannel& channel);
void from_json(const stored::Json& json, CaptureDeviceAudioChannel& channel);
// "channels", "deliveredChannelCount", "order". Reading fills default names
// and clamps the count to the channels; the order is read as stored and
// cleaned by its readers.
void to_json(stored::Json& json, const AudioDeviceChannelSettings& settings);
void from_json(const stored::Json& json, AudioDeviceChannelSettings& settings);

} // namespace kestrin
