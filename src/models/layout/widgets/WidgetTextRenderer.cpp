#include "models/layout/widgets/WidgetTextRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrin {

namespace {

// 72 dots per inch, so that a point is a pixel.
constexpr int dotsPerMeter = 2835;
// No widget bitmap beyond this many bytes (the largest output, twice).
constexpr std::int64_t maximumBytes = std::int64_t(2) * 16384 * 16384 * 4;

const QImage& measuringDevice() {
    thread_local const QImage device = WidgetTextImage::makeImage(1, 1);
    return device;
}

struct LaidOutLine {
    QTextLine line;
    std::size_t layout;
};

// The text laid out into lines of at most width (unbounded when width is
// not positive), one QTextLayout per paragraph.
class Layout {
public:
    Layout(const QString& text, const WidgetTextAttributes& attributes, double width, const QPaintDevice* device)
        : attributes_(attributes) {
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        layouts_.reserve(paragraphs.size());
        QTextOption option;
        option.setAlignment(attributes.horizontalAlignment.value_or(Qt::AlignLeft));
        const bool bounded = width > 0;
        const bool truncating = attributes.lineBreak == WidgetLineBreak::truncateTail ||
                                attributes.lineBreak == WidgetLineBreak::truncateMiddle ||
                                attributes.lineBreak == WidgetLineBreak::truncateHead;
        if (!bounded || truncating) {
            option.setWrapMode(QTextOption::NoWrap);
        } else if (attributes.lineBreak == WidgetLineBreak::characterWrap) {
            option.setWrapMode(QTextOption::WrapAnywhere);
        } else {
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        }
        const QFontMetricsF metrics(attributes.font, const_cast<QPaintDevice*>(device));
        const Qt::TextElideMode elide = attributes.lineBreak == WidgetLineBreak::truncateTail     ? Qt::ElideRight
                                        : attributes.lineBreak == WidgetLineBreak::truncateMiddle ? Qt::ElideMiddle
                                                                                                  : Qt::ElideLeft;
        QStringList shown;
        shown.reserve(paragraphs.size());
        for (const QString& paragraph : paragraphs) {
            shown.push_back(bounded && truncating ? metrics.elidedText(paragraph, elide, width) : paragraph);
        }
        double lineWidth = width;
        if (!bounded) {
            // Unbounded text: every line as wide as the widest, so that the
            // alignment places shorter lines within the text's own extent.
            lineWidth = 0;
            for (const QString& paragraph : shown) {
                QTextLayout measure(paragraph, attributes.font, const_cast<QPaintDevice*>(device));
                measure.setTextOption(option);
                measure.beginLayout();
                QTextLine line = measure.createLine();
                if (line.isValid()) {
                    line.setLineWidth(1e7);
                    lineWidth = std::max(lineWidth, line.naturalTextWidth());
                }
                measure.endLayout();
            }
            lineWidth = std::max(lineWidth, 1.0);
        }
        double y = 0;
        for (const QString& paragraph : shown) {
            auto& layout = layouts_.emplace_back(
                std::make_unique<QTextLayout>(paragraph, attributes.font, const_cast<QPaintDevice*>(device)));
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            while (true) {
                QTextLine line = layout->createLine();
                if (!line.isValid()) break;
                line.setLineWidth(lineWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
                naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
                lines_.push_back({line, layouts_.size() - 1});
            }
            layout->endLayout();
        }
        height_ = y;
    }

    double height() const noexcept { return height_; }
    double naturalWidth() const noexcept { return naturalWidth_; }

    // Draws the lines that fit the height (all with a non-positive limit),
    // offset by origin, with their fill and glow.
    void draw(QImage& image, QPointF origin, double heightLimit) const {
        std::vector<const LaidOutLine*> shown;
        for (const auto& l : lines_) {
            if (heightLimit > 0 && l.line.y() + l.line.height() > heightLimit + 0.01) break;
            shown.push_back(&l);
        }
        if (attributes_.fillColor) {
            QPainter painter(&image);
            for (const auto* l : shown) {
                QRectF rect = l->line.naturalTextRect().translated(origin);
                painter.fillRect(rect, *attributes_.fillColor);
            }
        }
        if (attributes_.glowColor && attributes_.glowRadius > 0) drawGlow(image, origin, shown);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(attributes_.foreground);
        for (const auto* l : shown) l->line.draw(&painter, origin);
    }

private:
    void drawGlow(QImage& image, QPointF origin, const std::vector<const LaidOutLine*>& shown) const {
        const double sigma = attributes_.glowRadius / 2;
        const int half = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2)));
        // Only the rows the text reaches, and the glow below it, are blurred.
        const int rows = std::min(image.height(), int(std::ceil(height_)) + 3 * half + 1);
        QImage mask(image.width(), rows, QImage::Format_Alpha8);
        mask.setDotsPerMeterX(dotsPerMeter);
        mask.setDotsPerMeterY(dotsPerMeter);
        mask.fill(0);
        {
            QPainter painter(&mask);
            painter.setPen(Qt::black);
            for (const auto* l : shown) l->line.draw(&painter, origin);
        }
        // Three passes spread the text's ink by at most 3 x half on each side:
        // the columns beyond stay 0, so only the text's extent and that
        // margin are blurred.
        int from = image.width();
        int to = 0;
        for (const auto* l : shown) {
            const QRectF ink = l->line.naturalTextRect().translated(origin);
            from = std::min(from, int(std::floor(ink.left())) - 2);
            to = std::max(to, int(std::ceil(ink.right())) + 2);
        }
        // Glyphs may reach beyond their advance: a font-size's worth of room.
        const int room = int(std::ceil(attributes_.font.pixelSize() > 0 ? attributes_.font.pixelSize()
                                                                            : attributes_.font.pointSizeF())) +
                         3 * half + 1;
        from = std::max(0, from - room);
        to = std::min(image.width(), to + room);
        if (from >= to) {
            from = 0;
            to = image.width();
        }
        blur(mask, half, rows, from, to);
        blur(mask, half, rows, from, to);
        blur(mask, half, rows, from, to);
        const QRect area(0, 0, image.width(), rows);
        QImage tinted(area.size(), QImage::Format_RGBA8888_Premultiplied);
        tinted.fill(*attributes_.glowColor);
        {
            QPainter painter(&tinted);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, mask, 0, 0, area.width(), area.height());
        }
        QPainter painter(&image);
        painter.drawImage(0, 0, tinted);
    }

    // One horizontal and one vertical box pass of the given half width over
    // the first rows of the mask, columns from ... to - 1 (those beyond hold
    // 0 and stay so); both run along rows, so memory is read in order. The
    // mean is read from a table: exact, without a division per sample.
    static void blur(QImage& mask, int half, int rows, int from, int to) {
        const int w = to - from;
        const int h = std::min(rows, mask.height());
        const int window = 2 * half + 1;
        std::vector<std::uint8_t> mean(static_cast<std::size_t>(255 * window + 1));
        for (std::size_t sum = 0; sum < mean.size(); ++sum) mean[sum] = static_cast<std::uint8_t>(sum / window);
        std::vector<std::uint8_t> line(w);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = mask.scanLine(y) + from;
            std::copy(row, row + w, line.begin());
            int sum = 0;
            for (int x = 0; x <= std::min(half, w - 1); ++x) sum += line[x];
            for (int x = 0; x < w; ++x) {
                row[x] = mean[static_cast<std::size_t>(sum)];
                const int out = x - half;
                const int in = x + half + 1;
                if (out >= 0) sum -= line[out];
                if (in < w) sum += line[in];
            }
        }
        // Vertical: running column sums, row by row, from a copy of the input rows.
        std::vector<std::uint8_t> source(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) std::copy(mask.constScanLine(y) + from, mask.constScanLine(y) + to, &source[std::size_t(y) * w]);
        std::vector<int> sums(w, 0);
        for (int y = 0; y <= std::min(half, h - 1); ++y) {
            const std::uint8_t* in = &source[std::size_t(y) * w];
            for (int x = 0; x < w; ++x) sums[x] += in[x];
        }
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = mask.scanLine(y) + from;
            for (int x = 0; x < w; ++x) row[x] = mean[static_cast<std::size_t>(sums[x])];
            const int out = y - half;
            const int in = y + half + 1;
            if (out >= 0) {
                const std::uint8_t* o = &source[std::size_t(out) * w];
                for (int x = 0; x < w; ++x) sums[x] -= o[x];
            }
            if (in < h) {
                const std::uint8_t* n = &source[std::size_t(in) * w];
                for (int x = 0; x < w; ++x) sums[x] += n[x];
            }
        }
    }

    const WidgetTextAttributes& attributes_;
    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<LaidOutLine> lines_;
    double height_ = 0;
    double naturalWidth_ = 0;
};

} // namespace

