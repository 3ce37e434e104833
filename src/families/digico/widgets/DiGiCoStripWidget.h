#pragma once

#include "families/digico/widgets/DiGiCoStripData.h"
#include "foundation/StoredColor.h"
#include "models/layout/widgets/ConnectedCellsWidget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"

#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace kestrin {

class DiGiCoStripWidget;
struct DiGiCoStripHandlerSettings;

// One strip of a strip widget: a channel of the widget's bus, or a blank
// spacer. The id is fresh for every slot made, copied or read.
class DiGiCoStripWidgetSlot : public QObject {
    Q_OBJECT
public:
    static constexpr const char* mimeType = "app.kestrinhq.kestrin.widget.digicostripslot";
    static constexpr std::int64_t maximumChannel = 1024;

    // Blank unless a channel; the channel after the given one, or 1, never past 1024.
    DiGiCoStripWidgetSlot(bool isChannel, std::optional<std::int64_t> following);
    // {"blank", "channelNumber"}, both required; the number clamped into 1...1024.
    static std::shared_ptr<DiGiCoStripWidgetSlot> decode(const nlohmann::ordered_json& object);
    nlohmann::ordered_json encode() const;
    // The drag-and-drop form, and the slot it carries; none for other data.
    std::unique_ptr<QMimeData> mimeData() const;
    static std::shared_ptr<DiGiCoStripWidgetSlot> fromMimeData(const QMimeData& data);

    const QUuid& id() const noexcept { return id_; }
    bool isBlank() const noexcept { return isBlank_; }
    std::int64_t channelNumber() const noexcept { return channelNumber_; }
    void setChannelNumber(std::int64_t number);
    DiGiCoStripWidget* widget() const { return widget_; }
    void setWidget(DiGiCoStripWidget* widget) { widget_ = widget; }
    DiGiCoStripSlotChoice choice() const { return {isBlank_, channelNumber_}; }

Q_SIGNALS:
    void channelNumberChanged();

private:
    QUuid id_ = QUuid::createUuid();
    bool isBlank_ = false;
    std::int64_t channelNumber_ = 1;
    QPointer<DiGiCoStripWidget> widget_;
};

// Several channels of one console bus drawn as fader strips, side by side
// or stacked, in the widget's frame. Its live handler is
// DiGiCoStripWidgetHandler. Main thread.
class DiGiCoStripWidget : public ConnectedCellsWidget {
    Q_OBJECT
public:
    static constexpr WidgetKind staticKind = WidgetKind::digicoStrip;
    static constexpr std::size_t maximumSlots = 20;
    using Slots = std::vector<std::shared_ptr<DiGiCoStripWidgetSlot>>;

    // The stored colours and sizes; the slots are kept apart.
    struct Settings {
        DiGiCoStripOrientation orientation = DiGiCoStripOrientation::horizontal;
        WidgetDiGiCoBusType busType = WidgetDiGiCoBusType::controlGroup;
        bool showChannelLabel = true;
        bool showFaderValue = true;
        bool showStatusDrawer = true;
        bool displayUnits = true;
        std::int64_t faderFractionDigits = 2;
        StoredColor slotTextColor{1, 1, 1, 1};
        StoredColor slotBackgroundColor{0, 0, 0, 0.7};
        StoredColor blankSlotBackgroundColor{0, 0, 0, 0.9};
        StoredColor channelLabelTextColor{0, 0, 0, 1};
        double channelLabelTextSize = DiGiCoStripSettings::defaultChannelLabelTextSize;
        StoredColor statusDrawerTextColor{1, 1, 1, 1};
        double statusDrawerTextSize = DiGiCoStripSettings::defaultStatusDrawerTextSize;
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    static std::shared_ptr<DiGiCoStripWidget> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                                   WidgetAlignment alignment, bool editable);
    // None when the source is of another kind.
    static std::shared_ptr<DiGiCoStripWidget> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    static std::shared_ptr<DiGiCoStripWidget> converting(Widget& source);
    // Throws StoredValueError (or ColorDecodingError) for a widget that cannot be read.
    static std::shared_ptr<DiGiCoStripWidget> decode(const nlohmann::ordered_json& object,
                                                     const WidgetMigrationIds& ids,
                                                     std::optional<ResolutionPreset> preset);
    // The kind never existed in the oldest overlay form.
    static std::shared_ptr<DiGiCoStripWidget> legacy(const LegacyWidget&, ResolutionPreset) { return nullptr; }
    static WidgetKindEntry entry();

    DiGiCoStripWidget(Parts parts, Settings settings, Slots slots);

    WidgetKind kind() const override { return staticKind; }

    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override;
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override;

    const Settings& settings() const noexcept { return settings_; }
    // An edit of the settings: an equal value changes nothing.
    void setSettings(const Settings& settings);
    const Slots& slots() const noexcept { return slots_; }
    void addChannelSlot();
    void addBlankSlot();
    void removeSlot(const DiGiCoStripWidgetSlot& slot);
    // Moves the slot to that list offset; an unknown slot changes nothing.
    void moveSlot(const DiGiCoStripWidgetSlot& slot, std::size_t offset);
    // A slot's channel number changed.
    void slotDidChange() { notifyChangeDebounced(); }

    // What the layout reads, at the widget's current size.
    DiGiCoStripSettings stripSettings();

Q_SIGNALS:
    void settingsChanged();
    void slotsChanged();

private:
    void setSlots(Slots slots);
    void link();
    DiGiCoStripHandlerSettings stripHandlerSettings(const WidgetData& data, const Resolution& resolution);

    Settings settings_;
    Slots slots_;
};

// The drop behaviour of one divider of a strip's slot list. Divider index
// -1 lies above the first slot, k below slot k. dropIndex and dragItem are
// the list's shared drag state; the dropped data itself is never read: the
// slot is the one the list's own row handed over. Main thread.
struct DiGiCoStripWidgetSlotDropDelegate {
    int index = -1;
    std::optional<int>* dropIndex = nullptr;
    std::shared_ptr<DiGiCoStripWidgetSlot>* dragItem = nullptr;

    bool validateDrop() const;
    void dropEntered();
    // True for a move proposal.
    bool dropUpdated() const;
    void dropExited();
    // Moves the dragged slot just after the slot above the divider and
    // reports the widget changed, also where the order stays; clears the
    // drag state whatever happens.
    bool performDrop();
};

} // namespace kestrin
