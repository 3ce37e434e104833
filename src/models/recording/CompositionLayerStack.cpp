#include "models/recording/CompositionLayerStack.h"

#include "models/layout/widgets/ChangedPixels.h"

#include <cstring>
#include <optional>

#include <algorithm>
#include <cmath>

namespace kestrin {

void CompositionLayerStack::store(std::uint16_t key, std::shared_ptr<const CompositionLayer> layer, bool& appended) {
    for (auto& entry : entries_) {
        if (entry.key == key) {
            // A layer replaced before any frame converted it: its successor's
            // damage then reaches back to the image converted last.
            const auto& old = entry.layer;
            const auto last = lastAtKey_.find(key);
            if (layer && layer->damage && old && old->damage && layer->damage->since == old->image.cacheKey() &&
                (last == lastAtKey_.end() || last->second.sourceKey != old->image.cacheKey())) {
                auto merged = std::make_shared<CompositionLayer>(*layer);
                merged->damage->since = old->damage->since;
                merged->damage->rects.insert(merged->damage->rects.end(), old->damage->rects.begin(),
                                             old->damage->rects.end());
                layer = std::move(merged);
            }
            entry.layer = std::move(layer);
            return;
        }
    }
    entries_.push_back({key, std::move(layer)});
    appended = true;
}

void CompositionLayerStack::sortByKey() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

bool CompositionLayerStack::updateLayer(const QUuid& handlerId, std::shared_ptr<const CompositionLayer> layer) {
    const auto found = offsets_.find(handlerId);
    if (found == offsets_.end()) return false;
    bool appended = false;
    store(found->second, std::move(layer), appended);
    if (appended) sortByKey();
    changed();
    return true;
}

bool CompositionLayerStack::updateLayers(
    const QUuid& handlerId, const std::optional<std::set<std::uint16_t>>& removing,
    const std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>>& layers) {
    const auto found = offsets_.find(handlerId);
    if (found == offsets_.end()) return false;
    const std::uint16_t base = found->second;
    if (removing) {
        std::set<std::uint16_t> keys;
        for (const auto n : *removing) keys.insert(static_cast<std::uint16_t>(base + n));
        std::erase_if(entries_, [&](const Entry& entry) { return keys.count(entry.key) > 0; });
    }
    bool appended = false;
    for (const auto& [n, layer] : layers) store(static_cast<std::uint16_t>(base + n), layer, appended);
    if (appended) sortByKey();
    changed();
    return true;
}

void CompositionLayerStack::removeLayers(const std::optional<QUuid>& handlerId,
                                         const std::optional<std::set<std::uint16_t>>& subLayers) {
    if (!handlerId) {
        entries_.clear();
        offsets_.clear();
        changed();
        return;
    }
    const auto found = offsets_.find(*handlerId);
    if (found == offsets_.end()) return;
    const std::uint32_t base = found->second;
    std::erase_if(entries_, [&](const Entry& entry) {
        if (subLayers) return subLayers->count(static_cast<std::uint16_t>(entry.key - base)) > 0 && entry.key >= base;
        return entry.key >= base && entry.key < base + keysPerHandler;
    });
    changed();
}

bool CompositionLayerStack::setHandlerOffsets(const Offsets& offsets) {
    if (offsets == offsets_) return false;
    if (!entries_.empty()) {
        std::map<std::uint16_t, std::shared_ptr<const CompositionLayer>> current;
        for (const auto& entry : entries_) current.emplace(entry.key, entry.layer);
        std::map<std::uint16_t, std::shared_ptr<const CompositionLayer>> moved; // key order
        for (const auto& [handler, newBase] : offsets) {
            const auto old = offsets_.find(handler);
            if (old == offsets_.end()) continue;
            for (std::uint16_t i = 0; i < keysPerHandler; ++i) {
                const auto layer = current.find(static_cast<std::uint16_t>(old->second + i));
                if (layer != current.end()) moved[static_cast<std::uint16_t>(newBase + i)] = layer->second;
            }
        }
        entries_.clear();
        for (auto& [key, layer] : moved) entries_.push_back({key, std::move(layer)});
    }
    offsets_ = offsets;
    changed();
    return true;
}

namespace {

// Where two premultiplied images of one size differ: the bounding box, empty
// when they are the same; none for images of different sizes or formats.
std::optional<QRect> changedPixels(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.format() != after.format() || before.depth() != 32) {
        return std::nullopt;
    }
    return changedPixelBox(before.constBits(), before.bytesPerLine(), after.constBits(), after.bytesPerLine(),
                           after.rect());
}

// The boxes where the image differs from the last one at its key, inside the
// rectangles its layer's damage names (in source image pixels, here moved by
// the cut); none when the damage does not apply to that last image.
std::optional<std::vector<QRect>> changedInDamage(const QImage& before, const QImage& after,
                                                  const CompositionLayer::Damage& damage, qint64 beforeKey,
                                                  QPoint cut) {
    if (damage.since != beforeKey || before.size() != after.size() || before.format() != after.format() ||
        before.depth() != 32) {
        return std::nullopt;
    }
    // Two drawings between frames name the same zones twice: each compared once.
    std::vector<QRect> rects;
    for (const QRect& rect : damage.rects) {
        const QRect r = rect.translated(-cut).intersected(after.rect());
        if (r.isEmpty()) continue;
        if (std::any_of(rects.begin(), rects.end(), [&](const QRect& kept) { return kept.contains(r); })) continue;
        std::erase_if(rects, [&](const QRect& kept) { return r.contains(kept); });
        rects.push_back(r);
    }
    std::vector<QRect> boxes;
    for (const QRect& r : rects) {
        const QRect box = changedPixelBox(before.constBits(), before.bytesPerLine(), after.constBits(),
                                          after.bytesPerLine(), r);
        if (!box.isEmpty()) boxes.push_back(box);
    }
    return boxes;
}

} // namespace

