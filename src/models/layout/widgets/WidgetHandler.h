#pragma once

#include "foundation/SerialQueue.h"
#include "models/layout/composition/Resolution.h"
#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/WidgetKind.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin {

class WidgetHandler;

// The serial queue "app.kestrinhq.Kestrin.WidgetHandlerQueue" on which every
// widget handler is made, configured, fed and rendered.
std::shared_ptr<SerialQueue> widgetHandlerQueue();

// What a live handler needs of the composition model that owns it.
class WidgetHandlerHost {
public:
    virtual ~WidgetHandlerHost() = default;
    // Widget handler queue: whether this handler is still the one installed
    // under its id. A render of a handler that was removed or replaced hands
    // nothing over.
    virtual bool isInstalled(const WidgetHandler& handler) const = 0;
    // Any thread; none once the recording side is gone.
    virtual std::shared_ptr<CompositionLayerSink> layerSink() const = 0;
    // Main thread: the condition of the connection with this id.
    virtual WidgetHandlerConnectionCondition connectionCondition(const QUuid& connectionId) const = 0;
};

// The live counterpart of one widget. Touched only on the widget handler queue
// after construction.
class WidgetHandler : public std::enable_shared_from_this<WidgetHandler> {
public:
    WidgetHandler(const WidgetData& data, const Resolution& resolution, std::weak_ptr<WidgetHandlerHost> composition)
        : composition_(std::move(composition)), data_(data), resolution_(resolution), origin_(data.location) {}
    virtual ~WidgetHandler() = default;

    const std::weak_ptr<WidgetHandlerHost>& composition() const noexcept { return composition_; }
    void setComposition(std::weak_ptr<WidgetHandlerHost> composition) { composition_ = std::move(composition); }
    // The widget's id, under which the layer is composited.
    const QUuid& id() const noexcept { return data_.id; }
    const Resolution& resolution() const noexcept { return resolution_; }
    void setResolution(const Resolution& resolution) { resolution_ = resolution; }
    QPointF origin() const noexcept { return origin_; }
    void setOrigin(QPointF origin) { origin_ = origin; }
    const WidgetData& data() const noexcept { return data_; }
    void setData(const WidgetData& data) { data_ = data; }

    // The connection read by handlers that have one; none otherwise.
    virtual std::optional<QUuid> connectionId() const { return std::nullopt; }
    // Looks the connection's condition up again (bound handlers only).
    virtual void refreshConnectionCondition() {}
    // After a flood: what the handler keeps only to draw faster (pictures of
    // texts that came back, spares) let go of; what it shows stays.
    virtual void letGoOfKeptDrawings() {}

private:
    std::weak_ptr<WidgetHandlerHost> composition_;
    WidgetData data_;
    Resolution resolution_;
    QPointF origin_;
};

// The shared part of every handler that draws text: attributes built from the
// widget's snapshots, the renderer for bounded wrapping, the render step, and
// the connection condition with its placeholder.
class WidgetTextHandler : public WidgetHandler {
public:
    using WidgetHandler::WidgetHandler;

    const WidgetTextAttributes& attributes() const noexcept { return attributes_; }
    const QString& text() const noexcept { return text_; }
    const std::optional<WidgetTextRenderer>& textRenderer() const noexcept { return textRenderer_; }
    const std::optional<WidgetAlignableData>& alignable() const noexcept { return alignable_; }
    const WidgetHandlerConnectionCondition& connectionCondition() const noexcept { return condition_; }

    std::optional<QUuid> connectionId() const override;
    // Looks the condition up on the main thread and applies it here.
    void refreshConnectionCondition() override;
    void letGoOfKeptDrawings() override;
    // On the widget handler queue: stores the condition and draws. A handler
    // that draws a picture of its own in place of the text replaces it.
    virtual void applyConnectionCondition(const WidgetHandlerConnectionCondition& condition);

    // At creation and at every reconfiguration: takes the frame, output and
    // snapshots, rebuilds the attributes at the output height / 1080, keeps,
    // updates or drops the renderer by wrapping and shows the waiting text.
    void configureText(const WidgetData& data, const Resolution& resolution,
                       const std::optional<WidgetAlignableData>& alignable, const WidgetTextFormatData& format,
                       const WidgetPlatformColors& colors,
                       const std::optional<WidgetConnectionData>& connection = std::nullopt);

    // New data from the connection: shown unless the condition
    // holds the placeholder; drawn only when the shown text changed.
    void showData(QString text, std::function<void()> completion = {});

    // Draws the text, places it in the frame by the alignment and hands the
    // layer over. Nothing is handed over once the composition model is gone
    // or this handler is no longer the one installed under its id. A family
    // that draws more than the text beside it (icons, a fill) draws its own
    // layers here; every redraw of the text comes through this step.
    virtual void render(std::function<void()> completion = {});
    // The same for a picture the handler drew itself, placed at its origin
    // at its own size (a grid or a strip in place of the text), with the
    // rectangles where it differs from an earlier one when known.
    void renderImage(const QImage& image, std::function<void()> completion = {},
                     std::optional<CompositionLayer::Damage> damage = std::nullopt);

    // The layer the render step would hand over for an image of the text.
    // A text without a box whose lines and glyph places stay is drawn over
    // the last picture in the changed glyphs' cells: the same picture.
    std::shared_ptr<const CompositionLayer> makeLayer() const;
    // Whether the last layer's text was drawn by its changed glyphs alone.
    bool lastDrawWasPartial() const noexcept {
        return textRenderer_ ? textRenderer_->lastDrawWasPartial() : redrawing_.lastDrawWasPartial();
    }

protected:
    // The layer of an image of the text (a clear pixel for none), placed by
    // the alignment in the widget's box, with where it differs from the
    // image before it when known.
    std::shared_ptr<const CompositionLayer> placedLayer(std::optional<QImage> image,
                                                        std::optional<CompositionLayer::Damage> damage = std::nullopt) const;
    void setText(QString text) { text_ = std::move(text); }
    void storeCondition(const WidgetHandlerConnectionCondition& condition);
    // After a new connection condition is stored and before it is drawn: a
    // handler that sets its text itself, not through showData, sets it here.
    virtual void conditionDidChange() {}
    // What stands in place of the data while the condition holds it back;
    // the condition's own placeholder unless a family says otherwise.
    virtual QString placeholderText(const WidgetHandlerConnectionCondition& condition) const {
        return condition.placeholderText();
    }

private:
    WidgetTextAttributes attributes_;
    QString text_;
    std::optional<WidgetTextRenderer> textRenderer_;
    // The last picture of a text without a box: a next text that keeps its
    // lines and glyph places is drawn over it in the changed glyphs' cells.
    // Touched only where the layer is made (the widget handler queue).
    mutable WidgetTextRedrawing redrawing_;
    std::optional<WidgetAlignableData> alignable_;
    std::optional<WidgetConnectionData> connection_;
    WidgetHandlerConnectionCondition condition_ = WidgetHandlerConnectionCondition::unassigned();
};

} // namespace kestrin
