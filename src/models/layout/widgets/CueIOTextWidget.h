#pragma once

#include "foundation/TextHelpers.h"
#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/CueStyledTextWidget.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrin {

// The watched names as the operator types them: split at commas, each piece
// trimmed, a name seen again dropped (an empty text is one empty name).
std::vector<QString> parseIOVariableNames(const QString& text);
// Whether two variable names are the same name: equal text, or canonically
// equivalent Unicode forms of it.
bool sameIOVariableName(const QString& a, const QString& b);

// The text of an input/output widget: for each watched name the template
// filled with the name (token 3), its state (4) and the custom label (5),
// joined with ", ".
QString ioVariablesText(const WidgetTextTemplate& compiled, const std::vector<QString>& names,
                        const QString& customLabel, const std::function<QString(const QString& name)>& state);

// A styled cue text widget that shows the state of named inputs and outputs
// of a controller: the names, their typed form, their stored key and the
// two preset styles (name and state, state alone) every such family shares.
// Main thread.
class CueIOTextWidget : public CueStyledTextWidget {
    Q_OBJECT
public:
    // The preset styles' raw values; custom is customStyleRaw.
    static constexpr int nameEnabledStyle = 1;
    static constexpr int enabledStyle = 2;

    std::optional<QString> makeFormatterText() const override;

    const std::vector<QString>& ioVariableNames() const noexcept { return names_; }
    void setIOVariableNames(const std::vector<QString>& names);
    // The text as typed; its names become ioVariableNames.
    const QString& ioVariableNamesString() const noexcept { return namesString_; }
    void setIOVariableNamesString(const QString& text);

Q_SIGNALS:
    void ioVariableNamesChanged();
    // The text as typed changed, its names perhaps not.
    void ioVariableNamesStringChanged();

protected:
    CueIOTextWidget(Parts parts, int style, QString customLabel, std::vector<QString> names);

    // A duplicate keeps the text as typed, not only its names.
    void copyNamesText(const CueIOTextWidget& from) { namesString_ = from.namesString_; }
    // "ioVariableNames", after the style.
    void encodeNames(nlohmann::ordered_json& object) const;
    // The required "ioVariableNames"; a name stored twice is refused.
    static std::vector<QString> decodeNames(const nlohmann::ordered_json& object);
    // 2 and 9999 select their style, any other number the name-and-state one.
    static int ioStyleFromStored(std::int64_t raw) noexcept;
    // A preset style's subtitle from the family's name and state labels.
    static QString ioSubtitle(int style, const char* nameKey, const char* enabledKey);

private:
    std::vector<QString> names_;
    QString namesString_;
};

// The styles of every input/output kind.
enum class CueIOStyle : int { nameEnabled = 1, enabled = 2, custom = 9999 };

// What an input/output widget's handler is given of its widget: the watched names.
using CueIOHandlerSettings = CueValuesHandlerSettings<std::vector<QString>>;

// The pieces of every input/output kind's custom style; the raw value is stored.
enum class CueIOCustomComponent : std::int64_t {
    nameTitle = 1, enabledTitle = 2, name = 3, enabled = 4, customLabel = 5,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};

// The input/output kind K: the family defines its description() and names
// it; the subtitles take the wording of its name and state pieces. The
// cue-list member of its base is not used.
template <WidgetKind K>
class DescribedIOWidget : public DescribedWidget<DescribedIOWidget<K>, CueIOTextWidget, K, CueIOStyle> {
    using Described = DescribedWidget<DescribedIOWidget<K>, CueIOTextWidget, K, CueIOStyle>;
    using W = DescribedIOWidget<K>;

public:
    using Style = CueIOStyle;
    using Parts = CueListTextWidget::Parts;
    using Described::style;

    static const WidgetKindDescription& description();

    static const std::vector<Style>& allStyles() {
        static const std::vector<Style> styles{Style::nameEnabled, Style::enabled, Style::custom};
        return styles;
    }
    // Unknown values read as nameEnabled.
    static Style styleFromStored(std::int64_t raw) noexcept { return Style(CueIOTextWidget::ioStyleFromStored(raw)); }
    static QString subtitle(Style style) {
        const auto& components = *description().components;
        const auto key = [&](CueIOCustomComponent piece) {
            return components.component(static_cast<std::int64_t>(piece))->labelKey.c_str();
        };
        return CueIOTextWidget::ioSubtitle(static_cast<int>(style), key(CueIOCustomComponent::name),
                                           key(CueIOCustomComponent::enabled));
    }

    DescribedIOWidget(Parts parts, Style style, QString customLabel, std::vector<QString> names)
        : Described(std::move(parts), static_cast<int>(style), std::move(customLabel), std::move(names)) {
        this->linkParts();
    }

    static std::shared_ptr<W> fresh(Parts parts) {
        return std::make_shared<W>(std::move(parts), Style::nameEnabled, QString(), std::vector<QString>{});
    }
    std::shared_ptr<W> copy(Parts parts) const {
        auto copy = std::make_shared<W>(std::move(parts), style(), this->customLabel(), this->ioVariableNames());
        copy->copyNamesText(*this);
        return copy;
    }
    // A name stored twice makes the widget unreadable.
    static std::shared_ptr<W> read(Parts parts, const nlohmann::ordered_json& object) {
        const Style style = styleFromStored(CueStyledTextWidget::decodeStyleRaw(object));
        QString label = CueStyledTextWidget::decodeCustomLabel(object, description().storedCustomLabel);
        return std::make_shared<W>(std::move(parts), style, std::move(label), CueIOTextWidget::decodeNames(object));
    }
    void encodeValues(nlohmann::ordered_json& object) const {
        this->encodeStyle(object);
        this->encodeNames(object);
    }
    CueIOHandlerSettings settingsFor(const WidgetData& data) {
        return {this->handlerSettings(data), this->ioVariableNames(), description().components};
    }

protected:
    QString presetSubtitle() const override { return subtitle(style()); }
};

// The live renderer of an input/output widget: one entry per watched name,
// each the widget's template filled with the name and its state, joined
// with ", "; drawn only when the text changed. Widget handler queue after
// construction.
class CueIOTextHandler : public CueValuesTextHandler<std::vector<QString>> {
public:
    using CueValuesTextHandler::CueValuesTextHandler;

protected:
    const std::vector<QString>& names() const noexcept { return values(); }
    // The text of a table of states by name (each with a member enabled).
    template <class Table>
    QString stateText(const Table& table, const QString& enabled, const QString& disabled,
                      const QString& unknown) const {
        return WidgetHandlerTextFormatter::shown(ioVariablesText(
            formatter().compiled(), names(), formatter().formatterCustomLabel(), [&](const QString& name) {
                // A name the console wrote in another canonical form is the same name.
                const auto found = findCanonicalName(table, name);
                return found == table.constEnd() ? unknown : found->enabled ? enabled : disabled;
            }));
    }
};

} // namespace kestrin
