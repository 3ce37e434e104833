#pragma once

#include "models/layout/templates/WidgetTextTemplate.h"
#include "models/layout/widgets/CueStyledTextWidget.h"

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

protected:
    CueIOTextWidget(Parts parts, int style, QString customLabel, std::vector<QString> names);

    // A duplicate keeps the text as typed, not only its names.
    void copyNamesText(const CueIOTextWidget& from) { namesString_ = from.namesString_; }
    // "ioVariableNames", after the style.
    void encodeNames(nlohmann::ordered_json& object) const;
    // The required "ioVariableNames"; a name stored twice is kept once.
    static std::vector<QString> decodeNames(const nlohmann::ordered_json& object);
    // 2 and 9999 select their style, any other number the name-and-state one.
    static int ioStyleFromStored(std::int64_t raw) noexcept;
    // A preset style's subtitle from the family's name and state labels.
    static QString ioSubtitle(int style, const char* nameKey, const char* enabledKey);

private:
    std::vector<QString> names_;
    QString namesString_;
};

} // namespace kestrin
