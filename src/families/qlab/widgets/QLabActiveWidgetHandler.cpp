#include "families/qlab/widgets/QLabActiveWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrin {

namespace {

using Layers = std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>>;

std::uint16_t slot(int base, std::size_t row) { return static_cast<std::uint16_t>(base + static_cast<int>(row)); }

std::set<std::uint16_t> allSlots() {
    std::set<std::uint16_t> slots;
    for (int s = 0; s < CompositionLayerSink::slotsPerHandler; ++s) slots.insert(static_cast<std::uint16_t>(s));
    return slots;
}

void addRowSlots(std::set<std::uint16_t>& slots, std::size_t row) {
    for (const int base : {0, 10, 20, 30}) slots.insert(slot(base, row));
}

double widest(const auto& images) {
    const auto entry = QLabCueIcons::widestImage(images);
    return entry ? entry->second.width() : 0.0;
}
double tallest(const auto& images) {
    const auto entry = QLabCueIcons::tallestImage(images);
    return entry ? entry->second.height() : 0.0;
}

} // namespace

bool QLabActiveWidgetHandler::CueBackground::matches(const QLabActiveCue& cue, bool even) const {
    return isRunning == (cue.state.kind == QLabCueState::Case::running) && type == cue.type &&
           continueMode == cue.continueMode && isRowEven == even;
}

