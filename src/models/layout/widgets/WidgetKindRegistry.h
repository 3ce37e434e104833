#pragma once

#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/Widget.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrin {

class LegacyWidget;
struct WidgetKindDescription;

// How to make, copy, convert, decode and migrate the widgets of one kind.
// Each widget family fills in its own kinds from its own folder, through one
// static Registration; nothing central names a family.
struct WidgetKindEntry {
    // The default size of most kinds.
    static constexpr QSizeF usualDefaultSize{480, 240};

    WidgetKind kind;
    // The size of a widget added from the menu, for a 1920 x 1080
    // composition; the composition scales it to its own size.
    QSizeF defaultSize;
    std::function<std::shared_ptr<Widget>(bool enabled, std::optional<QPointF> location, QSizeF size,
                                          WidgetAlignment alignment, bool editable)>
        makeNew;
    // A copy with a new id; with scale factors its location and size are
    // multiplied, without them it sits at (0, 0) with the source's size.
    std::function<std::shared_ptr<Widget>(Widget& source, bool enabled, std::optional<QSizeF> scale)> duplicate;
    std::function<std::shared_ptr<Widget>(Widget& source)> convert;
    // Throws StoredValueError (or another decoding error) for a widget that cannot be read.
    std::function<std::shared_ptr<Widget>(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                          std::optional<ResolutionPreset> preset)>
        decode;
    // The family's custom-style components, for kinds that have a custom style.
    const WidgetComponentFamily* components = nullptr;
    // Absent for kinds that never existed in the oldest overlay form.
    std::function<std::shared_ptr<Widget>(const LegacyWidget& legacy, ResolutionPreset preset)> legacy;
    // What the family declared of a described kind; none for the others.
    const WidgetKindDescription* description = nullptr;

    // The entry of a widget class W with the static constructors make,
    // duplicating, converting, decode and legacy, as a family declares them.
    template <class W>
    static WidgetKindEntry of(QSizeF defaultSize, const WidgetComponentFamily* components) {
        return WidgetKindEntry{
            W::staticKind,
            defaultSize,
            [](bool enabled, std::optional<QPointF> location, QSizeF size, WidgetAlignment alignment, bool editable) {
                return std::shared_ptr<Widget>(W::make(enabled, location, size, alignment, editable));
            },
            [](Widget& source, bool enabled, std::optional<QSizeF> scale) {
                return std::shared_ptr<Widget>(W::duplicating(source, enabled, scale));
            },
            [](Widget& source) { return std::shared_ptr<Widget>(W::converting(source)); },
            [](const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
               std::optional<ResolutionPreset> preset) { return std::shared_ptr<Widget>(W::decode(object, ids, preset)); },
            components,
            [](const LegacyWidget& legacy, ResolutionPreset preset) {
                return std::shared_ptr<Widget>(W::legacy(legacy, preset));
            },
            nullptr,
        };
    }
};

// Read-only after start-up: families register from static initialisers.
class WidgetKindRegistry {
public:
    static WidgetKindRegistry& shared();

    void add(WidgetKindEntry entry);
    // Puts back an entry as it was before an add (none removes the kind).
    void restore(WidgetKind kind, std::optional<WidgetKindEntry> entry);
    // None while no family has registered the kind.
    const WidgetKindEntry* entry(WidgetKind kind) const;
    // The kinds some family has registered, in kind order.
    std::vector<WidgetKind> registeredKinds() const;

    // A stored widget of a kind: through its family, or kept as it stands
    // when no family has registered the kind yet.
    std::shared_ptr<Widget> decode(WidgetKind kind, const nlohmann::ordered_json& object,
                                   const WidgetMigrationIds& ids, std::optional<ResolutionPreset> preset) const;

    struct Registration {
        explicit Registration(WidgetKindEntry entry) { WidgetKindRegistry::shared().add(std::move(entry)); }
    };

private:
    mutable std::mutex mutex_;
    // Entries are never freed or changed in place, so a pointer handed out
    // stays good while another thread registers over it.
    std::deque<WidgetKindEntry> kept_;
    std::unordered_map<int, const WidgetKindEntry*> entries_;
};

// A stored widget of a kind no family has registered yet: carried as its JSON
// and written back unchanged, so no document loses a widget it cannot draw.
// Its identity, name, enabled flag and box are read where they are readable
// and written back only when changed.
class OpaqueWidget : public Widget {
public:
    OpaqueWidget(WidgetKind kind, nlohmann::ordered_json object, const WidgetMigrationIds& ids);

    WidgetKind kind() const override { return kind_; }
    WidgetCommon& common() override { return *common_; }
    WidgetPlacement& placement() override { return *placement_; }
    nlohmann::ordered_json encode() const override;
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData&, const Resolution&,
                                               std::weak_ptr<WidgetHandlerHost>) override {
        return nullptr;
    }
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution&) override {
        return {data.id, [](WidgetHandler&) {}};
    }

    const nlohmann::ordered_json& storedObject() const noexcept { return object_; }

private:
    WidgetKind kind_;
    nlohmann::ordered_json object_;
    std::unique_ptr<WidgetCommon> common_;
    std::unique_ptr<WidgetPlacement> placement_;
    QUuid storedId_;
    QString storedName_;
    std::optional<bool> storedEnabled_;
    QPointF storedLocation_;
    QSizeF storedSize_;
};

} // namespace kestrin
