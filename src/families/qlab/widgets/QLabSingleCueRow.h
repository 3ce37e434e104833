#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "families/qlab/widgets/QLabCueIcons.h"
#include "models/layout/widgets/CueListTextWidget.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QColor>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kestrin {

// The row a QLab single-cue widget draws: [cue-type icon][text][continue-mode
// icon] over one fill as wide as the run and as high as its tallest piece,
// each its own layer (fill 0, continue mode 1, text 2, cue type 3). The icon
// sets are made at the text's size and colours on every reconfiguration.
// Widget handler queue.
class QLabSingleCueRow {
public:
    static constexpr std::uint16_t fillSlot = 0;
    static constexpr std::uint16_t continueModeSlot = 1;
    static constexpr std::uint16_t textSlot = 2;
    static constexpr std::uint16_t typeSlot = 3;
    using Layers = std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>>;

    // The icon sets at the text's size (output height / 1080) and colours.
    void configure(const CueListWidgetHandlerSettings& settings, const Resolution& resolution);

    // The icons of a cue, as the switches ask; a null cue (the list holds no
    // cue of the kind) draws the icons of a cue without type or mode. True
    // when what is drawn changed.
    bool showIcons(const QLabActiveCue* cue, bool typeIcon, bool continueModeIcon);
    // No icon at all (a warning, the waiting text).
    bool hideIcons();

    // The pieces of the row for the handler's text and frame; the text is
    // drawn with its attributes, its fill behind its lines, over the fill
    // piece under the whole run.
    Layers makeLayers(const WidgetTextHandler& handler) const;
    // Hands the row over: the pieces now drawn, and the removal of those
    // that are gone. Nothing once the host is gone or another handler is
    // installed under the id.
    void render(const WidgetTextHandler& handler, std::function<void()> completion);

    double maxImageHeight() const noexcept { return maxImageHeight_; }

private:
    std::shared_ptr<const CompositionLayer> iconLayer(const std::optional<QImage>& image, double x, double y,
                                                      std::shared_ptr<const CompositionLayer>& kept) const;

    QLabCueTypeImages typeImages_;
    QLabCueContinueModeImages continueModeImages_;
    std::optional<QColor> fillColor_;
    double maxImageHeight_ = 0;
    std::optional<QImage> typeImage_;
    std::optional<QImage> continueModeImage_;
    // An icon at the same place is handed over as the same layer, so the
    // recording keeps its converted pixels.
    mutable std::shared_ptr<const CompositionLayer> typeLayer_;
    mutable std::shared_ptr<const CompositionLayer> continueModeLayer_;
    std::set<std::uint16_t> drawn_;
};

} // namespace kestrin