QLabActiveWidgetHandler::QLabActiveWidgetHandler(const WidgetData& data, const WidgetTextFormatData& format,
                                                 const WidgetPlatformColors& colors,
                                                 const WidgetConnectionData& connection,
                                                 const QLabActiveWidgetData& qLabData, const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetHandler(data, resolution, std::move(composition)) {
    setUp(data, format, colors, connection, qLabData, resolution);
    text_ = widgetWaitingText();
}

void QLabActiveWidgetHandler::configure(const WidgetData& data, const WidgetTextFormatData& format,
                                        const WidgetPlatformColors& colors, const WidgetConnectionData& connection,
                                        const QLabActiveWidgetData& qLabData, const Resolution& resolution) {
    setUp(data, format, colors, connection, qLabData, resolution);
    text_.clear();
    // New sizes and colours reach every row at once, not at the next change of cues.
    forceRedraw_ = true;
    refreshConnectionCondition();
}

void QLabActiveWidgetHandler::setUp(const WidgetData& data, const WidgetTextFormatData& format,
                                    const WidgetPlatformColors& colors, const WidgetConnectionData& connection,
                                    const QLabActiveWidgetData& qLabData, const Resolution& resolution) {
    setResolution(resolution);
    setData(data);
    setOrigin(data.location);
    connection_ = connection;
    formatterText_ = WidgetTextTemplate(format.formatterText.value_or(QString()), WidgetTemplateTokens{3, 4, 5, 6, 7});
    formatterCustomLabel_ = format.customLabel;
    qLabData_ = qLabData;
    qLabData_.maxCues = std::clamp(qLabData.maxCues, 1, maximumRows);

    const QSizeF output = resolution.size();
    const double widthScale = output.width() > 0 ? output.width() / 1920.0 : 1.0;
    const double heightScale = output.height() > 0 ? output.height() / 1080.0 : 1.0;
    attributes_ = WidgetHandlerTextFormat::makeTextAttributes(format, colors, std::nullopt, heightScale);
    rowRect_ = QRectF(0, 0, data.size.width(), data.size.height() / qLabData_.maxCues);
    rowPaddingHorizontal_ = std::ceil(5 * widthScale);
    rowPaddingVertical_ = std::ceil(2 * heightScale);

    const QColor iconColor = qLabData.textColor;
    cueStateImages_ = QLabCueIcons::makeCueStateImages(format, heightScale, iconColor, std::nullopt);
    cueTypeImages_ = QLabCueIcons::makeCueTypeImages(format, heightScale, iconColor, std::nullopt);
    cueContinueModeImages_ = QLabCueIcons::makeCueContinueModeImages(format, heightScale, iconColor, std::nullopt);
    maxImageSize_ = QSizeF(std::max({widest(cueStateImages_), widest(cueTypeImages_), widest(cueContinueModeImages_)}),
                           std::max({tallest(cueStateImages_), tallest(cueTypeImages_), tallest(cueContinueModeImages_)}));

    const double p = rowPaddingHorizontal_;
    const double m = maxImageSize_.width();
    const double stateSlot = qLabData_.showStateIcon ? m + p : 0;
    cueTypeIconPadding_ = stateSlot + p;
    leadingTextPadding_ = stateSlot + (qLabData_.showTypeIcon ? m + p : 0) + p;
    trailingTextPadding_ = qLabData_.showContinueModeIcon ? 2 * p + m : p;

    oddRowBackgroundImage_ = solid(qLabData_.oddRowColor);
    evenRowBackgroundImage_ = solid(qLabData_.evenRowColor);
    runningProgressImage_ = solid(runningProgressColor());
    pausedProgressImage_ = solid(pausedProgressColor());
    textAttributes_ = WidgetHandlerTextFormat::makeTextAttributes(
        format, WidgetPlatformColors{qLabData.textColor, std::nullopt, std::nullopt}, std::nullopt, heightScale, 1.0);
    timingGlyphs_.clear();
    imagesNeedRender_ = true;
}

std::optional<QImage> QLabActiveWidgetHandler::timingImage(const QString& text) {
    const QSizeF output = resolution().size();
    const QSizeF limit(std::max(1.0, 2 * output.width()), std::max(1.0, 2 * output.height()));
    const auto whole = [&]() -> std::optional<QImage> {
        auto image = WidgetTextImage::generate(text, textAttributes_, limit);
        if (image) *image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return image;
    };
    // Measured on the kind of image the text is drawn into.
    static const QImage device = WidgetTextImage::makeImage(1, 1);
    const QFontMetricsF metrics(textAttributes_.font, &device);
    std::vector<std::pair<double, const QImage*>> glyphs;
    double advance = 0;
    int height = 0;
    for (const QChar c : text) {
        auto found = timingGlyphs_.find(c);
        if (found == timingGlyphs_.end()) {
            // Only the few characters of a time are kept.
            if (timingGlyphs_.size() > 64) timingGlyphs_.clear();
            std::optional<TimingGlyph> glyph;
            if (auto image = WidgetTextImage::generate(QString(c), textAttributes_, limit))
                glyph = TimingGlyph{image->convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                    metrics.horizontalAdvance(c)};
            found = timingGlyphs_.insert(c, std::move(glyph));
        }
        if (!*found) return whole();
        glyphs.emplace_back(advance, &(*found)->image);
        advance += (*found)->advance;
        height = std::max(height, (*found)->image.height());
    }
    // As wide as the laid-out text, each glyph where the layout puts it.
    const int width = static_cast<int>(std::min(std::ceil(advance), limit.width()));
    if (glyphs.empty() || width < 1 || height < 1) return std::nullopt;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDotsPerMeterX(glyphs.front().second->dotsPerMeterX());
    image.setDotsPerMeterY(glyphs.front().second->dotsPerMeterY());
    image.fill(0);
    QPainter painter(&image);
    for (const auto& [x, glyph] : glyphs) painter.drawImage(QPoint(static_cast<int>(std::lround(x)), 0), *glyph);
    return image;
}

QImage QLabActiveWidgetHandler::composeRow(const QImage& background, const QImage* bar,
                                           const std::optional<QImage>& icons) const {
    QImage image = background.copy();
    QPainter painter(&image);
    if (bar) painter.drawImage(QPointF(0, 0), *bar, QRectF(0, 0, bar->width(), rowRect_.height()));
    if (icons) painter.drawImage(QPointF(0, 0), *icons);
    return image;
}

QImage QLabActiveWidgetHandler::solid(const QColor& color) const {
    const int w = std::clamp(static_cast<int>(std::ceil(rowRect_.width())), 1, WidgetTextImage::maximumSide);
    const int h = std::clamp(static_cast<int>(std::ceil(rowRect_.height())), 1, WidgetTextImage::maximumSide);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color.isValid() ? color : QColor(Qt::black));
    return image;
}

bool QLabActiveWidgetHandler::connected() const {
    return condition_.status() && condition_.status()->statusCase() == ConnectionStatus::Case::connected;
}

