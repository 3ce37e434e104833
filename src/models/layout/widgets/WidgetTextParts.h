#pragma once

#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetParts.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace kestrin {

class LegacyWidget;

// The parts every text widget kind has, made in each way a widget is made;
// a kind adds its own parts (a connection, a custom style) beside them. A
// kind without an alignment or text-colour part has none, and neither
// writes nor reads its keys.
struct WidgetTextParts {
    std::unique_ptr<WidgetCommon> common;
    std::unique_ptr<WidgetPlacement> placement;
    std::unique_ptr<WidgetAlignableCommon> alignable;
    std::unique_ptr<WidgetTextFormatCommon> format;
    std::unique_ptr<WidgetTextColorCommon> colors;

    // A new widget: a fresh id, the kind's title, wrapping overflow and the
    // default text and colours.
    static WidgetTextParts fresh(WidgetKind kind, bool enabled, std::optional<QPointF> location, QSizeF size,
                                 WidgetAlignment alignment, bool editable);
    // A copy of another text widget under a new id (the source has all three text parts).
    static WidgetTextParts duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale);
    // From a widget of another kind: what it has of these parts, defaults for the rest.
    static WidgetTextParts converting(Widget& source, WidgetKind kind);
    // The shared keys in reading order: common, "location", "size" (or "row"
    // and "column" with a preset), alignable, the font size, "textFont",
    // "textBold", "textItalic", "textUnderline", the colours. Throws
    // StoredValueError (or ColorDecodingError).
    static WidgetTextParts decode(const nlohmann::ordered_json& object, WidgetKind kind, const WidgetMigrationIds& ids,
                                  std::optional<ResolutionPreset> preset);
    // From the oldest overlay form, placed by its grid at the preset's box.
    static WidgetTextParts legacy(const LegacyWidget& legacy, WidgetKind kind, ResolutionPreset preset);

    void encode(nlohmann::ordered_json& object) const;
};

} // namespace kestrin
