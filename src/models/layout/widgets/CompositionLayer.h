#pragma once

#include <QImage>
#include <QRectF>
#include <QUuid>

#include <functional>
#include <memory>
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

    QPointF position() const { return frame.center(); }
};

// Where widget layers go: the recording engine implements it, the coordinator
// hands it to the composition model.
class CompositionLayerSink {
public:
    virtual ~CompositionLayerSink() = default;
    // Any thread; returns at once. Replaces the layer of the handler id when the
    // id has a slot; then calls the completion on the widget handler queue. An
    // unknown id drops the layer and never calls the completion.
    virtual void updateCompositionLayer(std::shared_ptr<const CompositionLayer> layer, const QUuid& handlerId,
                                        std::function<void()> completion) = 0;
    // Gives the ids their slots (the active composition's widgets), or takes
    // them away with their layers.
    virtual void addCompositionLayers(const std::vector<QUuid>& handlerIds) = 0;
    virtual void removeCompositionLayers(const std::vector<QUuid>& handlerIds) = 0;
};

} // namespace kestrin
