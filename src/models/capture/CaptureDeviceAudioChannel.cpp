/*
 * Keeps the channel set-up of an audio source and works out its recording order. Channels are
 * identified by their index in retainedChannels, which adapted() only lengthens, so indices held
 * in an order stay valid when a device delivers fewer channels for a while. The order functions
 * take lists and return new ones, with sanitizedOrder as the common base for lists that may hold
 * stale or repeated indices. The JSON functions at the end store the retained channels, the
 * delivered count and the order.
 */
#include "models/capture/CaptureDeviceAudioChannel.h"

#include "foundation/LocalizedStringResource.h"
#include "models/capture/CaptureTexts.h"

#include <algorithm>

namespace kestrin {

QString AudioDeviceChannelSettings::defaultChannelName(std::size_t index) {
    return Texts::audioPreviewChannelNameDefault(static_cast<std::int64_t>(index) + 1).resolved();
}

std::vector<CaptureDeviceAudioChannel>
AudioDeviceChannelSettings::withDefaultChannelNames(std::vector<CaptureDeviceAudioChannel> channels) {
    for (std::size_t index = 0; index < channels.size(); ++index) {
        // Only empty names are filled, and the number comes from the place in the list: an unnamed
        // channel at index 2 is named as number 3, whatever the others are called.
        if (channels[index].name.isEmpty()) {
            channels[index].name = defaultChannelName(index);
        }
    }
    return channels;
}

// With two channels retained, adapted(4, 3) appends index 2 enabled and index 3 disabled, both at
// level 1. A later adapted(1, 1) removes nothing and only lowers the delivered count, so names,
// levels and switches are there when the channels return. The order is not touched, and a negative
// count is held as 0.
void AudioDeviceChannelSettings::adapted(int channelCount, int enabledCount) {
    for (int index = static_cast<int>(retainedChannels.size()); index < channelCount; ++index) {
        retainedChannels.push_back({index < enabledCount, 1.0f, defaultChannelName(static_cast<std::size_t>(index))});
    }
    deliveredChannelCount = std::max(channelCount, 0);
}

// For four channels {2, 5, 2, 0} becomes {2, 0, 1, 3}: 5 is out of range, the second 2 is a
// repeat, and the missing 1 and 3 follow in ascending order. A count of 0 or less gives an empty
// list.
std::vector<int> AudioDeviceChannelSettings::sanitizedOrder(const std::vector<int>& order, int channelCount) {
    const int n = std::max(channelCount, 0);
    std::vector<bool> kept(static_cast<std::size_t>(n), false);
    std::vector<int> result;
    result.reserve(static_cast<std::size_t>(n));
    for (const int index : order) {
        // The range tests must come first, since kept has just n entries and index is used to look
        // into it.
        if (index >= 0 && index < n && !kept[static_cast<std::size_t>(index)]) {
            kept[static_cast<std::size_t>(index)] = true;
            result.push_back(index);
        }
    }
    for (int index = 0; index < n; ++index) {
        if (!kept[static_cast<std::size_t>(index)]) {
            result.push_back(index);
        }
    }
    return result;
}

std::vector<int> AudioDeviceChannelSettings::sanitizedOrderFiltered(const std::vector<int>& order,
                                                                    const std::set<int>& members, int channelCount) {
    std::vector<int> result;
    // Members outside the channel count never appear, because the sanitized order does not contain
    // them.
    for (const int index : sanitizedOrder(order, channelCount)) {
        if (members.contains(index)) {
            result.push_back(index);
        }
    }
    return result;
}

// Stored entries within the count serve as slots, filled in turn from the new order; their own
// values do not matter. With three channels, new order {1, 0, 2} and stored order {0, 7, 1, 2, 7},
// the result is {1, 7, 0, 2}: 7 stays second and its repeat is dropped.
std::vector<int> AudioDeviceChannelSettings::mergedOrder(const std::vector<int>& newOrder,
                                                         const std::vector<int>& storedOrder, int channelCount) {
    const auto s = sanitizedOrder(newOrder, channelCount);
    std::size_t k = 0;
    std::vector<int> result;
    std::set<int> retainedSeen;
    for (const int index : storedOrder) {
        if (index < 0 || index >= channelCount) {
            if (retainedSeen.insert(index).second) {
                result.push_back(index);
            }
        } else if (k < s.size()) {
            // Repeats in the stored order can make more slots than there are channels; the check
            // on k leaves the surplus slots out.
            result.push_back(s[k++]);
        }
    }
    // When the stored order has too few slots, the channels still unplaced go to the end. An empty
    // stored order thus gives the sanitized new order.
    result.insert(result.end(), s.begin() + static_cast<std::ptrdiff_t>(k), s.end());
    return result;
}

std::vector<std::optional<int>> AudioDeviceChannelSettings::positions(int count, const std::vector<int>& list) {
    std::vector<std::optional<int>> result(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t p = 0; p < list.size(); ++p) {
        // Entries outside the count are skipped but still take up a position: for a count of 3,
        // {9, 2, 0} gives channel 0 position 2, channel 1 none and channel 2 position 1.
        if (list[p] >= 0 && list[p] < count) {
            result[static_cast<std::size_t>(list[p])] = static_cast<int>(p);
        }
    }
    return result;
}

// The selected channels move as one block and keep their order from the list, not from the
// selection. In {0, 1, 2, 3}, moving {3, 1} in front of 2 splits the list into {1, 3} and {0, 2}
// and gives {0, 1, 3, 2}.
std::optional<std::vector<int>> AudioDeviceChannelSettings::reorderedChannels(const std::vector<int>& selected,
                                                                              AudioChannelGap gap,
                                                                              const std::vector<int>& order) {
    const std::set<int> chosen(selected.begin(), selected.end());
    std::vector<int> moved;
    std::vector<int> remaining;
    for (const int index : order) {
        (chosen.contains(index) ? moved : remaining).push_back(index);
    }
    if (moved.empty()) {
        return std::nullopt;
    }
    std::size_t insertion = remaining.size();
    if (const auto* channel = std::get_if<int>(&gap.place)) {
        const auto found = std::find(order.begin(), order.end(), *channel);
        if (found == order.end()) {
            return std::nullopt;
        }
        // The insertion point counts unselected channels in front of the gap, because it indexes
        // the list without the moved ones. This also works when the gap's channel is itself
        // selected.
        insertion = static_cast<std::size_t>(
            std::count_if(order.begin(), found, [&](int index) { return !chosen.contains(index); }));
    }
    remaining.insert(remaining.begin() + static_cast<std::ptrdiff_t>(insertion), moved.begin(), moved.end());
    if (remaining == order) {
        return std::nullopt;
    }
    return remaining;
}

std::optional<std::pair<int, int>> AudioDeviceChannelSettings::reorderedSelection(const std::vector<int>& selected,
                                                                                  AudioChannelGap gap,
                                                                                  const std::vector<int>& order) {
    const auto reordered = reorderedChannels(selected, gap, order);
    // If there is no move to make, the range describes the order as it stands. It can then span
    // unselected channels: {1, 3} in {0, 1, 2, 3} gives 1 to 3.
    const auto& o = reordered ? *reordered : order;
    const std::set<int> chosen(selected.begin(), selected.end());
    std::optional<std::pair<int, int>> range;
    for (std::size_t p = 0; p < o.size(); ++p) {
        if (chosen.contains(o[p])) {
            const int position = static_cast<int>(p);
            range = range ? std::pair{range->first, position} : std::pair{position, position};
        }
    }
    return range;
}

// Works on places in the list, not on channel indices, and a destination equal to the list's size
// means after the last entry. In {4, 5, 6, 7}, moving places {0, 2} to destination 3 gives {5, 4,
// 6, 7}.
std::optional<std::vector<int>> AudioDeviceChannelSettings::movedOrder(const std::set<int>& positions, int destination,
                                                                       const std::vector<int>& order) {
    const int count = static_cast<int>(order.size());
    if (destination < 0 || destination > count) {
        return std::nullopt;
    }
    for (const int position : positions) {
        if (position < 0 || position >= count) {
            return std::nullopt;
        }
    }
    std::vector<int> moved;
    std::vector<int> rest;
    int insertion = 0;
    for (int p = 0; p < count; ++p) {
        if (positions.contains(p)) {
            moved.push_back(order[static_cast<std::size_t>(p)]);
        } else {
            rest.push_back(order[static_cast<std::size_t>(p)]);
        }
        // The destination counts places before the move; only the entries that stay in front of it
        // shift the insertion point in rest.
        if (p < destination && !positions.contains(p)) {
            ++insertion;
        }
    }
    rest.insert(rest.begin() + insertion, moved.begin(), moved.end());
    if (rest == order) {
        return std::nullopt;
    }
    return rest;
}

std::int64_t AudioDeviceChannelSettings::enabledChannelCount(const std::vector<CaptureDeviceAudioChannel>& channels,
                                                             std::int64_t fallback) {
    // Counts the whole list it is given and knows no delivered count, so undelivered channels must
    // be left out by the caller if they should not count.
    const auto enabled = std::count_if(channels.begin(), channels.end(), [](const auto& c) { return c.isEnabled; });
    if (enabled > 0) {
        return enabled;
    }
    return fallback > 0 ? fallback : 0;
}

void to_json(stored::Json& json, const CaptureDeviceAudioChannel& channel) {
    json = stored::Json::object();
    json["enabled"] = channel.isEnabled;
    json["level"] = stored::number(channel.level, "level");
    json["name"] = channel.name.toStdString();
}

void from_json(const stored::Json& json, CaptureDeviceAudioChannel& channel) {
    stored::toObject(json, "channel");
    CaptureDeviceAudioChannel read;
    read.isEnabled = stored::toBool(stored::require(json, "enabled"), "enabled");
    read.level = stored::toFloat(stored::require(json, "level"), "level");
    if (const auto* name = stored::find(json, "name")) {
        read.name = QString::fromStdString(stored::toString(*name, "name"));
    }
    channel = read;
}

void to_json(stored::Json& json, const AudioDeviceChannelSettings& settings) {
    json = stored::Json::object();
    json["channels"] = settings.retainedChannels;
    json["deliveredChannelCount"] = settings.deliveredChannelCount;
    json["order"] = settings.order;
}

void from_json(const stored::Json& json, AudioDeviceChannelSettings& settings) {
    stored::toObject(json, "channel settings");
    AudioDeviceChannelSettings read;
    for (const auto& channel : stored::toArray(stored::require(json, "channels"), "channels")) {
        read.retainedChannels.push_back(channel.get<CaptureDeviceAudioChannel>());
    }
    // Names are filled once the list is complete, as they depend on the place of each channel in
    // it.
    read.retainedChannels = AudioDeviceChannelSettings::withDefaultChannelNames(std::move(read.retainedChannels));
    const auto count = static_cast<std::int64_t>(read.retainedChannels.size());
    if (const auto* delivered = stored::find(json, "deliveredChannelCount")) {
        const auto value = stored::toInteger(*delivered, "deliveredChannelCount", INT64_MIN, INT64_MAX);
        // Keeps the delivered count within the retained channels, as adapted() does: with three
        // channels stored, 8 reads as 3 and -1 as 0.
        read.deliveredChannelCount = static_cast<int>(std::clamp<std::int64_t>(value, 0, count));
    } else {
        // Without a stored count, all stored channels are taken as delivered.
        read.deliveredChannelCount = static_cast<int>(count);
    }
    // Kept as stored: an index beyond today's channels keeps its place for a
    // device that delivers more later; every reader sanitizes the order.
    for (const auto& entry : stored::toArray(stored::require(json, "order"), "order")) {
        // An entry beyond any channel index this program can hold keeps its sign and stays out of range.
        const auto index = stored::toInteger(entry, "order", INT64_MIN, INT64_MAX);
        // A bare cast could turn 4294967296 into the valid index 0; clamped, it becomes
        // 2147483647.
        read.order.push_back(static_cast<int>(std::clamp<std::int64_t>(index, INT32_MIN, INT32_MAX)));
    }
    settings = std::move(read);
}

} // namespace kestrin
