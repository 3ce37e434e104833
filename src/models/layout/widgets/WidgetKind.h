#pragma once

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionCategory.h"
#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionStatus.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// The 45 widget kinds. The raw values and case names are part of stored
// documents (a composition keeps one list per kind under the case name).
enum class WidgetKind : int {
    absoluteCue, absoluteElapsed, absoluteIO, cueLight, customOSC, dateTime, digicoChannel, digicoInfo,
    digicoSnapshot, digicoSnapshotElapsed, digicoStrip, disguise, emtechCue, emtechElapsed, emtechIO, eosCue,
    eosElapsed, etcResponseShowControl, etcResponseTimecode, hudsonCue, hudsonElapsed, ltc, ma2Cue, ma2Elapsed,
    ma3Cue, ma3Elapsed, ma3Master, midiShowControl, midiTimecode, otp, prgCue, prgElapsed, psn, qLabActive,
    qLabLatest, qLabLatestElapsed, qLabPlayhead, sACN, showInfo, showMotionCue, showMotionElapsed, staticImage,
    staticText, stsCue, stsElapsed,
};

constexpr int widgetKindCount = 45;
const std::vector<WidgetKind>& allWidgetKinds();
std::optional<WidgetKind> widgetKindFromRawValue(std::int64_t raw) noexcept;
// The stored key of the kind's widget list ("eosCue").
std::string_view caseName(WidgetKind kind) noexcept;
std::optional<WidgetKind> widgetKindFromCaseName(std::string_view name) noexcept;
std::string_view titleKey(WidgetKind kind) noexcept;
LocalizedStringResource title(WidgetKind kind);
// The widget class of the kind ("EosCueWidget"); its handler appends "Handler".
std::string_view widgetClassName(WidgetKind kind) noexcept;
// None for the four general kinds, which read no connection.
std::optional<ConnectionKind> connectionKind(WidgetKind kind) noexcept;

// The family capabilities of a kind's widget class.
bool hasConnectionPart(WidgetKind kind) noexcept;
bool hasAlignablePart(WidgetKind kind) noexcept;
bool hasCustomStylePart(WidgetKind kind) noexcept;
bool hasTextFormat(WidgetKind kind) noexcept;
bool hasTextColor(WidgetKind kind) noexcept;

enum class WidgetSubcategory : int {
    absolute, digico, emtech, eos, etcResponse, hudson, ma2, ma3, midi, prg, qLab, showMotion, sts,
};
const std::vector<WidgetSubcategory>& allWidgetSubcategories();
std::optional<WidgetSubcategory> widgetSubcategoryFromRawValue(std::int64_t raw) noexcept;
LocalizedStringResource title(WidgetSubcategory subcategory);
// In menu order.
const std::vector<WidgetKind>& kinds(WidgetSubcategory subcategory);

// An entry of an add-widget menu category.
using WidgetMenuIdentifiable = std::variant<WidgetKind, WidgetSubcategory>;
// Absent is the general category.
LocalizedStringResource widgetMenuTitle(std::optional<ConnectionCategory> category);
const std::vector<WidgetMenuIdentifiable>& widgetMenuEntries(std::optional<ConnectionCategory> category);

struct AddWidgetMenuItem {
    QUuid id;
    QString title;
    std::optional<WidgetKind> kind;
    std::vector<AddWidgetMenuItem> items;

    // Seven category nodes holding 45 leaves; every item has a new id.
    static std::vector<AddWidgetMenuItem> makeMenu();
};

// What a handler last learned of the connection it reads.
class WidgetHandlerConnectionCondition {
public:
    static WidgetHandlerConnectionCondition unassigned() { return WidgetHandlerConnectionCondition(); }
    static WidgetHandlerConnectionCondition available(ConnectionStatus status) {
        WidgetHandlerConnectionCondition c;
        c.status_ = std::move(status);
        return c;
    }

    bool isUnassigned() const noexcept { return !status_.has_value(); }
    const std::optional<ConnectionStatus>& status() const noexcept { return status_; }
    // Data is shown in every state but unassigned and disabled.
    bool letsDataThrough() const noexcept {
        return status_ && status_->statusCase() != ConnectionStatus::Case::disabled;
    }
    // The text shown in place of data.
    QString placeholderText() const;

    friend bool operator==(const WidgetHandlerConnectionCondition&, const WidgetHandlerConnectionCondition&) = default;

private:
    WidgetHandlerConnectionCondition() = default;
    std::optional<ConnectionStatus> status_;
};

// The text a handler shows until its first data arrives; made once.
const QString& widgetWaitingText();

} // namespace kestrin
