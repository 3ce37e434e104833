#pragma once

#include "families/qlab/model/QLabCueTypes.h"
#include "models/layout/widgets/WidgetTextFormat.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace kestrin {

// The icons the QLab widgets draw beside cue texts, from the project's own
// SVG set under ":/QLab/<Name>.svg". A missing key means "no icon here".
using QLabCueStateImages = std::map<bool, QImage>; // true: running
using QLabCueTypeImages = std::map<std::optional<QLabCueType>, QImage>;
using QLabCueContinueModeImages = std::map<std::optional<QLabCueContinueMode>, QImage>;

// Any thread. Each symbol is rendered once per size, weight and colours and
// kept in a bounded process-wide cache, so reconfiguring many handlers at the
// same size costs one render per symbol.
namespace QLabCueIcons {
QLabCueStateImages makeCueStateImages(const WidgetTextFormatData& textFormat, double scale, const QColor& color,
                                      const std::optional<QColor>& glowColor);
QLabCueTypeImages makeCueTypeImages(const WidgetTextFormatData& textFormat, double scale, const QColor& color,
                                    const std::optional<QColor>& glowColor);
QLabCueContinueModeImages makeCueContinueModeImages(const WidgetTextFormatData& textFormat, double scale,
                                                    const QColor& color, const std::optional<QColor>& glowColor);
std::optional<QImage> makeNoneImage(const WidgetTextFormatData& textFormat, double pointSize, const QColor& color,
                                    const std::optional<QColor>& glowColor);

// One symbol ("QLab/Audio") at a point size already scaled: white rendered,
// tinted with the colour, with the glow behind it when asked. None when the
// set has no such symbol.
std::optional<QImage> symbol(const QString& name, double pointSize, bool bold, const QColor& color,
                             const std::optional<QColor>& glowColor);

// The foreground over a 2-pixel blur of the silhouette in the glow colour,
// cut to the foreground's size.
std::optional<QImage> glow(const QImage& silhouette, const QColor& color, const QImage& foreground);

// The first entry of the widest (tallest) image; none for an empty set.
template <typename Key>
std::optional<std::pair<Key, QImage>> widestImage(const std::map<Key, QImage>& images) {
    std::optional<std::pair<Key, QImage>> best;
    for (const auto& [key, image] : images)
        if (!best || image.width() > best->second.width()) best = std::make_pair(key, image);
    return best;
}
template <typename Key>
std::optional<std::pair<Key, QImage>> tallestImage(const std::map<Key, QImage>& images) {
    std::optional<std::pair<Key, QImage>> best;
    for (const auto& [key, image] : images)
        if (!best || image.height() > best->second.height()) best = std::make_pair(key, image);
    return best;
}

// Renders done since the process started: the cache is what keeps this flat.
std::size_t renderCount();
} // namespace QLabCueIcons

} // namespace kestrin
