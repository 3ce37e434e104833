#include "families/digico/widgets/DiGiCoStripWidgetHandler.h"


namespace kestrin {

DiGiCoStripWidgetHandler::DiGiCoStripWidgetHandler(const DiGiCoStripHandlerSettings& settings,
                                                   const Resolution& resolution,
                                                   std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)) {
    apply(settings, resolution);
}

// The waiting and placeholder texts only: white with a black glow.
WidgetPlatformColors DiGiCoStripWidgetHandler::textColors() {
    return WidgetPlatformColors::make(StoredColor::fromQColor(Qt::white), WidgetBackground::glow,
                                      StoredColor::fromQColor(Qt::black));
}

void DiGiCoStripWidgetHandler::apply(const DiGiCoStripHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, std::nullopt, settings.format, textColors(), settings.connection);
    strip_ = settings.strip;
    needsLayout_ = true;
}

void DiGiCoStripWidgetHandler::configure(const DiGiCoStripHandlerSettings& settings, const Resolution& resolution) {
    // The last image stays on screen until the new layout is drawn.
    apply(settings, resolution);
    refreshConnectionCondition();
}

void DiGiCoStripWidgetHandler::dropStrip() {
    image_.reset();
    context_.reset();
    drawnChannels_.clear();
    needsLayout_ = true;
}

void DiGiCoStripWidgetHandler::applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) {
    storeCondition(condition);
    if (!condition.letsDataThrough()) dropStrip();
    renderStrip();
}

bool DiGiCoStripWidgetHandler::isAffected(const DiGiCoStateKeys& keys) const {
    for (const auto& key : keys)
        if (strip_.stateKeys.count(key)) return true;
    return false;
}

void DiGiCoStripWidgetHandler::update(const DiGiCoConsole& console) {
    if (!connectionCondition().letsDataThrough()) {
        dropStrip();
        const QString placeholder = placeholderText(connectionCondition());
        if (placeholder == text()) return;
        setText(placeholder);
        renderStrip();
        return;
    }
    if (applyConsole(console)) renderStrip();
}

bool DiGiCoStripWidgetHandler::applyConsole(const DiGiCoConsole& console) {
    std::vector<std::optional<DiGiCoChannel>> channels;
    channels.reserve(strip_.slots.size());
    for (const auto& slot : strip_.slots) {
        const DiGiCoChannel* channel = slot.channelNumber ? console.channel(strip_.busType, *slot.channelNumber) : nullptr;
        channels.push_back(channel ? std::optional(*channel) : std::nullopt);
    }
    if (needsLayout_ || !context_) {
        context_ = strip_.makeContext();
        needsLayout_ = false;
        image_.reset();
        drawnChannels_.clear();
        if (!context_) return false;
    }
    std::optional<DiGiCoStripData::ZoneMap> zones;
    if (image_ && drawnChannels_.size() == channels.size()) {
        DiGiCoStripData::ZoneMap changed;
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (const auto z = changedZones(drawnChannels_[i], channels[i])) changed[i] = z;
        if (changed.empty()) return false;
        zones = std::move(changed);
    }
    strip_.draw(channels, zones, *context_);
    // A copy the layer keeps; the next drawing detaches the bitmap from it.
    QImage picture = *context_;
    if (picture.isNull()) return false;
    image_ = std::move(picture);
    drawnChannels_ = std::move(channels);
    lastZones_ = std::move(zones);
    return true;
}

void DiGiCoStripWidgetHandler::renderStrip() {
    if (!image_) {
        render();
        return;
    }
    renderImage(*image_);
}

} // namespace kestrin
