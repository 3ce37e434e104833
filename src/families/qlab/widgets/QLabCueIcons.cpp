#include "families/qlab/widgets/QLabCueIcons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <tuple>
#include <vector>

namespace kestrin {

namespace {

// Symbols sit a little below the text's point size, like a glyph's cap height.
constexpr double pixelsPerPoint = 0.9;
constexpr int largestSide = 1024;
constexpr std::size_t cacheLimit = 1024;

std::atomic<std::size_t> renders{0};

struct Key {
    QString name;
    int side = 0;
    bool bold = false;
    QRgb color = 0;
    std::optional<QRgb> glow;
    friend bool operator<(const Key& a, const Key& b) {
        return std::tie(a.name, a.side, a.bold, a.color, a.glow) < std::tie(b.name, b.side, b.bold, b.color, b.glow);
    }
};

std::mutex cacheMutex;
std::map<Key, std::optional<QImage>>& cache() {
    static std::map<Key, std::optional<QImage>> entries;
    return entries;
}

QString resourcePath(const QString& name) { return QStringLiteral(":/") + name + QStringLiteral(".svg"); }

// The symbol in white at its side; bold thickens it by stamping it around
// itself, since the set has one weight.
std::optional<QImage> renderWhite(const QString& name, int side, bool bold) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) return std::nullopt;
    const QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty()) return std::nullopt;
    const int width = std::clamp(static_cast<int>(std::lround(side * natural.width() / natural.height())), 1, largestSide);
    QImage image(width, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, width, side);
        if (bold) {
            const double d = std::max(0.5, side / 28.0);
            for (const auto& [dx, dy] : {std::pair{-d, 0.0}, {d, 0.0}, {0.0, -d}, {0.0, d}})
                renderer.render(&painter, box.translated(dx, dy));
        }
        renderer.render(&painter, box);
    }
    ++renders;
    return image;
}

QImage tinted(const QImage& white, const QColor& color) {
    QImage image = white;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// One pass of a separable Gaussian over premultiplied pixels, transparent
// beyond the edges.
void blurPass(const QImage& in, QImage& out, const std::vector<double>& kernel, bool horizontal) {
    const int radius = static_cast<int>(kernel.size() / 2);
    const int w = in.width();
    const int h = in.height();
    for (int y = 0; y < h; ++y) {
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double a = 0, r = 0, g = 0, b = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = horizontal ? x + k : x;
                const int sy = horizontal ? y : y + k;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                const QRgb p = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
                const double f = kernel[static_cast<std::size_t>(k + radius)];
                a += qAlpha(p) * f;
                r += qRed(p) * f;
                g += qGreen(p) * f;
                b += qBlue(p) * f;
            }
            const auto c = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
            target[x] = qRgba(c(r), c(g), c(b), c(a));
        }
    }
}

QImage blurred(const QImage& image, double sigma) {
    const int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const double v = std::exp(-(k * k) / (2 * sigma * sigma));
        kernel[static_cast<std::size_t>(k + radius)] = v;
        sum += v;
    }
    for (auto& v : kernel) v /= sum;
    QImage pass(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    blurPass(image, pass, kernel, true);
    blurPass(pass, out, kernel, false);
    return out;
}

std::optional<QImage> makeSymbol(const Key& key, const QColor& color, const std::optional<QColor>& glowColor) {
    const auto white = renderWhite(key.name, key.side, key.bold);
    if (!white) return std::nullopt;
    const QImage coloured = tinted(*white, color);
    if (!glowColor) return coloured;
    return QLabCueIcons::glow(*white, *glowColor, coloured);
}

template <typename Map, typename K>
void store(Map& images, const K& key, const std::optional<QImage>& image) {
    if (image) images[key] = *image;
}

} // namespace

