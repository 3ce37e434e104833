#pragma once

#include "foundation/Debouncer.h"
#include "models/layout/composition/Resolution.h"
#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/WidgetCommon.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetPlacement.h"

#include <nlohmann/json.hpp>

#include <QPointF>
#include <QSizeF>

#include <memory>
#include <optional>

namespace kestrin {

class Composition;
class WidgetHandler;
class WidgetHandlerHost;

// One element a composition lays over the picture: an instance of the widget
// class of its kind. Every widget owns its common part and placement and, by
// kind, an alignable, connection, custom-style, text-format and text-colour
// part; the parts are made with the widget, never replaced, and write their
// keys into the widget's own stored object. Main thread.
class Widget : public Debounce {
public:
    ~Widget() override = default;

    virtual WidgetKind kind() const = 0;
    virtual WidgetCommon& common() = 0;
    const WidgetCommon& common() const { return const_cast<Widget*>(this)->common(); }
    virtual WidgetPlacement& placement() = 0;

    // The family parts; none when the kind's class has no such part.
    virtual WidgetAlignableCommon* alignable() { return nullptr; }
    virtual WidgetConnectionCommon* connection() { return nullptr; }
    virtual WidgetCustomStyleCommon* customStyle() { return nullptr; }
    virtual WidgetTextFormatCommon* textFormat() { return nullptr; }
    virtual WidgetTextColorCommon* textColor() { return nullptr; }

    // The non-owning composition the widget belongs to; none while detached.
    // Another composition (by running id) is reported on the common part.
    Composition* composition() const noexcept { return composition_; }
    void setComposition(Composition* composition);

    QUuid id() const { return common().id(); }
    QUuid runningId() const { return common().runningId(); }
    QString name() const { return common().name(); }
    bool enabled() const { return common().enabled(); }

    // The whole stored object of the widget.
    virtual nlohmann::ordered_json encode() const = 0;

    // The live handler, owned by the composition model; none for a kind that
    // draws nothing yet.
    virtual std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                                       std::weak_ptr<WidgetHandlerHost> composition) = 0;
    virtual WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) = 0;

    virtual void refreshListSubtitle() {}
    // A widget drawn from an image file reads the file again; others have nothing to read.
    virtual void reloadImage() {}
    virtual std::optional<bool> canResetSize() const { return std::nullopt; }
    virtual void resetSize() {}
    // Called by the connection part after its id changed.
    virtual void connectionDidChange() { notifyChangeDebounced(); }

    // The template of the current style; none for kinds without one.
    virtual std::optional<QString> makeFormatterText() const { return std::nullopt; }
    virtual QString customLabel() const { return {}; }

    // Handler snapshots, taken when a handler or a reconfiguration is made.
    std::optional<WidgetAlignableData> alignableData();
    std::optional<WidgetTextFormatData> textFormatData();
    std::optional<WidgetPlatformColors> platformColors();

    Debouncer& interactionDebouncer() override { return common().interactionDebouncer(); }

    // An edit: reported to the settings document 0.2 s after the last one.
    void notifyChangeDebounced();
    void notifyChange();
    // Every assignment of enabled, also of the same value.
    void enabledDidChange();
    std::optional<QUuid> connectionId();
    void unassignConnection();

    // The handler's copy of this widget's frame.
    WidgetData data();

protected:
    // Sets every part's back-reference and refreshes the list subtitle; each
    // class calls it at the end of each way of making a widget.
    void linkParts();

private:
    Composition* composition_ = nullptr;
};

// A widget value equal to another exactly when both are the same object.
struct EquatableWidget {
    std::shared_ptr<Widget> widget;
    QUuid id() const { return widget->id(); }
    friend bool operator==(const EquatableWidget& a, const EquatableWidget& b) {
        return a.widget->runningId() == b.widget->runningId();
    }
};

} // namespace kestrin