const std::vector<std::shared_ptr<const PixelBufferLayer>>&
CompositionLayerStack::converted(std::int32_t width, std::int32_t height, PixelFormat format) {
    if (convertedFor_.generation == generation_ && convertedFor_.width == width && convertedFor_.height == height &&
        convertedFor_.format == format) {
        return converted_;
    }
    if (convertedFor_.width != width || convertedFor_.height != height || convertedFor_.format != format) {
        convertedCache_.clear();
        lastAtKey_.clear();
    }
    std::unordered_map<std::uint16_t, LastAtKey> lastAtKey;
    std::unordered_map<const CompositionLayer*, CachedLayer> cache;
    converted_.clear();
    for (const auto& entry : entries_) {
        const CompositionLayer* source = entry.layer.get();
        if (!source || source->image.isNull()) continue;
        std::shared_ptr<const PixelBufferLayer> layer;
        if (const auto hit = convertedCache_.find(source); hit != convertedCache_.end()) {
            layer = hit->second.converted;
        } else {
            const QRectF& frame = source->frame;
            const auto x = static_cast<std::int32_t>(std::lround(frame.x()));
            const auto y = static_cast<std::int32_t>(std::lround(frame.y()));
            QImage image = source->image;
            const QSize size(static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
            if (size.isValid() && !size.isEmpty() && size != image.size()) {
                image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            // Nothing reaches outside the frame.
            const QRect visible = QRect(x, y, image.width(), image.height()).intersected(QRect(0, 0, width, height));
            if (visible.isEmpty()) continue;
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Cut only when part of it is outside, and without a copy: the
            // cut reads the whole image's rows, which stays held with it.
            const QImage whole = image;
            if (visible.size() != image.size()) {
                const QPoint at = visible.topLeft() - QPoint(x, y);
                image = QImage(whole.constBits() + at.y() * whole.bytesPerLine() + at.x() * 4, visible.width(),
                               visible.height(), whole.bytesPerLine(), whole.format());
            }
            const auto last = lastAtKey_.find(entry.key);
            const bool samePlace = last != lastAtKey_.end() && last->second.place == visible.topLeft();
            // The damage speaks of the source's pixels: of no use once scaled.
            const auto damaged = samePlace && source->damage && source->image.size() == size
                                     ? changedInDamage(last->second.image, image, *source->damage,
                                                       last->second.sourceKey, visible.topLeft() - QPoint(x, y))
                                     : std::nullopt;
            const auto changed =
                samePlace && !damaged ? changedPixels(last->second.image, image) : std::nullopt;
            if (damaged && damaged->empty()) {
                layer = last->second.converted;
            } else if (damaged) {
                std::vector<PixelBufferLayer::Changed> boxes;
                for (const QRect& box : *damaged)
                    boxes.push_back({box.left(), box.top(), box.right() + 1, box.bottom() + 1});
                layer = PixelBufferLayer::remake(*last->second.converted, image.constBits(), image.bytesPerLine(),
                                                 image.width(), image.height(), visible.x(), visible.y(), format,
                                                 boxes, spares_);
            } else if (changed && changed->isEmpty()) {
                layer = last->second.converted;
            } else if (changed) {
                const PixelBufferLayer::Changed box{changed->left(), changed->top(), changed->right() + 1,
                                                    changed->bottom() + 1};
                layer = PixelBufferLayer::remake(*last->second.converted, image.constBits(), image.bytesPerLine(),
                                                 image.width(), image.height(), visible.x(), visible.y(), format,
                                                 std::span<const PixelBufferLayer::Changed>(&box, 1), spares_);
            } else {
                layer = PixelBufferLayer::make(image, visible.x(), visible.y(), format);
            }
            if (layer) lastAtKey[entry.key] = {image, whole, visible.topLeft(), layer, source->image.cacheKey()};
        }
        if (!layer) continue;
        if (const auto last = lastAtKey_.find(entry.key); last != lastAtKey_.end() && !lastAtKey.count(entry.key)) {
            lastAtKey.insert(*last);
        }
        cache.emplace(source, CachedLayer{entry.layer, layer});
        converted_.push_back(layer);
    }
    lastAtKey_ = std::move(lastAtKey);
    convertedCache_ = std::move(cache);
    // A spare is of use only to the next remake of the layer remade from it.
    std::vector<std::uint64_t> wanted;
    for (const auto& [key, last] : lastAtKey_)
        if (last.converted && last.converted->remadeFrom()) wanted.push_back(last.converted->remadeFrom());
    spares_->keepOnly(wanted);
    convertedFor_ = {generation_, width, height, format};
    return converted_;
}

} // namespace kestrin
