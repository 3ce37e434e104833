#include "families/digico/widgets/DiGiCoStripWidgetHandler.h"

#include <algorithm>
#include <cstring>

namespace kestrin {

namespace {

void copyPixels(const QImage& from, QImage& to, const QRect& r) {
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(to.scanLine(y) + std::ptrdiff_t(r.left()) * 4, from.constScanLine(y) + std::ptrdiff_t(r.left()) * 4,
                    bytes);
}

} // namespace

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
    imageDamage_.reset();
    context_.reset();
    tracks_.reset();
    spares_.clear();
    history_.clear();
    drawnChannels_.clear();
    drawnTexts_.clear();
    needsLayout_ = true;
}

void DiGiCoStripWidgetHandler::applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) {
    storeCondition(condition);
    if (!condition.letsDataThrough()) dropStrip();
    renderStrip();
}

bool DiGiCoStripWidgetHandler::isAffected(const DiGiCoStateKeys& keys) const {
    return strip_.stateKeys.intersects(keys);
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
    const bool hadStrip = image_.has_value();
    // A new layout with nothing to draw (no slots) leaves the text mode's
    // text in the picture, not the strips of the layout before.
    if (applyConsole(console) || (hadStrip && !image_)) renderStrip();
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
        tracks_ = context_ ? std::make_unique<DiGiCoStripTracks>(strip_) : nullptr;
        spares_.clear();
        history_.clear();
        needsLayout_ = false;
        image_.reset();
        imageDamage_.reset();
        drawnChannels_.clear();
        drawnTexts_.clear();
        if (!context_) return false;
    }
    using D = DiGiCoStripData;
    std::optional<D::ZoneMap> zones;
    std::vector<D::LevelText> texts;
    if (image_ && drawnChannels_.size() == channels.size() && drawnTexts_.size() == channels.size()) {
        texts = drawnTexts_;
        D::ZoneMap changed;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            auto z = changedZones(drawnChannels_[i], channels[i]);
            if (z & D::level) {
                // A level often moves the fill alone: the value text, cut to
                // its room or rounded, may well show the same. The track is
                // drawn over a value zone that reaches into it.
                texts[i] = strip_.levelText(i, channels[i]);
                const auto& slot = strip_.slots[i];
                const bool overlaps = slot.levelRect && slot.levelRect->intersects(slot.trackRect);
                const bool newText = texts[i] != drawnTexts_[i];
                const bool newFill = strip_.trackFill(i, drawnChannels_[i]) != strip_.trackFill(i, channels[i]);
                // The unit, where it shows as before, keeps its pixels.
                const D::Zones value = texts[i].showsUnit == drawnTexts_[i].showsUnit ? D::valueText : D::levelValue;
                if (!newText || (!newFill && !overlaps))
                    z = (z & ~D::level) | (newText ? value : 0) | (newFill ? D::levelFill : 0);
            }
            if (z) changed[i] = z;
        }
        if (changed.empty()) return false;
        zones = std::move(changed);
    } else {
        for (std::size_t i = 0; i < channels.size(); ++i) texts.push_back(strip_.levelText(i, channels[i]));
    }
    if (!zones) {
        spares_.clear();
        history_.clear();
    } else {
        // The handed picture stays as it is: the latest spare that no one
        // else holds any longer, a drawing or two behind, takes the pixels
        // the drawings since changed and is drawn on instead, rather than a
        // copy of the whole bitmap.
        const std::uint64_t oldest = history_.empty() ? drawing_ : history_.front().first - 1;
        Spare* pick = nullptr;
        for (auto& spare : spares_)
            if (spare.drawing >= oldest && spare.drawing < drawing_ && spare.image.size() == context_->size() &&
                spare.image.isDetached() && (!pick || spare.drawing > pick->drawing))
                pick = &spare;
        if (pick) {
            for (const auto& [number, rects] : history_)
                if (number > pick->drawing)
                    for (const QRect& r : rects) copyPixels(*context_, pick->image, r);
            context_->swap(pick->image);
            pick->drawing = drawing_;
        } else {
            // Kept as a spare; the drawing below copies the context first.
            Spare kept{*context_, drawing_};
            if (spares_.size() < 2)
                spares_.push_back(std::move(kept));
            else
                *std::min_element(spares_.begin(), spares_.end(), [](const Spare& a, const Spare& b) {
                    return a.drawing < b.drawing;
                }) = std::move(kept);
        }
    }
    strip_.draw(channels, zones, *context_, tracks_.get());
    ++drawing_;
    std::optional<std::vector<QRect>> rects;
    if (zones) {
        // The tracks tell the box of what changed; the painter's zones are
        // taken whole.
        rects = strip_.touchedPixels(tracks_ ? tracks_->withoutTracks(*zones) : *zones);
        if (tracks_) rects->insert(rects->end(), tracks_->changed().begin(), tracks_->changed().end());
        history_.emplace_back(drawing_, *rects);
        while (history_.size() > 2) history_.pop_front();
    }
    // A copy the layer keeps, never drawn on again while it is handed over.
    QImage picture = *context_;
    if (picture.isNull()) return false;
    if (rects && image_)
        imageDamage_ = CompositionLayer::Damage{image_->cacheKey(), *rects};
    else
        imageDamage_.reset();
    image_ = std::move(picture);
    drawnChannels_ = std::move(channels);
    drawnTexts_ = std::move(texts);
    lastZones_ = std::move(zones);
    return true;
}

void DiGiCoStripWidgetHandler::renderStrip() {
    if (!image_) {
        render();
        return;
    }
    renderImage(*image_, {}, imageDamage_);
}

} // namespace kestrin
