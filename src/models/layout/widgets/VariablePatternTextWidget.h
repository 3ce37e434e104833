#pragma once

#include "models/layout/templates/WidgetVariable.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/layout/widgets/WidgetTextParts.h"
#include "models/network/connections/OSCVariableValues.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class LegacyWidget;

// An OSC argument as a variable pattern shows it: integers in decimal, a
// float by the shortest text that reads back (a whole value keeps ".0"),
// texts as they are (made drawable), a blob by its size ("4 bytes"),
// "true", "false", "nil", "impulse".
QString oscArgumentText(const OSCArgument& argument);

// Text from a sender made safe to draw: C0 controls and DEL and the bidi
// embedding, override and isolate marks dropped, and at most
// variableTextLimit characters kept (never half a surrogate pair).
constexpr qsizetype variableTextLimit = 1024;
QString drawableNetworkText(QString text);

// The pattern's text for a variable table: literals as written, a reference
// to an argument or (with address parts read) to an extra address part by
// its index; anything missing is empty. A kind without address parts reads
// "@" references as arguments.
QString resolveVariablePattern(const std::vector<WidgetVariablePart>& parts, const OSCVariableTable& table,
                               bool readsAddressParts);

// The variable index of every reference, in pattern order, repeats kept.
std::vector<std::int64_t> referencedVariables(const std::vector<WidgetVariablePart>& parts);

// What a variable pattern handler is made or reconfigured with.
struct VariablePatternHandlerSettings {
    WidgetData data;
    std::optional<WidgetAlignableData> alignable;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
    WidgetConnectionData connection;
    std::vector<WidgetVariablePart> parts;
    std::vector<std::int64_t> variables;
};

// The shape of a widget whose one line of text is a pattern over the values
// an OSC variable connection received (custom OSC, disguise): every text
// part and a connection, and the pattern instead of styles. Main thread.
class VariablePatternTextWidget : public QObject, public Widget {
    Q_OBJECT
public:
    struct Parts {
        WidgetTextParts text;
        std::unique_ptr<WidgetConnectionCommon> connection;
    };

    static Parts newParts(WidgetKind kind, bool enabled, std::optional<QPointF> location, QSizeF size,
                          WidgetAlignment alignment, bool editable);
    static Parts duplicateParts(VariablePatternTextWidget& source, bool enabled, std::optional<QSizeF> scale);
    static Parts convertParts(Widget& source, WidgetKind kind);
    // The text parts' keys, then "connectionId". Throws StoredValueError
    // (or ColorDecodingError).
    static Parts decodeParts(const nlohmann::ordered_json& object, WidgetKind kind, const WidgetMigrationIds& ids,
                             std::optional<ResolutionPreset> preset);
    static Parts legacyParts(const LegacyWidget& legacy, WidgetKind kind, ResolutionPreset preset);
    static QString legacyPattern(const LegacyWidget& legacy);
    // "variablePattern", required.
    static QString decodePattern(const nlohmann::ordered_json& object);

    WidgetCommon& common() override { return *parts_.text.common; }
    WidgetPlacement& placement() override { return *parts_.text.placement; }
    WidgetAlignableCommon* alignable() override { return parts_.text.alignable.get(); }
    WidgetConnectionCommon* connection() override { return parts_.connection.get(); }
    WidgetTextFormatCommon* textFormat() override { return parts_.text.format.get(); }
    WidgetTextColorCommon* textColor() override { return parts_.text.colors.get(); }

    nlohmann::ordered_json encode() const override;
    // The pattern is the list subtitle.
    void refreshListSubtitle() override;

    const QString& variablePattern() const noexcept { return variablePattern_; }
    // A new text is parsed again and becomes the subtitle, then reported.
    void setVariablePattern(const QString& pattern);
    const std::vector<WidgetVariablePart>& variablePatternParts() const noexcept { return variablePatternParts_; }

    VariablePatternHandlerSettings handlerSettings(const WidgetData& data);

Q_SIGNALS:
    void variablePatternChanged();

protected:
    VariablePatternTextWidget(Parts parts, QString pattern);

private:
    Parts parts_;
    QString variablePattern_;
    std::vector<WidgetVariablePart> variablePatternParts_;
};

// The widget class W of kind K whose handler is H; the default pattern is
// the localized text of defaultKey with "%1:1" as its argument.
template <class W, class H, WidgetKind K>
class VariablePatternWidgetOf : public VariablePatternTextWidget {
public:
    static constexpr WidgetKind staticKind = K;

    static std::shared_ptr<W> make(bool enabled, std::optional<QPointF> location, QSizeF size,
                                   WidgetAlignment alignment, bool editable) {
        return std::make_shared<W>(newParts(K, enabled, location, size, alignment, editable), W::defaultPattern());
    }
    static std::shared_ptr<W> duplicating(Widget& source, bool enabled, std::optional<QSizeF> scale) {
        auto* from = dynamic_cast<W*>(&source);
        if (!from) return nullptr;
        return std::make_shared<W>(duplicateParts(*from, enabled, scale), from->variablePattern());
    }
    // Keeps the pattern of any variable pattern widget; the connection only
    // from a kind that reads the same connections.
    static std::shared_ptr<W> converting(Widget& source) {
        auto* patterned = dynamic_cast<VariablePatternTextWidget*>(&source);
        return std::make_shared<W>(convertParts(source, K),
                                   patterned ? patterned->variablePattern() : W::defaultPattern());
    }
    static std::shared_ptr<W> decode(const nlohmann::ordered_json& object, const WidgetMigrationIds& ids,
                                     std::optional<ResolutionPreset> preset) {
        auto parts = decodeParts(object, K, ids, preset);
        return std::make_shared<W>(std::move(parts), decodePattern(object));
    }
    static std::shared_ptr<W> legacy(const LegacyWidget& legacy, ResolutionPreset preset) {
        return std::make_shared<W>(legacyParts(legacy, K, preset), legacyPattern(legacy));
    }

    WidgetKind kind() const override { return K; }
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> composition) override {
        return std::make_shared<H>(handlerSettings(data), resolution, std::move(composition));
    }
    WidgetReconfiguration makeReconfiguration(const WidgetData& data, const Resolution& resolution) override {
        return {data.id, [settings = handlerSettings(data), resolution](WidgetHandler& handler) {
                    if (auto* h = dynamic_cast<H*>(&handler)) h->configure(settings, resolution);
                }};
    }

protected:
    using VariablePatternTextWidget::VariablePatternTextWidget;
};

// The live renderer of a variable pattern widget: fed the whole variable
// table whenever a variable its pattern reads changed, it draws the pattern's
// text when that changed. A pattern without references is never fed and
// keeps the waiting text or the placeholder. Widget handler queue after
// construction.
class VariablePatternTextHandler : public WidgetTextHandler {
public:
    VariablePatternTextHandler(const VariablePatternHandlerSettings& settings, const Resolution& resolution,
                               std::weak_ptr<WidgetHandlerHost> composition, bool readsAddressParts);

    void configure(const VariablePatternHandlerSettings& settings, const Resolution& resolution);
    const std::vector<std::int64_t>& variables() const noexcept { return variables_; }
    const std::vector<WidgetVariablePart>& variablePatternParts() const noexcept { return parts_; }
    void showVariables(const OSCVariableTable& table);

private:
    void apply(const VariablePatternHandlerSettings& settings, const Resolution& resolution);

    const bool readsAddressParts_;
    std::vector<WidgetVariablePart> parts_;
    std::vector<std::int64_t> variables_;
};

} // namespace kestrin