namespace QLabCueIcons {

std::size_t renderCount() { return renders.load(); }

std::optional<QImage> glow(const QImage& silhouette, const QColor& color, const QImage& foreground) {
    if (!color.isValid()) return foreground;
    if (silhouette.isNull() || foreground.isNull()) return std::nullopt;
    QImage halo = tinted(silhouette.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                         QColor(color.red(), color.green(), color.blue()));
    halo = blurred(halo, 2.0);
    QImage out(foreground.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage(0, 0, halo);
    painter.drawImage(0, 0, foreground);
    return out;
}

std::optional<QImage> symbol(const QString& name, double pointSize, bool bold, const QColor& color,
                             const std::optional<QColor>& glowColor) {
    if (!std::isfinite(pointSize) || pointSize <= 0) return std::nullopt;
    const int side = std::clamp(static_cast<int>(std::lround(pointSize * pixelsPerPoint)), 1, largestSide);
    Key key{name, side, bold, color.rgba(), glowColor ? std::optional<QRgb>(glowColor->rgba()) : std::nullopt};
    {
        std::lock_guard lock(cacheMutex);
        if (const auto it = cache().find(key); it != cache().end()) return it->second;
    }
    auto image = makeSymbol(key, color, glowColor);
    std::lock_guard lock(cacheMutex);
    if (cache().size() >= cacheLimit) cache().clear();
    cache().emplace(std::move(key), image);
    return image;
}

std::optional<QImage> makeNoneImage(const WidgetTextFormatData& textFormat, double pointSize, const QColor& color,
                                    const std::optional<QColor>& glowColor) {
    return symbol(QStringLiteral("QLab/None"), pointSize, textFormat.bold, color, glowColor);
}

QLabCueStateImages makeCueStateImages(const WidgetTextFormatData& textFormat, double scale, const QColor& color,
                                      const std::optional<QColor>& glowColor) {
    const double size = textFormat.fontSize.drawn() * scale;
    QLabCueStateImages images;
    store(images, false, symbol(QStringLiteral("QLab/Pause"), size, textFormat.bold, color, glowColor));
    const auto start = QString::fromUtf8(QLabCueTypes::iconName(QLabCueType::start).data());
    store(images, true, symbol(start, size, textFormat.bold, color, glowColor));
    return images;
}

QLabCueTypeImages makeCueTypeImages(const WidgetTextFormatData& textFormat, double scale, const QColor& color,
                                    const std::optional<QColor>& glowColor) {
    const double size = textFormat.fontSize.drawn() * scale;
    QLabCueTypeImages images;
    for (const auto type : QLabCueTypes::allCases()) {
        const auto name = QLabCueTypes::iconName(type);
        store(images, std::optional(type),
              symbol(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), size, textFormat.bold, color,
                     glowColor));
    }
    store(images, std::optional<QLabCueType>(), makeNoneImage(textFormat, size, color, glowColor));
    return images;
}

QLabCueContinueModeImages makeCueContinueModeImages(const WidgetTextFormatData& textFormat, double scale,
                                                    const QColor& color, const std::optional<QColor>& glowColor) {
    const double size = textFormat.fontSize.drawn() * scale;
    QLabCueContinueModeImages images;
    // Its own size and colours, never tinted.
    static const std::optional<QImage> noContinue = [] () -> std::optional<QImage> {
        QSvgRenderer renderer(resourcePath(QStringLiteral("QLab/NoContinue")));
        if (!renderer.isValid()) return std::nullopt;
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        return image;
    }();
    store(images, std::optional(QLabCueContinueMode::noContinue), noContinue);
    store(images, std::optional(QLabCueContinueMode::autoContinue),
          symbol(QStringLiteral("QLab/AutoContinue"), size, textFormat.bold, color, glowColor));
    store(images, std::optional(QLabCueContinueMode::autoFollow),
          symbol(QStringLiteral("QLab/AutoFollow"), size, textFormat.bold, color, glowColor));
    store(images, std::optional<QLabCueContinueMode>(), makeNoneImage(textFormat, size, color, glowColor));
    return images;
}

} // namespace QLabCueIcons

} // namespace kestrin
