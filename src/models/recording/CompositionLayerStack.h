#pragma once

#include "models/capture/PixelBuffer.h"
#include "models/capture/PixelBufferLayer.h"
#include "models/layout/widgets/CompositionLayer.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrin {

// The widget layers drawn over every frame, in drawing order. Each live
// widget handler owns the 40 keys from its base key; a handler drawn as
// several images addresses them by sub-layer number. Not thread-safe: the
// recording model keeps it on the video-capture queue.
class CompositionLayerStack {
public:
    static constexpr std::uint16_t keysPerHandler = CompositionLayerSink::slotsPerHandler;
    using Offsets = CompositionHandlerOffsets;
    struct Entry {
        std::uint16_t key;
        std::shared_ptr<const CompositionLayer> layer;
    };

    // Stores the handler's single layer at its base key. False when the
    // handler has no slot (the layer is dropped).
    bool updateLayer(const QUuid& handlerId, std::shared_ptr<const CompositionLayer> layer);
    // Removes the given sub-layers (when asked), then stores each pair.
    bool updateLayers(const QUuid& handlerId, const std::optional<std::set<std::uint16_t>>& removing,
                      const std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>>& layers);
    // Without an id: everything, handlers included. With one: its sub-layers,
    // or its whole block; the handler keeps its slot.
    void removeLayers(const std::optional<QUuid>& handlerId,
                      const std::optional<std::set<std::uint16_t>>& subLayers = std::nullopt);
    // A new stacking table; layers move with their handlers, keep their
    // sub-layer numbers, and are always kept in key order. False when the
    // table is the current one (nothing changes).
    bool setHandlerOffsets(const Offsets& offsets);

    const Offsets& handlerOffsets() const { return offsets_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // Bumped on every change, so that converted layers are rebuilt only then.
    std::uint64_t generation() const { return generation_; }

    // The layers converted for frames of the given size and format, lowest
    // first; converted again only after a change or for another frame shape.
    const std::vector<std::shared_ptr<const PixelBufferLayer>>& converted(std::int32_t width, std::int32_t height,
                                                                         PixelFormat format);

private:
    void store(std::uint16_t key, std::shared_ptr<const CompositionLayer> layer, bool& appended);
    void sortByKey();
    void changed() { ++generation_; }

    Offsets offsets_;
    std::vector<Entry> entries_;
    std::uint64_t generation_ = 0;

    struct ConvertedKey {
        std::uint64_t generation = ~std::uint64_t{0};
        std::int32_t width = 0;
        std::int32_t height = 0;
        PixelFormat format = PixelFormat::bgra;
    } convertedFor_;
    std::vector<std::shared_ptr<const PixelBufferLayer>> converted_;
    // Converted layers by the source layer, so a change of one layer converts
    // only that one. Each entry keeps its source alive: a freed source's
    // address could be reused by another widget's new layer, which would then
    // be drawn as the old one.
    struct CachedLayer {
        std::shared_ptr<const CompositionLayer> source;
        std::shared_ptr<const PixelBufferLayer> converted;
    };
    std::unordered_map<const CompositionLayer*, CachedLayer> convertedCache_;
    // The image last converted at each key, as converted (premultiplied
    // BGRA, cut to the frame) with its place: a new image of the same size
    // at the same place is converted again only where its pixels differ.
    struct LastAtKey {
        QImage image;
        // The image a cut is read from, which holds its pixels.
        QImage whole;
        QPoint place;
        std::shared_ptr<const PixelBufferLayer> converted;
        // The cacheKey() of the source image, which a later layer's damage may name.
        qint64 sourceKey = 0;
    };
    std::unordered_map<std::uint16_t, LastAtKey> lastAtKey_;
    // The converted layers the compositor let go of, remade into in turn.
    const std::shared_ptr<PixelBufferLayer::Spares> spares_ = std::make_shared<PixelBufferLayer::Spares>();
};

} // namespace kestrin
