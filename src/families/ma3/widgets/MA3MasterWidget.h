#pragma once

#include "families/ma3/widgets/MA3WidgetParts.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

namespace kestrin {

enum class MA3MasterStyle : int { typeSubtypeValueUnit = 1, custom = 9999 };

// The value of one grandMA3 master (grand, speed or playback) burnt into
// the picture with its type, title and unit, which are written into the
// template here; through a custom style also its key and fader details.
// Its live handler is MA3MasterWidgetHandler. Main thread. The cue-list
// member of its base is not used.
class MA3MasterWidget
    : public DescribedCueWidget<MA3MasterWidget, WidgetKind::ma3Master, MA3MasterStyle, MA3MasterChoice> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static const WidgetStyleTable<Style, CuePresetStyle<Style, MA3MasterCustomComponent>>& styleTable();
    // Anything but the custom style's number reads as the preset.
    static Style styleFromStored(std::int64_t raw) noexcept;

    using DescribedCueWidget::DescribedCueWidget;

    std::optional<QString> makeFormatterText() const override;

    std::int64_t dataPool() const noexcept { return values().dataPool; }
    void setDataPool(std::int64_t dataPool);
    MA3MasterType masterType() const noexcept { return values().masterType; }
    // Clears the instance and puts the other types' masters back to their first.
    void setMasterType(MA3MasterType type);
    MA3GrandMaster masterSubtypeGrand() const noexcept { return values().grand; }
    // Takes the grand master's default instance too.
    void setMasterSubtypeGrand(MA3GrandMaster master);
    MA3SpeedMaster masterSubtypeSpeed() const noexcept { return values().speed; }
    void setMasterSubtypeSpeed(MA3SpeedMaster master);
    MA3PlaybackMaster masterSubtypePlayback() const noexcept { return values().playback; }
    void setMasterSubtypePlayback(MA3PlaybackMaster master);
    std::optional<std::int64_t> masterSubtypeInstance() const noexcept { return values().instance; }
    void setMasterSubtypeInstance(std::optional<std::int64_t> instance);
    // The chosen type's master.
    MA3MasterSubtype masterSubtype() const { return values().subtype(); }

Q_SIGNALS:
    void dataPoolChanged();
    void masterTypeChanged();
    void masterSubtypeGrandChanged();
    void masterSubtypeSpeedChanged();
    void masterSubtypePlaybackChanged();
    void masterSubtypeInstanceChanged();
};

} // namespace kestrin
