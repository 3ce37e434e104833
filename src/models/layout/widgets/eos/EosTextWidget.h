#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetParts.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class LegacyWidget;
struct EosWidgetHandlerSettings;

// A family's preset style table: the row of a style, none for custom.
template <class Row, class Style>
const Row* eosStyleRow(const std::vector<Row>& rows, Style style) {
    for (const auto& row : rows) {
        if (row.style == style) return &row;
    }
    return nullptr;
}

// The table's styles in its order, then custom.
template <class Style, class Row>
std::vector<Style> eosStyles(const std::vector<Row>& rows) {
    std::vector<Style> styles;
    for (const auto& row : rows) styles.push_back(row.style);
    styles.push_back(Style::custom);
    return styles;
}

// The style a stored number names, or the fallback when it names none.
template <class Style>
Style eosStyleFromStored(const std::vector<Style>& styles, std::int64_t raw, Style fallback) noexcept {
    for (auto style : styles) {
        if (static_cast<std::int64_t>(style) == raw) return style;
    }
    return fallback;
}

// The shape both Eos widgets share: every framework part, the custom label
// and the cue list, with the stored keys they write in the same order. A
// family with the same shape copies this class. Main thread.
class EosTextWidget : public QObject, public Widget {
    Q_OBJECT
public:
    // The parts a widget is made of, made by one of the ways below.
    struct Parts {
        std::unique_ptr<WidgetCommon> common;
        std::unique_ptr<WidgetPlacement> placement;
        std::unique_ptr<WidgetAlignableCommon> alignable;
        std::unique_ptr<WidgetTextFormatCommon> format;
        std::unique_ptr<WidgetTextColorCommon> colors;
        std::unique_ptr<WidgetConnectionCommon> connection;
        std::unique_ptr<WidgetCustomStyleCommon> customStyle;
    };

    // A new widget: the defaults of every part and the given pieces.
    static Parts newParts(WidgetKind kind, const WidgetComponentFamily& family, const std::vector<std::int64_t>& pieces,
                          bool enabled, std::optional<QPointF> location, QSizeF size, WidgetAlignment alignment,
                          bool editable);
    // The stored keys of the shared parts, in reading order: common,
    // "location", "size" (or "row" and "column" with a preset), alignable,
    // the font size, "textFont", "textBold", "textItalic", "textUnderline",
    // the colours, "connectionId", "styleCustomStyleComponents". Throws
    // StoredValueError (or ColorDecodingError) for what cannot be read.
    static Parts decodeParts(const nlohmann::ordered_json& object, WidgetKind kind, const WidgetMigrationIds& ids,
                             std::optional<ResolutionPreset> preset, const WidgetComponentFamily& family);
    // A copy of another widget of the same class, under a new id.
    static Parts duplicateParts(EosTextWidget& source, bool enabled, std::optional<QSizeF> scale);
    // From a widget of another kind: what it has of these parts, defaults for the rest.
    static Parts convertParts(Widget& source, WidgetKind kind, const WidgetComponentFamily& family,
                              const std::vector<std::int64_t>& pieces);
    // From the oldest overlay form, placed by its grid at the preset's box.
    static Parts legacyParts(const LegacyWidget& legacy, WidgetKind kind, ResolutionPreset preset,
                             const WidgetComponentFamily& family, const std::vector<std::int64_t>& pieces);

    WidgetCommon& common() override { return *parts_.common; }
    WidgetPlacement& placement() override { return *parts_.placement; }
    WidgetAlignableCommon* alignable() override { return parts_.alignable.get(); }
    WidgetConnectionCommon* connection() override { return parts_.connection.get(); }
    WidgetCustomStyleCommon* customStyle() override { return parts_.customStyle.get(); }
    WidgetTextFormatCommon* textFormat() override { return parts_.format.get(); }
    WidgetTextColorCommon* textColor() override { return parts_.colors.get(); }

    QString customLabel() const override { return customLabel_; }
    void setCustomLabel(const QString& label);
    std::int64_t cueList() const noexcept { return cueList_; }
    void setCueList(std::int64_t cueList);

Q_SIGNALS:
    void customLabelChanged();
    void cueListChanged();
    void styleChanged();

protected:
    EosTextWidget(Parts parts, QString customLabel, std::int64_t cueList);

    // The shared keys, up to "styleCustomStyleComponents".
    void encodeParts(nlohmann::ordered_json& object) const;
    // A property changed: the settings document hears of it after the debounce.
    void propertyDidChange() { notifyChangeDebounced(); }

    const WidgetCustomStyleCommon& styleParts() const { return *parts_.customStyle; }
    // The custom style's template with the list number filled in: it is
    // fixed there, so the handler never sees its token.
    QString customFormatterText(std::int64_t listNumberPiece) const;
    // What a handler of this widget is made or reconfigured with.
    EosWidgetHandlerSettings handlerSettings(const WidgetData& data);

private:
    Parts parts_;
    QString customLabel_;
    std::int64_t cueList_;
};

} // namespace kestrin
