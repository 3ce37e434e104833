#include "models/layout/widgets/WidgetHandler.h"

#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

std::shared_ptr<SerialQueue> widgetHandlerQueue() {
    // A thread of its own: the widget clock shares it (100 ticks a second),
    // so a tick and the redraw it causes wake one thread, not two of the pool.
    static const auto queue = SerialQueue::named(QueueLabels::widgetHandler, SerialQueue::Kind::ownThread);
    return queue;
}

std::optional<QUuid> WidgetTextHandler::connectionId() const {
    if (connection_) return connection_->connectionId;
    return std::nullopt;
}

void WidgetTextHandler::configureText(const WidgetData& data, const Resolution& resolution,
                                      const std::optional<WidgetAlignableData>& alignable,
                                      const WidgetTextFormatData& format, const WidgetPlatformColors& colors,
                                      const std::optional<WidgetConnectionData>& connection) {
    setData(data);
    setOrigin(data.location);
    setResolution(resolution);
    alignable_ = alignable;
    connection_ = connection;
    const double scale = resolution.height() > 0 ? resolution.size().height() / 1080.0 : 1.0;
    attributes_ = WidgetHandlerTextFormat::makeTextAttributes(format, colors, alignable, scale);
    text_ = widgetWaitingText();
    redrawing_.forget();
    const bool bounded = alignable && alignable->wrapping != WidgetWrapping::overflow;
    if (!bounded) {
        textRenderer_.reset();
        return;
    }
    // The box never exceeds twice the output frame, whatever a document says.
    const double maxW = std::max(1.0, 2.0 * resolution.size().width());
    const double maxH = std::max(1.0, 2.0 * resolution.size().height());
    const double w = std::isfinite(data.size.width()) ? std::min(data.size.width(), maxW) : data.size.width();
    const double h = std::isfinite(data.size.height()) ? std::min(data.size.height(), maxH) : data.size.height();
    if (textRenderer_) {
        textRenderer_->update(attributes_, w, h);
    } else {
        textRenderer_.emplace(attributes_, QSizeF(w, h));
    }
}

void WidgetTextHandler::letGoOfKeptDrawings() { redrawing_.letGoOfKept(); }

void WidgetTextHandler::storeCondition(const WidgetHandlerConnectionCondition& condition) {
    condition_ = condition;
    // A usable condition leaves the text: the next data replaces the waiting
    // text or the placeholder, so nothing stale comes back.
    if (!condition_.letsDataThrough()) text_ = placeholderText(condition_);
}

void WidgetTextHandler::refreshConnectionCondition() {
    if (!connection_) return;
    postToMain([host = composition(), self = std::weak_ptr<WidgetHandler>(shared_from_this()),
                connectionId = connection_->connectionId] {
        const auto owner = host.lock();
        const auto condition =
            owner ? owner->connectionCondition(connectionId) : WidgetHandlerConnectionCondition::unassigned();
        widgetHandlerQueue()->async([self, condition] {
            if (const auto handler = std::static_pointer_cast<WidgetTextHandler>(self.lock()))
                handler->applyConnectionCondition(condition);
        });
    });
}

void WidgetTextHandler::applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) {
    storeCondition(condition);
    conditionDidChange();
    render();
}

void WidgetTextHandler::showData(QString text, std::function<void()> completion) {
    if (text.isEmpty()) text = QStringLiteral(" ");
    if (connection_ && !condition_.letsDataThrough()) text = placeholderText(condition_);
    if (text == text_) return;
    text_ = std::move(text);
    render(std::move(completion));
}

std::shared_ptr<const CompositionLayer> WidgetTextHandler::makeLayer() const {
    std::optional<QImage> image;
    std::optional<CompositionLayer::Damage> damage;
    if (textRenderer_) {
        auto& renderer = const_cast<WidgetTextRenderer&>(*textRenderer_);
        image = renderer.draw(text_);
        damage = renderer.lastDamage();
    } else {
        const QSizeF frame = resolution().size();
        image = redrawing_.generate(text_, attributes_, QSizeF(2 * frame.width(), 2 * frame.height()));
        damage = redrawing_.lastDamage();
    }
    return placedLayer(std::move(image), image ? std::move(damage) : std::nullopt);
}

std::shared_ptr<const CompositionLayer> WidgetTextHandler::placedLayer(std::optional<QImage> image,
                                                                       std::optional<CompositionLayer::Damage> damage) const {
    if (!image) {
        QImage clear = WidgetTextImage::makeImage(1, 1);
        clear.fill(Qt::transparent);
        image = std::move(clear);
    }
    const double w = image->width();
    const double h = image->height();
    const double x0 = origin().x();
    const double y0 = origin().y();
    const double bw = data().size.width();
    const double bh = data().size.height();
    const auto alignment = alignable_ ? alignable_->alignment : WidgetAlignment::topLeading;
    const double y = row(alignment) == 0 ? y0 : row(alignment) == 1 ? y0 - 0.5 * (h - bh) : y0 + bh - h;
    const double x = column(alignment) == 0 ? x0 : column(alignment) == 1 ? x0 - 0.5 * (w - bw) : x0 + bw - w;
    auto layer = std::make_shared<CompositionLayer>();
    layer->image = std::move(*image);
    layer->frame = QRectF(x, y, w, h);
    layer->damage = std::move(damage);
    return layer;
}

namespace {
// The layer goes to the recording only while the composition model holds
// this handler as the installed one under its id.
std::shared_ptr<CompositionLayerSink> installedSink(const WidgetHandler& handler) {
    const auto host = handler.composition().lock();
    if (!host || !host->isInstalled(handler)) return nullptr;
    return host->layerSink();
}
} // namespace

void WidgetTextHandler::render(std::function<void()> completion) {
    if (const auto sink = installedSink(*this)) sink->updateCompositionLayer(makeLayer(), id(), std::move(completion));
}

void WidgetTextHandler::renderImage(const QImage& image, std::function<void()> completion,
                                    std::optional<CompositionLayer::Damage> damage) {
    const auto sink = installedSink(*this);
    if (!sink) return;
    auto layer = std::make_shared<CompositionLayer>();
    layer->image = image;
    layer->damage = std::move(damage);
    layer->frame = QRectF(origin(), QSizeF(image.width(), image.height()));
    sink->updateCompositionLayer(std::move(layer), id(), std::move(completion));
}

} // namespace kestrin
