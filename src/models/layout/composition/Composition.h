#pragma once

#include "models/layout/composition/CompositionGrid.h"
#include "models/layout/composition/Resolution.h"
#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/Widget.h"

#include <nlohmann/json.hpp>

#include <QSizeF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

class WidgetDocument;

// A named layout of widgets at a resolution. This holds what the widget
// framework needs of it: identity, size and grid, the widgets by kind and
// their z-order, and its stored form; members this code does not interpret
// are kept and written back as they were. Main thread.
class Composition {
public:
    // A new composition of this size holding the widgets in this order: a
    // fresh id, the preset of exactly this size (else custom) and its title
    // as name, the lowest OSC id not in use, default for its resolution
    // unless one already is.
    Composition(WidgetDocument* portableSettings, QSizeF size, std::vector<std::shared_ptr<Widget>> content,
                const std::set<std::int64_t>& usedOscIds, const std::set<Resolution>& defaultResolutions);
    ~Composition();

    // Widgets are read through the kind registry under their kind's key; with
    // a preset (an older document) every widget gets a new id. A widget that
    // fails to read fails the whole composition.
    static std::unique_ptr<Composition> decode(const nlohmann::ordered_json& object,
                                               std::optional<ResolutionPreset> preset,
                                               WidgetDocument* portableSettings);
    nlohmann::ordered_json encode() const;

    // A new widget of the kind, enabled through its setter once it belongs
    // here; none while no family has registered the kind.
    std::shared_ptr<Widget> addWidget(WidgetKind kind);
    // Copies into the target composition (scaled by the ratio of the sizes
    // when they differ), each enabled through its setter.
    std::vector<std::shared_ptr<Widget>> duplicateWidgets(const std::vector<std::shared_ptr<Widget>>& widgets,
                                                          Composition& target);
    // Puts a widget of another kind in the widget's place in the list and the
    // z-order and gives it the old enabled flag through its setter; none when
    // the kind has no family or the widget is not here.
    std::shared_ptr<Widget> convertWidget(const std::shared_ptr<Widget>& widget, WidgetKind kind);

    // The lowest integer from 1 not in use; 999 once 1...998 are taken.
    static std::int64_t nextFreeOscId(const std::set<std::int64_t>& used);

    WidgetDocument* portableSettings() const noexcept { return portableSettings_; }
    void setPortableSettings(WidgetDocument* settings) noexcept { portableSettings_ = settings; }
    const QUuid& id() const noexcept { return id_; }
    const QUuid& runningId() const noexcept { return runningId_; }
    const QString& name() const noexcept { return name_; }
    std::int64_t oscId() const noexcept { return oscId_; }
    ResolutionPreset resolutionPreset() const noexcept { return preset_; }
    bool defaultForResolution() const noexcept { return defaultForResolution_; }
    Resolution resolution() const noexcept { return resolution_; }
    QSizeF gridSize() const noexcept { return resolution_.size(); }
    const CompositionGrid& grid() const noexcept { return grid_; }
    const std::vector<std::shared_ptr<Widget>>& widgets() const noexcept { return widgets_; }
    const std::vector<QUuid>& widgetsZOrder() const noexcept { return zOrder_; }

private:
    Composition() = default;
    void adopt(std::shared_ptr<Widget> widget);

    WidgetDocument* portableSettings_ = nullptr;
    QUuid id_ = QUuid::createUuid();
    QUuid runningId_ = QUuid::createUuid();
    QString name_;
    std::int64_t oscId_ = 1;
    ResolutionPreset preset_ = ResolutionPreset::hd1080p;
    bool defaultForResolution_ = false;
    Resolution resolution_{1920, 1080};
    CompositionGrid grid_;
    std::vector<std::shared_ptr<Widget>> widgets_;
    std::vector<QUuid> zOrder_;
    // Every stored member, in stored order, for those not interpreted here.
    nlohmann::ordered_json stored_ = nlohmann::ordered_json::object();
};

} // namespace kestrin
