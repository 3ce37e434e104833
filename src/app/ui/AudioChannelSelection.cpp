#include "app/ui/AudioChannelSelection.h"

namespace kestrin {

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

} // namespace kestrin
