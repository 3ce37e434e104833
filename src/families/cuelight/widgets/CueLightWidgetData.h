#pragma once

#include "families/cuelight/model/CueLightLevels.h"
#include "families/cuelight/widgets/CueLightWidget.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

// What the grid is laid out from: a copy of the widget taken on the main
// thread, fonts already sized for the output.
struct CueLightGridSettings {
    struct Slot {
        std::int64_t light = 1;
        QString name;
        StoredColor color;
    };
    struct Item {
        bool isBlank = false;
        QString name;
        std::optional<std::vector<Slot>> slots;
    };
    QSizeF size;
    CueLightWidget::Orientation orientation = CueLightWidget::Orientation::horizontal;
    bool showGroup = true;
    CueLightWidget::GroupPosition groupPosition = CueLightWidget::GroupPosition::top;
    bool showName = true;
    QColor groupBackgroundColor;
    QColor slotBackgroundColor;
    QColor blankBackgroundColor;
    QFont groupFont;
    QColor groupTextColor;
    QFont slotFont;
    QColor slotTextColor;
    std::vector<Item> items;

    // The widget at scale = output height / 1080.
    static CueLightGridSettings of(CueLightWidget& widget, double scale);
};

// The grid of one cue-light widget worked out once into pixel rectangles,
// colours and fonts, and its drawing: complete, or only the discs of the
// lights that changed over the last bitmap. Read-only once made; drawn on
// the widget handler queue.
class CueLightWidgetData {
public:
    struct LightEntry {
        QRectF rect;
        double red = 0;
        double green = 0;
        double blue = 0;
    };
    using LightRects = std::map<std::int64_t, std::vector<LightEntry>>;
    struct DataSlot {
        std::optional<std::int64_t> light; // none for a number with no predecessor
        QString name;
        double red = 0;
        double green = 0;
        double blue = 0;
        QRectF rect;
        QRectF lightRect;
    };
    struct DataGroup {
        bool isBlank = false;
        QString name;
        QRectF headerRect;
        std::vector<DataSlot> slots;
        LightRects lightIndexRects;
    };
    // Larger images are not drawn (a stored size is outside data).
    static constexpr int maximumSide = 16384;

    CueLightWidgetData() = default;
    // The header thickness from the height of "Ag" in the group font.
    static CueLightWidgetData make(const CueLightGridSettings& settings);
    // The same with a given header thickness.
    static CueLightWidgetData layout(const CueLightGridSettings& settings, double headerThickness);
    // 1.5 times the height of "Ag" in the font, rounded.
    static double headerThickness(const QFont& font);
    // The header of the older grids: the legacy point size (9 to 24) at
    // the preset's scale, in the plain widget font.
    static double legacyHeaderThickness(WidgetFont font, LegacyWidgetFontSize textSize, ResolutionPreset preset);

    // Complete when redraw is set or there is no image; else the changed
    // lights over the cached bitmap. Keeps both as they were when nothing
    // can be drawn (no cells, or an image that cannot be made).
    void draw(const CueLightChanges& lightStates, std::optional<QImage>& image, std::optional<QImage>& cachedImage,
              bool redraw) const;

    const std::set<std::int64_t>& lightIndexes() const noexcept { return lightIndexes_; }
    const LightRects& lightIndexRects() const noexcept { return lightIndexRects_; }
    const std::vector<DataGroup>& groups() const noexcept { return groups_; }
    std::int64_t slotCount() const noexcept { return slotCount_; }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

private:
    void drawBase(QImage& image) const;
    void drawLights(QImage& image, const CueLightChanges& lightStates, bool clear) const;
    void drawLight(QPainter& painter, const LightEntry& entry, double level, bool clear) const;

    std::set<std::int64_t> lightIndexes_;
    LightRects lightIndexRects_;
    std::int64_t slotCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    double header_ = 0;
    double cellHeight_ = 0;
    CueLightGridSettings look_;
    std::vector<DataGroup> groups_;
};

} // namespace kestrin