void QLabActiveWidgetHandler::refreshConnectionCondition() {
    postToMain([host = composition(), self = std::weak_ptr<WidgetHandler>(shared_from_this()),
                connectionId = connection_.connectionId] {
        const auto owner = host.lock();
        const auto condition =
            owner ? owner->connectionCondition(connectionId) : WidgetHandlerConnectionCondition::unassigned();
        widgetHandlerQueue()->async([self, condition] {
            if (const auto handler = std::dynamic_pointer_cast<QLabActiveWidgetHandler>(self.lock()))
                handler->applyConnectionCondition(condition);
        });
    });
}

void QLabActiveWidgetHandler::applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) {
    condition_ = condition;
    if (condition.isUnassigned() || !condition.letsDataThrough()) {
        text_ = condition.placeholderText();
    } else if (!connected()) {
        text_ = localized("WIDGET_QLAB_NO_CONNECTION_WARNING");
    } else {
        text_.clear();
    }
    if (text_.isEmpty() && lastActiveCues_) {
        // Rows come back from the last list, rebuilt at the current size.
        rebuildRows(*lastActiveCues_, {});
        return;
    }
    render(true, std::nullopt);
}

void QLabActiveWidgetHandler::update(const std::vector<QLabActiveCue>& activeCues) {
    if (!connected()) return;
    rebuildRows(activeCues, {});
}

void QLabActiveWidgetHandler::rebuildRows(const std::vector<QLabActiveCue>& activeCues, Slots removing) {
    std::vector<const QLabActiveCue*> kept;
    for (const auto& cue : activeCues)
        if (!qLabData_.showRootCuesOnly || cue.isRoot) kept.push_back(&cue);
    const auto count = static_cast<std::size_t>(qLabData_.maxCues);
    if (kept.size() > count) kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(count));
    if (qLabData_.sortOrder == QLabActiveOrder::recentFirst) std::reverse(kept.begin(), kept.end());
    const auto& rows = kept;
    std::set<QUuid> ids;
    for (const auto* cue : kept) ids.insert(cue->id);

    // Cues that left free their texts and images, whatever the count.
    for (const auto& id : cueIds_) {
        if (ids.count(id)) continue;
        cueTexts_.remove(id);
        cueTimings_.remove(id);
        cueBackgrounds_.erase(id);
    }
    cueIds_.clear();
    const auto now = QLabCueState::Clock::now();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& cue = *rows[r];
        cueIds_.push_back(cue.id);
        cueTexts_.insert(cue.id, QLabActiveRows::rowText(formatterText_, cue, formatterCustomLabel_));
        cueTimings_.insert(cue.id, QLabActiveRows::makeCueTiming(cue, now));
        const bool even = r % 2 == 0;
        const auto found = cueBackgrounds_.find(cue.id);
        if (!imagesNeedRender_ && found != cueBackgrounds_.end() && found->second.matches(cue, even)) continue;
        CueBackground background;
        background.isRunning = cue.state.kind == QLabCueState::Case::running;
        background.type = cue.type;
        background.continueMode = cue.continueMode;
        background.isRowEven = even;
        const QImage& fill = even ? oddRowBackgroundImage_ : evenRowBackgroundImage_;
        const auto icons = makeRowIcons(cue);
        background.plainImage = composeRow(fill, nullptr, icons);
        if (qLabData_.showProgress)
            background.barImage =
                composeRow(fill, background.isRunning ? &runningProgressImage_ : &pausedProgressImage_, icons);
        background.generation = nextGeneration_++;
        cueBackgrounds_[cue.id] = std::move(background);
    }
    if (imagesNeedRender_ && !qLabData_.showTiming && !rows.empty())
        for (int s = 10; s < 30; ++s) removing.insert(static_cast<std::uint16_t>(s));
    imagesNeedRender_ = false;
    lastActiveCues_ = activeCues;
    render(true, std::move(removing));
}

void QLabActiveWidgetHandler::tick(std::chrono::system_clock::time_point) { tickAt(QLabCueState::Clock::now()); }

void QLabActiveWidgetHandler::tickAt(QLabCueState::Clock::time_point now) {
    if (!connected() || !lastActiveCues_ || (!qLabData_.showProgress && !qLabData_.showTiming)) return;
    bool changed = false;
    for (const auto& cue : *lastActiveCues_) {
        const auto found = cueTimings_.find(cue.id);
        if (found == cueTimings_.end()) continue;
        auto timing = QLabActiveRows::makeCueTiming(cue, now);
        if (timing == *found) continue;
        *found = std::move(timing);
        changed = true;
    }
    if (changed) render(false, std::nullopt);
}

