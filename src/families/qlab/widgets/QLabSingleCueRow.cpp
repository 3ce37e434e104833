/*
 * Draws one cue's row in steps: configure() makes the icon sets, showIcons() or hideIcons() picks
 * the current pair, makeLayers() lays icons and text side by side, and render() hands the pieces
 * to the host's sink. The picked icons outlive a configure(), so new settings reach them only with
 * the next showIcons(). The row remembers which slots it last handed over, so that render() can
 * ask for the removal of those no longer drawn.
 */
#include "families/qlab/widgets/QLabSingleCueRow.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrin {

namespace {

// The key may itself be empty: a cue without a type or mode is looked up like any other key, and a
// key without an entry gives no icon.
template <class Images, class Key>
std::optional<QImage> imageOf(const Images& images, const Key& key) {
    const auto found = images.find(key);
    if (found == images.end()) return std::nullopt;
    return found->second;
}

// An empty set counts as height 0, so it never raises the row.
double tallest(const auto& images) {
    const auto entry = QLabCueIcons::tallestImage(images);
    return entry ? entry->second.height() : 0.0;
}

// Whether two drawn icons differ: presence, or the pixels behind them.
bool differs(const std::optional<QImage>& a, const std::optional<QImage>& b) {
    // Once presence is equal, two absent icons do not differ. Copies of a QImage share a cache
    // key, while a freshly made set has new keys, so the same icon counts as changed after
    // configure().
    if (a.has_value() != b.has_value()) return true;
    return a && a->cacheKey() != b->cacheKey();
}

} // namespace

void QLabSingleCueRow::configure(const CueListWidgetHandlerSettings& settings, const Resolution& resolution) {
    const auto& format = settings.format;
    const auto& colors = settings.colors;
    // An output 2160 high gives scale 2.0; an output without height falls back to 1.0 rather than
    // shrinking the icons to nothing.
    const double scale = resolution.height() > 0 ? resolution.size().height() / 1080.0 : 1.0;
    typeImages_ = QLabCueIcons::makeCueTypeImages(format, scale, colors.text, colors.glow);
    continueModeImages_ = QLabCueIcons::makeCueContinueModeImages(format, scale, colors.text, colors.glow);
    // The state icons only take part in the row's height.
    const auto stateImages = QLabCueIcons::makeCueStateImages(format, scale, colors.text, colors.glow);
    // Taken over all icons of the sets, not just the pair shown, so the row keeps its height when
    // the cue's type or mode changes.
    maxImageHeight_ = std::max({0.0, tallest(stateImages), tallest(typeImages_), tallest(continueModeImages_)});
    // With a glow colour the row has no fill piece at all.
    fillColor_ = colors.glow ? std::nullopt : colors.fill;
}

bool QLabSingleCueRow::showIcons(const QLabActiveCue* cue, bool typeIcon, bool continueModeIcon) {
    std::optional<QImage> type;
    std::optional<QImage> mode;
    if (typeIcon) type = imageOf(typeImages_, cue ? cue->type : std::nullopt);
    if (continueModeIcon) mode = imageOf(continueModeImages_, cue ? cue->continueMode : std::nullopt);
    // Compared before the members are overwritten below; afterwards the old icons are gone.
    const bool changed = differs(type, typeImage_) || differs(mode, continueModeImage_);
    typeImage_ = std::move(type);
    continueModeImage_ = std::move(mode);
    return changed;
}

bool QLabSingleCueRow::hideIcons() {
    const bool changed = typeImage_ || continueModeImage_;
    typeImage_.reset();
    continueModeImage_.reset();
    return changed;
}

std::shared_ptr<const CompositionLayer>
QLabSingleCueRow::iconLayer(const std::optional<QImage>& image, double x, double y,
                            std::shared_ptr<const CompositionLayer>& kept) const {
    if (!image) {
        kept.reset();
        return nullptr;
    }
    const QRectF frame(x, y, image->width(), image->height());
    // A layer already handed out is const and shared, so a moved or changed icon gets a new layer
    // instead of an edit to the kept one.
    if (!kept || kept->frame != frame || kept->image.cacheKey() != image->cacheKey()) {
        auto layer = std::make_shared<CompositionLayer>();
        layer->image = *image;
        layer->frame = frame;
        kept = std::move(layer);
    }
    return kept;
}

