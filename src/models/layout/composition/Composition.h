#pragma once

#include "models/layout/composition/CompositionCommands.h"
#include "models/layout/composition/CompositionGrid.h"
#include "models/layout/composition/Resolution.h"
#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKind.h"
#include "models/layout/widgets/WidgetPlacement.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

class Connection;
class WidgetDocument;

// A named layout of widgets at one output size: identity, size and grid, the
// widgets in list order and their drawing order (back to front), the OSC
// number that selects it, and its stored form. Stored members this code does
// not know are kept and written back after the known ones. Observed
// properties notify only on a real change; the follow-ups of each setter
// (saving, derived values) run as their rules say. Main thread.
class Composition : public QObject {
    Q_OBJECT
public:
    // Stands for "no composition" as the active id.
    static const QUuid& placeholderId();
    static constexpr std::int64_t maximumOscId = 999;

    // A new composition of this size holding the widgets in this order: a
    // fresh id, the preset of exactly this size (else custom) and its title
    // as name, the lowest free OSC number, default for its size unless the
    // size is among those in use. A size a composition may not have gives
    // 1920 x 1080.
    Composition(WidgetDocument* portableSettings, QSizeF size, std::vector<std::shared_ptr<Widget>> content,
                const std::set<std::int64_t>& usedOscIds, const std::set<Resolution>& sizesInUse);
    ~Composition() override;

    // The three starter widgets (Eos elapsed top left, Eos cue bottom left,
    // date and time bottom right) laid out for the size, each bound to the
    // first connection of its family in the list. Kinds no family has
    // registered are left out.
    static std::unique_ptr<Composition> makeStarter(WidgetDocument* portableSettings, std::optional<QSizeF> size,
                                                    const std::vector<std::shared_ptr<Connection>>& connections,
                                                    const std::set<std::int64_t>& usedOscIds,
                                                    const std::set<Resolution>& sizesInUse);
    // Where the starter widgets go for a size, in their order.
    struct StarterFrame {
        WidgetKind kind;
        QPointF location;
        QSizeF size;
        WidgetAlignment alignment;
    };
    static std::vector<StarterFrame> starterFrames(QSizeF size);
    // The connection kinds the starter widgets show, each once, in their order.
    static std::vector<ConnectionKind> starterConnectionKinds();
    // 720p, 1080p and 4K starter compositions numbered from 1, each the default for its size.
    static std::vector<std::unique_ptr<Composition>> makeDefaults(
        WidgetDocument* portableSettings, const std::vector<std::shared_ptr<Connection>>& connections);
    // A copy: fresh ids, a unique copy name, never the default, the source's
    // size; widgets a family cannot copy are left out of the list and the order.
    static std::unique_ptr<Composition> duplicating(const Composition& source, const std::set<std::int64_t>& usedOscIds,
                                                    const QSet<QString>& namesInUse);

    // Widgets are read through the kind registry under their kind's key and
    // listed in the order of the stored "widgets" ids (kind order when that
    // list is absent). With a preset (an older document) the composition and
    // every widget get new ids, and the drawing order follows them. Drawing
    // order ids that name no widget, or repeat one, are dropped; widgets it
    // leaves out are put on top in list order. A widget that fails to read
    // fails the whole composition. "oscId", when absent, is the lowest free
    // number of usedOscIds.
    static std::unique_ptr<Composition> decode(const nlohmann::ordered_json& object,
                                               std::optional<ResolutionPreset> preset,
                                               WidgetDocument* portableSettings,
                                               const std::set<std::int64_t>& usedOscIds = {});
    nlohmann::ordered_json encode() const;
    // The stored key of a widget kind ("midi" for MIDI show control).
    static std::string storedKey(WidgetKind kind);

    // The lowest number from 1 not in use; 999 once 1...998 are taken, even
    // when 999 is taken too, so that every composition has a number.
    static std::int64_t nextFreeOscId(const std::set<std::int64_t>& used);

    // Observed state.
    WidgetDocument* portableSettings() const noexcept { return portableSettings_; }
    void setPortableSettings(WidgetDocument* settings);
    const QUuid& id() const noexcept { return id_; }
    const QUuid& runningId() const noexcept { return runningId_; }
    const QString& name() const noexcept { return name_; }
    void setName(const QString& name);
    bool defaultForResolution() const noexcept { return defaultForResolution_; }
    void setDefaultForResolution(bool value);
    ResolutionPreset resolutionPreset() const noexcept { return preset_; }
    void setResolutionPreset(ResolutionPreset preset);
    double width() const noexcept { return width_; }
    void setWidth(double width);
    double height() const noexcept { return height_; }
    void setHeight(double height);
    Resolution resolution() const noexcept { return resolution_; }
    void setResolutionValue(const Resolution& resolution);
    std::int64_t oscId() const noexcept { return oscId_; }
    void setOscId(std::int64_t id);
    const std::vector<std::shared_ptr<Widget>>& widgets() const noexcept { return widgets_; }
    void setWidgets(std::vector<std::shared_ptr<Widget>> widgets);
    const std::vector<QUuid>& widgetsZOrder() const noexcept { return zOrder_; }
    void setWidgetsZOrder(std::vector<QUuid> order);
    const CompositionGrid& grid() const noexcept { return grid_; }
    void setGrid(const CompositionGrid& grid);
    QSizeF gridSize() const noexcept { return gridSize_; }
    void setGridSize(QSizeF size);

