#pragma once

#include "foundation/FramePace.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

// One widget's image at its place over the picture: composition pixels,
// top-left origin, fractional frame kept (the compositor rounds). Immutable
// once handed over and shared, never copied per frame.
struct CompositionLayer {
    enum class BlendMode { normal };

    QImage image; // premultiplied
    QRectF frame;
    double opacity = 1;
    BlendMode blendMode = BlendMode::normal;
    // What a handler that knows its changes tells the compositor: outside
    // these rectangles (image pixels) the image is the one whose cacheKey()
    // is `since`. None when unknown: the compositor compares it all.
    struct Damage {
        qint64 since = 0;
        std::vector<QRect> rects;
    };
    std::optional<Damage> damage;

    QPointF position() const { return frame.center(); }
};

// The first of the 40 layer slots each handler owns, by handler id: 40 times
// the widget's place among the enabled widgets of the drawing order (back to
// front). The compositor draws slots in ascending order.
using CompositionHandlerOffsets = std::map<QUuid, std::uint16_t>;

// Where widget layers go: the recording engine implements it, the coordinator
// hands it to the composition model. Every call returns at once; the engine
// applies them in the order they were made.
class CompositionLayerSink {
public:
    static constexpr int slotsPerHandler = 40;

    virtual ~CompositionLayerSink() = default;
    // Any thread. Places the layer at the handler's offset (row 0); then calls
    // the completion on the widget handler queue. An id without an offset
    // drops the layer and never calls the completion.
    virtual void updateCompositionLayer(std::shared_ptr<const CompositionLayer> layer, const QUuid& handlerId,
                                        std::function<void()> completion) = 0;
    // Replaces the whole offset table at once, so no frame sees half of a new
    // drawing order: layers of handlers that keep an offset move with it,
    // those of handlers without one are dropped; with sortLayers the layers
    // are reordered by slot at once. An unchanged table changes nothing.
    virtual void setCompositionHandlerOffsets(const CompositionHandlerOffsets& offsets, bool sortLayers) = 0;
    // Any thread. A handler that draws several layers: removes the slots in
    // removing (0...39, relative to the handler), then places each layer at
    // its slot; then the completion, as above.
    virtual void updateCompositionLayers(std::optional<std::set<std::uint16_t>> removing,
                                         std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>> layers,
                                         const QUuid& handlerId, std::function<void()> completion) = 0;
    // Removes the layers of these handlers (all 40 slots of each); their offsets stay.
    virtual void removeCompositionLayers(const std::vector<QUuid>& handlerIds) = 0;
    // Removes every layer and empties the offset table.
    virtual void removeAllCompositionLayers() = 0;
    // When the frames that take the layers come; none when the sink cannot tell.
    virtual std::shared_ptr<const FramePace> framePace() const { return nullptr; }
};

} // namespace kestrin
