#pragma once

#include "foundation/StoredColor.h"

#include <nlohmann/json.hpp>

#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class CueLightWidget;

// One item of a cue-light grid: a group (a named run of slots), a blank
// spacer, or a slot (one light with its number, name and colour). The kind
// follows from the members: a blank is blank, a group has a slot list, a
// slot has none. Compared by identity; the id is fresh for every item
// made, copied or read. Main thread.
class CueLightWidgetSlot : public QObject {
    Q_OBJECT
public:
    enum class Kind { blank, group, slot };
    enum class ColorSelection { red = 1, green = 2, blue = 3, yellow = 4, amber = 5, white = 6, custom = 99 };
    using Slots = std::vector<std::shared_ptr<CueLightWidgetSlot>>;

    static constexpr const char* mimeType = "app.kestrinhq.kestrin.widget.cuelightslot";
    // What a drag payload may take; any X client can offer one.
    static constexpr qsizetype maximumMimeBytes = 1 << 20;

    static const std::vector<ColorSelection>& allColorSelections();
    static QString label(ColorSelection selection);
    // The preset's colour; none for custom.
    static std::optional<StoredColor> presetColor(ColorSelection selection);
    // What a stored custom item without its colour takes.
    static StoredColor standardRed();

    // A new item: light = previous + 1 (1 without one); a group gets
    // slotCount slots numbered on from the previous light.
    CueLightWidgetSlot(Kind kind, std::optional<std::int64_t> previousLight, std::int64_t slotCount = 0);
    // A deep copy with fresh ids and no widget.
    static std::shared_ptr<CueLightWidgetSlot> copying(const CueLightWidgetSlot& source);
    // {"blank", "name", "light", "colorSelection", "customColor" (custom
    // only), "slots" (groups only)}; throws StoredValueError or
    // ColorDecodingError. A slot list inside a slot's slot list means
    // nothing and is not read.
    static std::shared_ptr<CueLightWidgetSlot> decode(const nlohmann::ordered_json& object, int depth = 0);
    nlohmann::ordered_json encode() const;
    // The drag-and-drop form (pretty-printed JSON), and the item it carries;
    // none for other or oversized data.
    std::unique_ptr<QMimeData> mimeData() const;
    static std::shared_ptr<CueLightWidgetSlot> fromMimeData(const QMimeData& data);

    const QUuid& id() const noexcept { return id_; }
    bool isBlank() const noexcept { return isBlank_; }
    bool isGroupLevel() const noexcept { return isBlank_ || slots_.has_value(); }
    const QString& name() const noexcept { return name_; }
    void setName(const QString& name);
    std::int64_t light() const noexcept { return light_; }
    void setLight(std::int64_t light);
    ColorSelection colorSelection() const noexcept { return colorSelection_; }
    // A preset also sets the colour to its own; custom keeps the colour.
    void setColorSelection(ColorSelection selection);
    const StoredColor& color() const noexcept { return color_; }
    void setColor(const StoredColor& color);
    const std::optional<Slots>& slots() const noexcept { return slots_; }
    // Compared item by item by identity.
    void setSlots(std::optional<Slots> slots);
    CueLightWidget* widget() const;
    void setWidget(CueLightWidget* widget);

    // A group's add-slot button: one slot numbered after the last one.
    void addSlot();
    // The delete button: the owning widget removes the item.
    void deleteItem();

Q_SIGNALS:
    void itemChanged();

private:
    void reportChange();

    QUuid id_ = QUuid::createUuid();
    bool isBlank_ = false;
    QString name_;
    std::int64_t light_ = 1;
    ColorSelection colorSelection_ = ColorSelection::red;
    StoredColor color_{1, 0, 0, 1};
    std::optional<Slots> slots_;
    QPointer<CueLightWidget> widget_;
};

// The editor's drop handling for one divider of its list: the divider's
// position, and the list's shared drag item and highlighted position.
// section: a top-level index (-1 before the first); item: -2 for a
// group-level divider, -1 before a group's first slot, else after slot
// item. Main thread.
struct CueLightDropIndex {
    int section = -1;
    int item = -2;
    friend bool operator==(const CueLightDropIndex&, const CueLightDropIndex&) = default;
};

struct CueLightDragState {
    std::shared_ptr<CueLightWidgetSlot> dragItem;
    std::optional<CueLightDropIndex> dropIndex;
};

class CueLightWidgetSlotDropDelegate {
public:
    CueLightWidgetSlotDropDelegate(CueLightDropIndex index, CueLightDragState& state) : index_(index), state_(&state) {}

    bool validateDrop() const;
    void dropEntered() { state_->dropIndex = index_; }
    // Whether a move is proposed.
    bool dropUpdated() const { return validateDrop(); }
    void dropExited() { state_->dropIndex.reset(); }
    // Moves the dragged item here; always clears the drag state.
    bool performDrop();
    // Lit while a fitting item is dragged over this divider.
    bool isHighlighted() const;

private:
    CueLightDropIndex index_;
    CueLightDragState* state_;
};

} // namespace kestrin
