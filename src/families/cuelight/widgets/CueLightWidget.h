#pragma once

#include "families/cuelight/widgets/CueLightWidgetSlot.h"
#include "foundation/StoredColor.h"
#include "models/layout/widgets/ConnectedCellsWidget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

struct CueLightHandlerSettings;

// The cue lights of one cue-light connection drawn as a grid of cells in
// named groups, with blank spacers; each cell's disc shows its light's
// level. Its live handler is CueLightWidgetHandler. Main thread.
class CueLightWidget : public ConnectedCellsWidget {
    Q_OBJECT
public:
    static constexpr WidgetKind staticKind = WidgetKind::cueLight;
    enum class Orientation { horizontal = 1, vertical = 2 };
    enum class GroupPosition { top = 1, bottom = 2, leading = 3, trailing = 4 };
    using Items = CueLightWidgetSlot::Slots;
    static constexpr double minimumGroupTextSize = 5;
    static constexpr double maximumGroupTextSize = 400;

    // The look of the grid; the items are kept apart.
    struct Settings {
        Orientation orientation = Orientation::horizontal;
        bool showGroup = true;
        GroupPosition groupPosition = GroupPosition::top;
        bool showName = true;
        StoredColor groupTextColor{1, 1, 1, 1};
        StoredColor slotTextColor{1, 1, 1, 1};
        double groupTextSize = 27;
        StoredColor groupBackgroundColor{0, 0, 0, 0.7};
        StoredColor slotBackgroundColor{0, 0, 0, 0.7};
        StoredColor blankSlotBackgroundColor{0, 0, 0, 0.9};
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    static QString label(Orientation orientation);
    static QString label(GroupPosition position);

    static std::shared_ptr<CueLightWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                WidgetAlignment alignment, bool editable);
    // None when the source is of another kind.
    static std::shared_ptr<CueLightWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<CueLightWidget> converting(Widget& source);
    // Throws StoredValueError (or ColorDecodingError) for a widget that cannot be read.
    static std::shared_ptr<CueLightWidget> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                                  std::optional<ResolutionPreset> preset);
    // An old widget without its cue-light payload takes the look of a new one.
    static std::shared_ptr<CueLightWidget> legacy(const LegacyWidget& legacy, ResolutionPreset preset);
    static WidgetKindEntry entry();

    // The grid size of the older forms, which stored no size: slot boxes by
    // the legacy size, a header by the group text size, n slots.
    static QSizeF legacyGridSize(LegacyWidgetFontSize slotSize, LegacyWidgetFontSize groupTextSize, WidgetFont font,
                                 Orientation orientation, bool showGroup, std::int64_t slotCount,
                                 ResolutionPreset preset);
    // The older placement: the grid rule, or with row or column 9999 the
    // stored location moved by the alignment; clamped into the frame.
    static QPointF legacyLocation(ResolutionPreset preset, std::int64_t row, std::int64_t column, QPointF stored,
                                  WidgetAlignment alignment, QSizeF size);
    // Blanks count one, groups their slots.
    static std::int64_t slotCount(const Items& items);

    CueLightWidget(Parts parts, Settings settings, Items groups);

    WidgetKind kind() const override { return staticKind; }

    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;

    const Settings& settings() const noexcept { return settings_; }
    // An equal value changes nothing; a new orientation also moves the
    // group headers to its first position (leading, or top).
    void setSettings(Settings settings);
    void setOrientation(Orientation orientation);
    // Brought into 5 to 400 points, as the editor offers.
    void setGroupTextPointSize(double points);

    const Items& groups() const noexcept { return groups_; }
    // Compared item by item by identity.
    void setGroups(Items groups);
    void addGroup();
    void addBlank();
    void removeGroup(const CueLightWidgetSlot& item);
    void removeSlot(const CueLightWidgetSlot& slot);
    // A name, number or colour of an item of this widget changed.
    void itemDidChange();
    // A group's slot list changed: the list of items is another.
    void slotsDidChange();

Q_SIGNALS:
    void settingsChanged();
    void groupsChanged();

private:
    static Items newItems();
    void link();
    CueLightHandlerSettings gridHandlerSettings(const WidgetData& data, const Resolution& resolution);

    Settings settings_;
    Items groups_;
};

} // namespace kestrin
