#pragma once

#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetFormField.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/layout/widgets/WidgetParts.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kestrin {

class LegacyWidget;

// Whether a kind reads a document without its "customLabel" (as empty).
enum class StoredCustomLabel { required, mayBeAbsent, mayBeAbsentOrNull };

// What a family declares of one widget kind: the registry entry and the ways
// of making a widget of the kind are derived from it.
struct WidgetKindDescription {
    // Filled in by handledBy from the class.
    WidgetKind kind{};
    // The size of a widget added from the menu, at 1920 x 1080.
    QSizeF defaultSize = WidgetKindEntry::usualDefaultSize;
    // The custom-style components.
    const WidgetComponentFamily* components = nullptr;
    // The custom-style pieces of a new or converted widget.
    std::vector<std::int64_t> defaultPieces{};
    // The keys the kind writes after the shared parts' keys, in this order.
    std::vector<std::string> storedKeys{};
    // Those of storedKeys written only when they hold a value.
    std::vector<std::string> optionalStoredKeys{};
    // The values the kind's editor draws in standard rows, after the style
    // and the custom label, in this order.
    std::vector<WidgetFormField> formFields{};
    // The kind's own colours, drawn in a colour section of its editor before
    // the configuration, in this order; none: no such section.
    std::vector<WidgetColorField> colorFields{};
    // Whether the editor draws the custom style and the custom label (a kind
    // whose text is never built from pieces draws neither), and the key of
    // the described value after whose row the custom label stands (empty:
    // before them all).
    bool editsCustomStyle = true;
    bool editsCustomLabel = true;
    std::string customLabelAfter{};
    // The class name of the editor the views layer registers for the kind;
    // by default the widget class's name and "Editor".
    std::string editor{};
    // The style of a new or converted widget, by raw value.
    int defaultStyle = 1;
    StoredCustomLabel storedCustomLabel = StoredCustomLabel::required;
    // The widget follows one cue list, stored "cueList" after its style (1 for a new widget).
    bool followsCueList = false;
    // The custom-style piece filled with the cue list, so a handler never sees its token.
    std::optional<std::int64_t> listNumberPiece{};
    // An elapsed kind's title pieces, swapped among the custom pieces when previous switches.
    std::int64_t elapsedTitlePiece = 0;
    std::int64_t previousTitlePiece = 0;
    // Whether a widget converted from another kind keeps the source's
    // connection when both read the same kind of connection; a kind that
    // does not starts unbound.
    bool convertedKeepsConnection = true;
    // Whether a composition of the older preset form stores the kind by row
    // and column; a kind without that form reads its plain placement there.
    bool hasLegacyGrid = true;
    LegacyColumnRule legacyColumns = LegacyColumnRule::fromZero;

    using HandlerMaker = std::function<std::shared_ptr<WidgetHandler>(
        Widget& widget, const WidgetData& data, const Resolution& resolution, std::weak_ptr<WidgetHandlerHost> host)>;
    using Reconfigurer =
        std::function<std::function<void(WidgetHandler&)>(Widget& widget, const WidgetData& data, const Resolution&)>;
    // The live handler of the kind; see handledBy.
    HandlerMaker makeHandler{};
    Reconfigurer reconfigure{};

    // The description of W's kind whose handler is H, made from what
    // W::settingsFor gives of a widget and reconfigured through H::configure.
    template <class W, class H>
    static WidgetKindDescription handledBy(WidgetKindDescription d) {
        d.kind = W::staticKind;
        if (d.editor.empty()) d.editor = std::string(widgetClassName(d.kind)) + "Editor";
        d.makeHandler = [](Widget& widget, const WidgetData& data, const Resolution& resolution,
                           std::weak_ptr<WidgetHandlerHost> host) -> std::shared_ptr<WidgetHandler> {
            return std::make_shared<H>(static_cast<W&>(widget).settingsFor(data), resolution, std::move(host));
        };
        d.reconfigure = [](Widget& widget, const WidgetData& data, const Resolution& resolution) {
            return std::function<void(WidgetHandler&)>(
                [settings = static_cast<W&>(widget).settingsFor(data), resolution](WidgetHandler& handler) {
                    if (auto* h = dynamic_cast<H*>(&handler)) h->configure(settings, resolution);
                });
        };
        return d;
    }
};

// The shape of a described widget class W of kind K with the styles S on the
// shared styled base B:
// the static constructors the registry calls, the stored object and the
// handler all come from W::description() and a few hooks W declares:
//   static std::shared_ptr<W> fresh(Parts)     a new or converted widget's values
//   std::shared_ptr<W> copy(Parts) const       a duplicate's values
//   static std::shared_ptr<W> read(Parts, object)   the stored values after the parts
//   void encodeValues(object) const           the description's stored keys, in order
//   static std::shared_ptr<W> fromLegacy(legacy, preset)   only for kinds of the oldest form
// W befriends DescribedWidget when its hooks are not public.
template <class W, class B, WidgetKind K, class S>
class DescribedWidget : public B {
public:
    using Parts = typename B::Parts;
    using Style = S;
    static constexpr WidgetKind staticKind = K;

    Style style() const noexcept { return static_cast<Style>(this->styleRaw()); }
    void setStyle(Style style) { this->setStyleRaw(static_cast<int>(style)); }

    static std::shared_ptr<W> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                   WidgetAlignment alignment, bool editable) {
        const auto& d = W::description();
        return W::fresh(B::newParts(K, *d.components, d.defaultPieces, enabled, location, size, alignment, editable));
    }
    // None unless the source is of the same class.
    static std::shared_ptr<W> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
        auto* from = dynamic_cast<W*>(&source);
        if (!from) return nullptr;
        return from->copy(B::duplicateParts(*from, enabled, scale));
    }
    static std::shared_ptr<W> converting(Widget& source) {
        const auto& d = W::description();
        auto parts = B::convertParts(source, K, *d.components, d.defaultPieces);
        if (!d.convertedKeepsConnection)
            parts.connection = std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId());
        return W::fresh(std::move(parts));
    }
    static std::shared_ptr<W> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                     std::optional<ResolutionPreset> preset) {
        auto parts = B::decodeParts(object, K, ids, preset, *W::description().components);
        return W::read(std::move(parts), object);
    }
    // None for a kind that never existed in the oldest overlay form.
    static std::shared_ptr<W> legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
        if constexpr (requires { W::fromLegacy(legacy, preset); }) {
            return W::fromLegacy(legacy, preset);
        } else {
            (void)legacy;
            (void)preset;
            return nullptr;
        }
    }

    WidgetKind kind() const override { return K; }
    nlohmann::ordered_json encode() const override {
        auto object = nlohmann::ordered_json::object();
        this->encodeParts(object);
        static_cast<const W*>(this)->encodeValues(object);
        return object;
    }
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override {
        return W::description().makeHandler(*this, data, resolution, std::move(composition));
    }
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override {
        return {data.id, W::description().reconfigure(*this, data, resolution)};
    }

    // The registry entry of W.
    static WidgetKindEntry entry() {
        const auto& d = W::description();
        auto e = WidgetKindEntry::of<W>(d.defaultSize, d.components);
        e.description = &d;
        if constexpr (!requires(const LegacyWidget& l, ResolutionPreset p) { W::fromLegacy(l, p); }) e.legacy = nullptr;
        return e;
    }

protected:
    using B::B;
};

} // namespace kestrin