QImage WidgetTextImage::makeImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

std::optional<QImage> WidgetTextImage::generate(const QString& text, const WidgetTextAttributes& attributes,
                                                QSizeF maxSize) {
    const Layout layout(text, attributes, 0, &measuringDevice());
    const double limitW = std::min<double>(std::isfinite(maxSize.width()) ? maxSize.width() : 0, maximumSide);
    const double limitH = std::min<double>(std::isfinite(maxSize.height()) ? maxSize.height() : 0, maximumSide);
    const int w = int(std::min(std::ceil(layout.naturalWidth()), limitW));
    const int h = int(std::min(std::ceil(layout.height()), limitH));
    if (w < 1 || h < 1) return std::nullopt;
    QImage image = makeImage(w, h);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    layout.draw(image, QPointF(0, 0), 0);
    return image;
}

WidgetTextRenderer::WidgetTextRenderer(WidgetTextAttributes attributes, QSizeF size)
    : attributes_(std::move(attributes)), size_(size), bitmap_(makeContext(size.width(), size.height())) {}

std::optional<QImage> WidgetTextRenderer::makeContext(double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    const double w = std::trunc(width);
    const double h = std::trunc(height);
    if (w < 1 || h < 1 || w > WidgetTextImage::maximumSide || h > WidgetTextImage::maximumSide) return std::nullopt;
    if (std::int64_t(w) * std::int64_t(h) * 4 > maximumBytes) return std::nullopt;
    QImage image = WidgetTextImage::makeImage(int(w), int(h));
    if (image.isNull()) return std::nullopt;
    return image;
}

void WidgetTextRenderer::update(WidgetTextAttributes attributes, double width, double height) {
    attributes_ = std::move(attributes);
    // A NaN never compares equal, so it always asks for a new (absent) bitmap.
    if (width == size_.width() && height == size_.height()) return;
    size_ = QSizeF(width, height);
    bitmap_.reset();
    bitmap_ = makeContext(width, height);
}

std::optional<QImage> WidgetTextRenderer::draw(const QString& text) {
    if (!bitmap_) return std::nullopt;
    QImage& bitmap = *bitmap_;
    const Layout layout(text, attributes_, size_.width(), &bitmap);
    bitmap.fill(Qt::transparent);
    layout.draw(bitmap, QPointF(0, 0), size_.height());
    const int band = std::clamp(int(std::ceil(layout.height())), 1, bitmap.height());
    return bitmap.copy(0, 0, bitmap.width(), band);
}

} // namespace kestrin
