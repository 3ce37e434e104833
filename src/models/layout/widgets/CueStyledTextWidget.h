#pragma once

#include "models/layout/widgets/CueListTextWidget.h"
#include "models/layout/widgets/WidgetKindDescription.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <vector>

namespace kestrin {

// A cue-list text widget with a stored preset style (or custom) and a custom
// label: the style's raw value, its list subtitle and its stored keys live
// here; a family keeps its typed Style enum and its style table. Main thread.
class CueStyledTextWidget : public CueListTextWidget {
    Q_OBJECT
public:
    // Every family's custom style has this raw value.
    static constexpr int customStyleRaw = 9999;

    // The custom style's subtitle for custom, else the family's preset subtitle.
    void refreshListSubtitle() override;

    // A preset cue style: the localized title, if any (a blank after it unless it
    // runs into the number, as "Q12"), then each data piece's token
    // (template) or full label (subtitle), separated by one blank.
    static QString composePreset(const WidgetComponentFamily& family, const char* titleKey, bool spaceAfterTitle,
                                 const std::vector<std::int64_t>& pieces, bool tokens);

protected:
    CueStyledTextWidget(Parts parts, int style, QString customLabel, std::int64_t cueList);

    int styleRaw() const noexcept { return style_; }
    // Stores a different style, refreshes the subtitle, reports the change.
    void setStyleRaw(int style);
    bool isCustomStyle() const noexcept { return style_ == customStyleRaw; }
    // The list subtitle of the current preset style (never called for custom).
    virtual QString presetSubtitle() const = 0;

    // "style" and "customLabel", after the shared parts.
    void encodeStyle(nlohmann::ordered_json& object) const;
    // The stored "style" as a number; the family maps it to its Style.
    static std::int64_t decodeStyleRaw(const nlohmann::ordered_json& object);
    // The required "customLabel".
    static QString decodeCustomLabel(const nlohmann::ordered_json& object);
    static QString decodeCustomLabel(const nlohmann::ordered_json& object, StoredCustomLabel presence);

private:
    int style_;
};

} // namespace kestrin