std::optional<QImage> QLabActiveWidgetHandler::makeRowIcons(const QLabActiveCue& cue) const {
    if (!qLabData_.showStateIcon && !qLabData_.showTypeIcon && !qLabData_.showContinueModeIcon) return std::nullopt;
    QImage image = solid(Qt::transparent);
    image.fill(Qt::transparent);
    const double W = rowRect_.width();
    const double H = rowRect_.height();
    const double m = maxImageSize_.width();
    const double p = rowPaddingHorizontal_;
    QPainter painter(&image);
    const auto draw = [&](const QImage* icon, auto x) {
        if (icon) painter.drawImage(QPointF(x(icon->width()), (H - icon->height()) * 0.5), *icon);
    };
    const auto find = [](const auto& images, const auto& key) -> const QImage* {
        const auto it = images.find(key);
        return it == images.end() ? nullptr : &it->second;
    };
    if (qLabData_.showStateIcon)
        draw(find(cueStateImages_, cue.state.kind == QLabCueState::Case::running),
             [&](double w) { return (m - w) * 0.5 + p; });
    if (qLabData_.showTypeIcon)
        draw(find(cueTypeImages_, cue.type), [&](double w) { return (m - w) * 0.5 + cueTypeIconPadding_; });
    if (qLabData_.showContinueModeIcon)
        draw(find(cueContinueModeImages_, cue.continueMode), [&](double w) { return W - p - w - (m - w) * 0.5; });
    return image;
}

std::shared_ptr<const CompositionLayer> QLabActiveWidgetHandler::textLayer(const QString& text, double x, double y,
                                                                           bool topAligned, double rowTop) const {
    const QSizeF output = resolution().size();
    const QSizeF limit(std::max(1.0, 2 * output.width()), std::max(1.0, 2 * output.height()));
    auto image = WidgetTextImage::generate(text, textAttributes_, limit);
    if (!image || image->isNull()) return nullptr;
    if (!topAligned) y = rowTop + (rowRect_.height() - image->height()) * 0.5;
    auto layer = std::make_shared<CompositionLayer>();
    layer->frame = QRectF(x, y, image->width(), image->height());
    layer->image = std::move(*image);
    return layer;
}

