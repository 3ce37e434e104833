#include "app/ui/AudioChannelSelection.h"

#include "foundation/LocalizedStringResource.h"

#include <algorithm>

namespace kestrin {

QString label(AudioChannelDisplayMode mode) {
    return localized(mode == AudioChannelDisplayMode::view ? "AUDIO_CHANNELS_MODE_VIEW_LABEL"
                                                           : "AUDIO_CHANNELS_MODE_EDIT_LABEL");
}

QString label(AudioChannelFilter filter) {
    switch (filter) {
    case AudioChannelFilter::all: return localized("AUDIO_CHANNEL_FILTER_ALL_LABEL");
    case AudioChannelFilter::disabled: return localized("AUDIO_CHANNEL_FILTER_DISABLED_LABEL");
    case AudioChannelFilter::enabled: return localized("AUDIO_CHANNEL_FILTER_ENABLED_LABEL");
    }
    return {};
}

void AudioChannelSelection::setIds(std::set<int> ids) {
    if (ids == ids_) return;
    ids_ = std::move(ids);
    Q_EMIT idsChanged();
}

void AudioChannelSelection::setAnchor(std::optional<int> anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    Q_EMIT anchorChanged();
}

void AudioChannelSelection::setModifiers(Qt::KeyboardModifiers modifiers) {
    if (modifiers == modifiers_) return;
    modifiers_ = modifiers;
    Q_EMIT modifiersChanged();
}

void AudioChannelSelection::setChannelToReveal(std::optional<int> channel) {
    if (channel == channelToReveal_) return;
    channelToReveal_ = channel;
    Q_EMIT channelToRevealChanged();
}

void AudioChannelSelection::select(int channel, const std::vector<int>& order, bool reveal) {
    const bool shift = modifiers_.testFlag(Qt::ShiftModifier);
    const bool command = modifiers_.testFlag(Qt::ControlModifier);
    bool ranged = false;
    if (shift && anchor_) {
        const auto i = std::find(order.begin(), order.end(), *anchor_);
        const auto j = std::find(order.begin(), order.end(), channel);
        if (i != order.end() && j != order.end()) {
            std::set<int> range(std::min(i, j), std::max(i, j) + 1);
            if (command) range.insert(ids_.begin(), ids_.end());
            setIds(std::move(range));
            ranged = true;
        }
    }
    if (!ranged) {
        if (command) {
            auto ids = ids_;
            if (!ids.erase(channel)) ids.insert(channel);
            setIds(std::move(ids));
            setAnchor(channel);
        } else if (ids_.size() < 2 && ids_.contains(channel)) {
            setIds({});
            setAnchor(std::nullopt);
        } else {
            setIds({channel});
            setAnchor(channel);
        }
    }
    setChannelToReveal(reveal && ids_.contains(channel) ? std::optional<int>(channel) : std::nullopt);
}

void AudioChannelSelection::selectAll(const std::vector<int>& order) {
    setIds(std::set<int>(order.begin(), order.end()));
    setAnchor(order.empty() ? std::nullopt : std::optional<int>(order.front()));
    setChannelToReveal(std::nullopt);
}

void AudioChannelSelection::clear() {
    setIds({});
    setAnchor(std::nullopt);
    setChannelToReveal(std::nullopt);
}

bool AudioChannelDropDelegate::validateDrop() const { return dragged && !dragged->empty(); }

void AudioChannelDropDelegate::dropEntered(double x) {
    if (gap) *gap = side(x);
}

void AudioChannelDropDelegate::dropUpdated(double x) {
    if (!gap) return;
    const auto chosen = side(x);
    if (!*gap || !(**gap == chosen)) *gap = chosen;
}

void AudioChannelDropDelegate::dropExited() {
    if (gap) gap->reset();
}

bool AudioChannelDropDelegate::performDrop(double x) {
    bool moved = false;
    if (dragged && !dragged->empty() && move) {
        const std::vector<int> channels = *dragged;
        moved = move(channels, side(x));
    }
    if (gap) gap->reset();
    if (dragged) dragged->clear();
    return moved;
}

} // namespace kestrin