    // Look-ups, in list order.
    std::vector<std::shared_ptr<Widget>> widgets(const std::set<QUuid>& ids) const;
    std::shared_ptr<Widget> widget(const QUuid& id) const;

    // A new widget of the kind at the top left, sized for the composition,
    // on top of the drawing order, bound to the kind's first enabled
    // connection of the document's list (else its first), enabled last;
    // none while no family has registered the kind.
    std::shared_ptr<Widget> addWidget(WidgetKind kind,
                                      const std::vector<std::shared_ptr<Connection>>& connections = {});
    // A position widget of the connection's kind (PSN or OTP) at the top
    // left, following the point of the address and bound to the connection
    // before it is enabled, so that its first live handler shows that
    // point; none for a connection of another kind.
    std::shared_ptr<Widget> addTrackerWidget(ConnectionKind connection, const QString& address,
                                             const QUuid& connectionId);
    // The default size of a new widget of the kind at this composition's size.
    QSizeF defaultWidgetSize(WidgetKind kind) const;
    // Copies into the target composition (scaled by the ratio of the sizes,
    // lying exactly over the sources within one composition), on top of its
    // drawing order in the sources' relative order, each ending enabled.
    std::vector<std::shared_ptr<Widget>> duplicateWidgets(const std::vector<std::shared_ptr<Widget>>& widgets,
                                                          Composition& target);
    // A widget of another kind in the widget's place in the list and the
    // drawing order, with the old enabled flag; none when it already is of
    // that kind, the kind has no family or the widget is not here.
    std::shared_ptr<Widget> convertWidget(const std::shared_ptr<Widget>& widget, WidgetKind kind);
    // Drops their live handlers while they are still listed, then removes them.
    void removeWidgets(const std::vector<std::shared_ptr<Widget>>& widgets);
    // Moves the widgets at the list positions before the target position
    // (counted before the move), keeping their order; positions outside the
    // list are ignored. The drawing order stays.
    void moveWidgets(const std::set<std::size_t>& offsets, std::size_t toOffset);
    void sortWidgetsByName(bool ascending);
    // A new size with its widgets: scaled, or kept in size and moved by the
    // anchor. Sides outside 1...16384 are refused. Returns whether the size changed.
    bool setResolution(QSizeF size, ResolutionPreset preset, CompositionScaleDirection anchor, bool scaleWidgets,
                       const std::vector<const Composition*>& others = {});

    void bringForward(const std::set<QUuid>& selected);
    void bringToFront(const std::set<QUuid>& selected);
    void sendBackward(const std::set<QUuid>& selected);
    void sendToBack(const std::set<QUuid>& selected);
    void align(const std::set<QUuid>& ids, const std::optional<QUuid>& reference, CompositionAlignment alignment);
    void distribute(const std::set<QUuid>& ids, CompositionDistribution distribution);

Q_SIGNALS:
    void portableSettingsChanged();
    void nameChanged();
    void defaultForResolutionChanged();
    void resolutionPresetChanged();
    void widthChanged();
    void heightChanged();
    void resolutionChanged();
    void oscIdChanged();
    void widgetsChanged();
    void widgetsZOrderChanged();
    void gridChanged();
    void gridSizeChanged();

private:
    Composition() = default;
    void adopt(std::shared_ptr<Widget> widget);
    // A new widget of the kind, disabled and not yet in this composition.
    std::shared_ptr<Widget> makeNewWidget(WidgetKind kind) const;
    // Puts a made widget on top of both orders and enables it last.
    void addMadeWidget(const std::shared_ptr<Widget>& widget);
    void setSize(double width, double height);
    void markChanged();
    void replaceZOrder(std::vector<QUuid> order);

    WidgetDocument* portableSettings_ = nullptr;
    QUuid id_ = QUuid::createUuid();
    QUuid runningId_ = QUuid::createUuid();
    QString name_;
    bool defaultForResolution_ = false;
    ResolutionPreset preset_ = ResolutionPreset::hd1080p;
    double width_ = 1920;
    double height_ = 1080;
    Resolution resolution_{1920, 1080};
    // A stored custom resolution outside 1...maximumSide: the composition
    // works at it bounded and writes it back as it was until it is resized.
    std::optional<Resolution> storedResolution_;
    std::int64_t oscId_ = 1;
    std::vector<std::shared_ptr<Widget>> widgets_;
    std::vector<QUuid> zOrder_;
    CompositionGrid grid_;
    QSizeF gridSize_{1920, 1080};
    // The stored members this code does not know, in stored order.
    nlohmann::ordered_json unknown_ = nlohmann::ordered_json::object();
};

} // namespace kestrin
