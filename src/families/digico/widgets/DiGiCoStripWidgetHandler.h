#pragma once

#include "families/digico/model/WidgetDiGiCoHandler.h"
#include "families/digico/widgets/DiGiCoStripData.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

// What the strip handler is made and reconfigured from.
struct DiGiCoStripHandlerSettings {
    WidgetData data;
    WidgetTextFormatData format;
    WidgetConnectionData connection;
    DiGiCoStripData strip;
};

// Draws a strip widget's fader strips into one kept bitmap and hands it
// over as the widget's layer. A delivery repaints only the zones of the
// slots whose channel changed; one that changes nothing the strip shows
// hands nothing over. Until the first drawing, and while the connection is
// unassigned or disabled, it shows the waiting text or the placeholder.
// Widget handler queue after construction.
class DiGiCoStripWidgetHandler : public WidgetTextHandler, public WidgetDiGiCoHandler {
public:
    DiGiCoStripWidgetHandler(const DiGiCoStripHandlerSettings& settings, const Resolution& resolution,
                             std::weak_ptr<WidgetHandlerHost> composition);

    void configure(const DiGiCoStripHandlerSettings& settings, const Resolution& resolution);
    void applyConnectionCondition(const WidgetHandlerConnectionCondition& condition) override;

    QUuid digicoConnectionId() const override { return connectionId().value_or(QUuid()); }
    bool isAffected(const DiGiCoStateKeys& keys) const override;
    void update(const DiGiCoConsole& console) override;
    // Whether a new strip image was made.
    bool applyConsole(const DiGiCoConsole& console);
    // The strip image in strip mode, the text otherwise.
    void renderStrip();

    const std::optional<QImage>& image() const noexcept { return image_; }
    const std::vector<std::optional<DiGiCoChannel>>& drawnChannels() const noexcept { return drawnChannels_; }
    // The zones the last drawing repainted; none for a full drawing.
    const std::optional<DiGiCoStripData::ZoneMap>& lastZones() const noexcept { return lastZones_; }

private:
    static WidgetPlatformColors textColors();
    void apply(const DiGiCoStripHandlerSettings& settings, const Resolution& resolution);
    void dropStrip();

    std::optional<QImage> image_;
    std::optional<QImage> context_;
    // Pictures before the last, each with the number of its drawing, on
    // their way to the next drawing; one still held elsewhere is passed over.
    struct Spare {
        QImage image;
        std::uint64_t drawing = 0;
    };
    std::vector<Spare> spares_;
    // The number of the drawing the context holds.
    std::uint64_t drawing_ = 0;
    // The pixels each of the latest partial drawings may have changed, by number.
    std::deque<std::pair<std::uint64_t, std::vector<QRect>>> history_;
    std::vector<std::optional<DiGiCoChannel>> drawnChannels_;
    // What the value zone of each drawn slot shows.
    std::vector<DiGiCoStripData::LevelText> drawnTexts_;
    bool needsLayout_ = true;
    DiGiCoStripData strip_;
    std::optional<DiGiCoStripData::ZoneMap> lastZones_;
    // The fader tracks redrawn without a clip per redraw; made with the context.
    std::unique_ptr<DiGiCoStripTracks> tracks_;
    // Where the image differs from the one drawn before it, for the compositor.
    std::optional<CompositionLayer::Damage> imageDamage_;
};

} // namespace kestrin