QLabSingleCueRow::Layers QLabSingleCueRow::makeLayers(const WidgetTextHandler& handler) const {
    const QSizeF output = handler.resolution().size();
    // Text may grow to twice the output each way; the floor of 1 keeps the limit usable for an
    // output of size zero.
    const QSizeF limit(std::max(1.0, 2 * output.width()), std::max(1.0, 2 * output.height()));
    auto text = WidgetTextImage::generate(handler.text(), handler.attributes(), limit);
    // Empty text still yields a transparent 1 by 1 image, so the text slot is part of every
    // result.
    if (!text || text->isNull()) {
        QImage clear = WidgetTextImage::makeImage(1, 1);
        clear.fill(Qt::transparent);
        text = std::move(clear);
    }
    const double typeW = typeImage_ ? typeImage_->width() : 0;
    const double modeW = continueModeImage_ ? continueModeImage_->width() : 0;
    const double textW = text->width();
    const double rowH = std::max<double>(text->height(), maxImageHeight_);
    const double total = typeW + textW + modeW;

    const QPointF origin = handler.origin();
    const double W = handler.data().size.width();
    const double H = handler.data().size.height();
    const auto alignment = handler.alignable() ? handler.alignable()->alignment : WidgetAlignment::topLeading;
    const int r = row(alignment);
    const int c = column(alignment);
    // A piece of height h centred in the first row band, the box, or the last row band.
    const auto yFor = [&](double h) {
        // With a row 60 high, a box 200 high and a piece 40 high, the piece starts 10, 80 or 150
        // below the origin for top, middle and bottom.
        if (r == 0) return origin.y() + (rowH - h) / 2;
        if (r == 1) return origin.y() + (H - h) / 2;
        return origin.y() + H - h - (rowH - h) / 2;
    };
    // With a box 400 wide and a run of 300, the offset is 0, 50 or 100. A run wider than the box
    // gives a negative offset, so it overhangs on both sides when centred and on the leading side
    // when trailing.
    const double x0 = c == 0 ? origin.x() : c == 1 ? origin.x() + (W - total) / 2 : origin.x() + W - total;

    Layers layers;
    if (auto layer = iconLayer(typeImage_, x0, yFor(typeImage_ ? typeImage_->height() : 0), typeLayer_))
        layers.emplace_back(typeSlot, std::move(layer));
    if (auto layer = iconLayer(continueModeImage_, x0 + typeW + textW,
                               yFor(continueModeImage_ ? continueModeImage_->height() : 0), continueModeLayer_))
        layers.emplace_back(continueModeSlot, std::move(layer));
    auto textLayer = std::make_shared<CompositionLayer>();
    // The frame reads the text's size, so it is set before the image is moved out on the next
    // line.
    textLayer->frame = QRectF(x0 + typeW, yFor(text->height()), textW, text->height());
    textLayer->image = std::move(*text);
    layers.emplace_back(textSlot, std::move(textLayer));
    if (fillColor_) {
        const int w = std::max(1, static_cast<int>(std::ceil(total)));
        const int h = std::max(1, static_cast<int>(std::ceil(rowH)));
        QImage fill = WidgetTextImage::makeImage(w, h);
        fill.fill(*fillColor_);
        const double y = r == 0 ? origin.y() : r == 1 ? origin.y() + (H - rowH) / 2 : origin.y() + H - rowH;
        auto layer = std::make_shared<CompositionLayer>();
        layer->frame = QRectF(x0, y, w, h);
        layer->image = std::move(fill);
        layers.emplace_back(fillSlot, std::move(layer));
    }
    return layers;
}

void QLabSingleCueRow::render(const WidgetTextHandler& handler, std::function<void()> completion) {
    const auto host = handler.composition().lock();
    if (!host || !host->isInstalled(handler)) return;
    const auto sink = host->layerSink();
    if (!sink) return;
    auto layers = makeLayers(handler);
    std::set<std::uint16_t> now;
    for (const auto& [slot, layer] : layers) now.insert(slot);
    std::set<std::uint16_t> gone;
    // If slots 0 to 3 were drawn and now only 0 and 2 are, 1 and 3 are gone. Both sets are
    // ordered, as set_difference requires.
    std::set_difference(drawn_.begin(), drawn_.end(), now.begin(), now.end(), std::inserter(gone, gone.end()));
    // Reached only when a sink takes the row; an early return above leaves the record as it was
    // for the next difference.
    drawn_ = std::move(now);
    sink->updateCompositionLayers(gone.empty() ? std::nullopt : std::optional(std::move(gone)), std::move(layers),
                                  handler.id(), std::move(completion));
}

} // namespace kestrin
