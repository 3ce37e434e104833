// What a QLab single-cue handler's row has handed to the recording: its
// layers by slot, drawn over a clear picture of the box, and the icons its
// widget's looks make.
#pragma once

#include "families/qlab/widgets/QLabCueIcons.h"
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/widgets/Widget.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace kestrin::test {

using HeldLayers = std::map<std::uint16_t, std::shared_ptr<const CompositionLayer>>;
constexpr std::uint16_t fillSlot = 0, modeSlot = 1, textSlot = 2, typeSlot = 3;

// The handler's layers as the recording holds them after every call so far.
inline HeldLayers held(const LayerSinkProbe& sink) {
    HeldLayers out;
    for (const auto& call : sink.slotCalls()) {
        if (call.removing)
            for (const auto slot : *call.removing) out.erase(slot);
        for (const auto& [slot, layer] : call.layers) out[slot] = layer;
    }
    return out;
}

inline std::vector<std::uint16_t> slotsOf(const HeldLayers& layers) {
    std::vector<std::uint16_t> out;
    for (const auto& [slot, layer] : layers) out.push_back(slot);
    return out;
}

// Those layers over a clear picture of a 400 x 60 box at the origin, lowest slot first.
inline QImage picture(const HeldLayers& layers) {
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const auto& [slot, layer] : layers) painter.drawImage(layer->frame, layer->image);
    return image;
}

inline bool drawnIn(const QImage& image, const QRect& rect) {
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// The icon of a key as the widget's looks make it at 1080 lines; null when the set has none.
inline QImage typeIcon(Widget& widget, std::optional<QLabCueType> type) {
    const auto colors = *widget.platformColors();
    const auto icons = QLabCueIcons::makeCueTypeImages(*widget.textFormatData(), 1.0, colors.text, colors.glow);
    const auto found = icons.find(type);
    return found == icons.end() ? QImage() : found->second;
}
inline QImage modeIcon(Widget& widget, std::optional<QLabCueContinueMode> mode) {
    const auto colors = *widget.platformColors();
    const auto icons = QLabCueIcons::makeCueContinueModeImages(*widget.textFormatData(), 1.0, colors.text, colors.glow);
    const auto found = icons.find(mode);
    return found == icons.end() ? QImage() : found->second;
}

} // namespace kestrin::test
