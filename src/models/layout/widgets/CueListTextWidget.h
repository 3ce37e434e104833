#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetParts.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class LegacyWidget;

// A family's preset styles: one row per style in the order the editor lists
// them, custom after the last. Row has a member style.
template <class Style, class Row>
class WidgetStyleTable {
public:
    explicit WidgetStyleTable(std::vector<Row> rows) : rows_(std::move(rows)) {
        for (const auto& row : rows_) styles_.push_back(row.style);
        styles_.push_back(Style::custom);
    }

    // The row of a style; none for custom.
    const Row* row(Style style) const {
        for (const auto& row : rows_) {
            if (row.style == style) return &row;
        }
        return nullptr;
    }
    // The table's styles in its order, then custom.
    const std::vector<Style>& styles() const noexcept { return styles_; }
    // The style a stored number names, or the fallback when it names none.
    Style fromStored(std::int64_t raw, Style fallback) const noexcept {
        for (auto style : styles_) {
            if (static_cast<std::int64_t>(style) == raw) return style;
        }
        return fallback;
    }

private:
    std::vector<Row> rows_;
    std::vector<Style> styles_;
};

// What a cue-list widget's handler is given of its widget, captured when it
// or a reconfiguration is made.
struct CueListWidgetHandlerSettings {
    WidgetData data;
    std::optional<WidgetAlignableData> alignable;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
    WidgetConnectionData connection;
    std::int64_t cueList = 1;
    bool previous = false; // an elapsed widget's mode
};

// What a cue-list widget's handler shows for the state of its connection: a
// placeholder (unassigned, disabled), the not-connected warning (any status
// but connected, errors included), or its data.
enum class CueListConditionClass { placeholder, noConnection, data };
CueListConditionClass cueListConditionClass(const WidgetHandlerConnectionCondition& condition) noexcept;

// Console text (numbers, labels, notes) cut to a length a widget can draw,
// never inside a surrogate pair.
constexpr qsizetype consoleTextLimit = 256;
QString boundedConsoleText(const QString& text);

// Shows the handler's text, or runs the completion at once when nothing
// would take the layer, so a connection waiting on it is never left hanging.
void renderTextOrComplete(WidgetTextHandler& handler, std::function<void()> completion);

// The shape of a widget that shows one cue list of a console as text: every
// framework part, the custom label and the cue list, with the stored keys
// they write in the same order. A cue-list family's widgets derive from it
// and add their style table and stored style. Main thread.
class CueListTextWidget : public QObject, public Widget {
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
    static Parts duplicateParts(CueListTextWidget& source, bool enabled, std::optional<QSizeF> scale);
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
    CueListTextWidget(Parts parts, QString customLabel, std::int64_t cueList);

    // The shared keys, up to "styleCustomStyleComponents".
    void encodeParts(nlohmann::ordered_json& object) const;
    // A property changed: the settings document hears of it after the debounce.
    void propertyDidChange() { notifyChangeDebounced(); }
    // Sets a member of a widget of class W: on a change, announces it through
    // W's signal and then to the settings document.
    template <class W, class T>
    void changeProperty(T& member, const T& value, void (W::*changed)()) {
        if (value == member) return;
        member = value;
        Q_EMIT(static_cast<W*>(this)->*changed)();
        propertyDidChange();
    }

    const WidgetCustomStyleCommon& styleParts() const { return *parts_.customStyle; }
    // The custom style's template with the list number filled in: it is
    // fixed there, so the handler never sees its token.
    QString customFormatterText(std::int64_t listNumberPiece) const;
    // What a handler of this widget is made or reconfigured with.
    CueListWidgetHandlerSettings handlerSettings(const WidgetData& data);

private:
    Parts parts_;
    QString customLabel_;
    std::int64_t cueList_;
};

} // namespace kestrin