void QLabActiveWidgetHandler::render(bool drawTexts, std::optional<Slots> removing) {
    Layers layers;
    Slots remove = removing.value_or(Slots{});
    const QPointF at = origin();
    if (!text_.isEmpty()) {
        if (!drawTexts) return;
        // One placeholder stands for the whole widget; the rows' state stays.
        if (!drawn_.empty() || placeholderShown_ || !cueIds_.empty()) remove = allSlots();
        drawn_.clear();
        const QSizeF output = resolution().size();
        const auto image = WidgetTextImage::generate(
            text_, attributes_, QSizeF(std::max(1.0, 2 * output.width()), std::max(1.0, 2 * output.height())));
        if (image && !image->isNull()) {
            auto layer = std::make_shared<CompositionLayer>();
            layer->frame = QRectF(at.x(), at.y(), image->width(), image->height());
            layer->image = *image;
            layers.emplace_back(30, std::move(layer));
        }
        placeholderShown_ = true;
        forceRedraw_ = true;
        handOver(remove.empty() ? std::nullopt : std::optional(remove), std::move(layers));
        return;
    }
    if (placeholderShown_) {
        remove.insert(30);
        placeholderShown_ = false;
    }
    if (forceRedraw_) {
        // The old layers may be of another size or colour: every row anew.
        if (!drawn_.empty()) remove = allSlots();
        drawn_.clear();
        forceRedraw_ = false;
        drawTexts = true;
    }
    // Rows that are gone.
    for (std::size_t r = cueIds_.size(); r < drawn_.size(); ++r) addRowSlots(remove, r);
    drawn_.resize(std::min(drawn_.size(), cueIds_.size()));
    const double textWidth = rowRect_.width() - leadingTextPadding_ - trailingTextPadding_;
    for (std::size_t r = 0; r < cueIds_.size(); ++r) {
        const auto& id = cueIds_[r];
        const auto text = cueTexts_.constFind(id);
        const auto timing = cueTimings_.constFind(id);
        const auto background = cueBackgrounds_.find(id);
        if (text == cueTexts_.constEnd() || timing == cueTimings_.constEnd() || background == cueBackgrounds_.end())
            continue;
        if (drawn_.size() <= r) drawn_.resize(r + 1);
        auto& drawn = drawn_[r];
        const bool newRow = drawn.id != id;
        const double y0 = at.y() + static_cast<double>(r) * rowRect_.height();

        if ((drawTexts || newRow) && (newRow || drawn.text != *text)) {
            const QString shown = QLabActiveRows::truncateWithEllipsis(*text, textAttributes_.font, textWidth);
            if (auto layer = textLayer(shown, at.x() + leadingTextPadding_, y0 + rowPaddingVertical_,
                                       qLabData_.showTiming, y0))
                layers.emplace_back(slot(30, r), std::move(layer));
            else
                remove.insert(slot(30, r));
            drawn.text = *text;
        }
        const bool showsTiming = qLabData_.showTiming && timing->leading && timing->trailing;
        if (showsTiming) {
            const auto timingLayer = [&](const QString& value, bool leading) -> std::shared_ptr<const CompositionLayer> {
                auto image = timingImage(value);
                if (!image) return nullptr;
                auto placed = std::make_shared<CompositionLayer>();
                const double x = leading ? at.x() + leadingTextPadding_
                                         : at.x() + rowRect_.width() - trailingTextPadding_ - image->width();
                placed->frame = QRectF(x, y0 + rowRect_.height() - rowPaddingVertical_ - image->height(),
                                       image->width(), image->height());
                placed->image = std::move(*image);
                return placed;
            };
            if (newRow || drawn.timing.leading != timing->leading) {
                if (auto layer = timingLayer(*timing->leading, true)) layers.emplace_back(slot(20, r), std::move(layer));
            }
            if (newRow || drawn.timing.trailing != timing->trailing) {
                if (auto layer = timingLayer(*timing->trailing, false))
                    layers.emplace_back(slot(10, r), std::move(layer));
            }
        } else if (!newRow && drawn.timing.leading && drawn.timing.trailing) {
            remove.insert(slot(10, r));
            remove.insert(slot(20, r));
        }
        const auto& parts = background->second;
        const auto progress = [&](const QLabCueTiming& t) {
            return parts.barImage && t.progress && *t.progress > 0 ? t.progress : std::nullopt;
        };
        // The bar moves by whole pixels, so a tick between two redraws nothing.
        const auto barWidth = [&](const QLabCueTiming& t) {
            const auto p = progress(t);
            return p ? static_cast<int>(std::lround(*p * rowRect_.width())) : -1;
        };
        if (newRow || drawn.background != parts.generation || barWidth(drawn.timing) != barWidth(*timing)) {
            QImage image = parts.plainImage;
            if (const int w = std::min(barWidth(*timing), image.width()); w > 0) {
                // The bar's columns from the full-bar row, the rest from the plain one.
                image = QImage(parts.plainImage.size(), parts.plainImage.format());
                const auto barBytes = static_cast<std::size_t>(w) * 4;
                const auto restBytes = static_cast<std::size_t>(image.width() - w) * 4;
                for (int y = 0; y < image.height(); ++y) {
                    std::memcpy(image.scanLine(y), parts.barImage->constScanLine(y), barBytes);
                    std::memcpy(image.scanLine(y) + barBytes, parts.plainImage.constScanLine(y) + barBytes,
                                restBytes);
                }
            }
            auto layer = std::make_shared<CompositionLayer>();
            layer->frame = QRectF(at.x(), y0, image.width(), image.height());
            layer->image = std::move(image);
            layers.emplace_back(slot(0, r), std::move(layer));
            drawn.background = parts.generation;
        }
        drawn.id = id;
        drawn.timing = *timing;
    }
    if (layers.empty() && remove.empty()) return;
    handOver(remove.empty() ? std::nullopt : std::optional(remove), std::move(layers));
}

void QLabActiveWidgetHandler::handOver(std::optional<Slots> removing, Layers layers) {
    const auto host = composition().lock();
    if (!host || !host->isInstalled(*this)) return;
    const auto sink = host->layerSink();
    if (!sink) return;
    sink->updateCompositionLayers(std::move(removing), std::move(layers), id(), {});
}

} // namespace kestrin
