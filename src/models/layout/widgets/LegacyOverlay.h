#pragma once

#include "foundation/StoredColor.h"
#include "models/layout/composition/ResolutionPreset.h"
#include "models/layout/widgets/WidgetTextFormat.h"

#include <nlohmann/json.hpp>

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {

// Which column codes of the old grid put a widget at the left margin: 0 to 99
// for most kinds, every code below 100 (negative ones too) for others.
enum class LegacyColumnRule { fromZero, belowHundred };

class WidgetTextColorCommon;
class WidgetTextFormatCommon;

class Composition;
class Connection;
class Widget;

// The oldest settings form: one overlay, a flat list of widgets placed on a
// coarse grid. Read only; nothing writes these types again.
enum class LegacyWidgetKind : int {
    eos = 1, eosSinceLast = 2, dateTime = 3, showInfo = 4, disguise = 5, timecode = 6, customOSC = 7, autoCue = 8,
    autoPoint = 9, cueLight = 10, sACN = 11, midi = 12, ma2 = 13, staticText = 101, staticImage = 102,
};
std::optional<LegacyWidgetKind> legacyWidgetKindFromRawValue(std::int64_t raw) noexcept;
QString defaultName(LegacyWidgetKind kind);

enum class LegacyWidgetSize : int { original = 0, micro = 50, tiny = 100, small = 200, medium = 300, large = 400,
                                    extraLarge = 500 };
std::optional<LegacyWidgetSize> legacyWidgetSizeFromRawValue(std::int64_t raw) noexcept;
double points(LegacyWidgetSize size) noexcept;
double imageScale(LegacyWidgetSize size) noexcept;

enum class LegacyWidgetStyle : int {
    styleA = 1, styleB, styleC, styleD, styleE, styleF, styleG, styleH, styleI, styleJ, styleK, styleL, styleM,
    styleN, demo = 1001, custom = 9999,
};
std::optional<LegacyWidgetStyle> legacyWidgetStyleFromRawValue(std::int64_t raw) noexcept;

// Whether MSC data bytes show as text or hexadecimal; today's MIDI show-control widgets use it too.
enum class MIDIShowControlDataFormat : int { text = 1, hex = 2 };

struct LegacyAutoCueWidget {
    enum class ObservePlaybacks : int { all = 1, single = 2 };
    ObservePlaybacks observePlaybacks = ObservePlaybacks::all;
    QString playback;
    QString customLabel;
};

struct LegacyAutoPointWidget {
    enum class PositionUnits { meters, feet, feetInches };
    enum class RotationUnits { radians, degrees };
    QString address;
    QString customLabel;
    bool displayUnits = false;
    bool displayComponentLabels = true;
    PositionUnits positionUnits = PositionUnits::meters;
    std::int64_t positionFractionDigits = 0;
    RotationUnits rotationUnits = RotationUnits::degrees;
    std::int64_t rotationFractionDigits = 0;
};

struct LegacyCueLightWidget {
    enum class Orientation : int { horizontal = 1, vertical = 2 };
    enum class GroupPosition : int { top = 1, bottom = 2, leading = 3, trailing = 4 };
    Orientation orientation = Orientation::horizontal;
    bool showGroup = false;
    GroupPosition groupPosition = GroupPosition::top;
    bool showName = false;
    StoredColor groupTextColor;
    StoredColor slotTextColor;
    LegacyWidgetFontSize groupTextSize = LegacyWidgetFontSize::medium;
    StoredColor groupBackgroundColor;
    StoredColor slotBackgroundColor;
    StoredColor blankSlotBackgroundColor;
    // In today's cue-light slot form, read by that family.
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
};

struct LegacyMA2Widget {
    enum class ObserveExecutors : int { all = 1, master = 2, executorPage = 3 };
    QString customLabel;
    ObserveExecutors observeExecutors = ObserveExecutors::all;
    std::int64_t executor = 0;
    std::int64_t page = 0;
};

struct LegacyMIDIWidget {
    QString customLabel;
    MIDIShowControlDataFormat dataFormat = MIDIShowControlDataFormat::text;
    bool contextLabels = true;
};

struct LegacySACNWidget {
    enum class ValueSize : int { bit8 = 8, bit16 = 16, bit24 = 24 };
    enum class ValueFormat : int { output = 1, percent = 2 };
    std::int64_t address = 1;
    QString customLabel;
    ValueSize valueSize = ValueSize::bit8;
    ValueFormat valueFormat = ValueFormat::percent;
};

class LegacyWidget {
public:
    // Reads one widget; throws a decoding error (StoredValueError,
    // ColorDecodingError) naming what is wrong.
    static LegacyWidget decode(const nlohmann::ordered_json& object);

    QUuid id;
    bool editable = true;
    QString name;
    bool enabled = false;
    std::int64_t row = 0;
    std::int64_t column = 0;
    QPointF location;
    LegacyWidgetKind kind = LegacyWidgetKind::eos;
    QUuid connectionId;
    LegacyWidgetSize size = LegacyWidgetSize::medium;
    WidgetAlignment alignment = WidgetAlignment::topLeading;
    LegacyWidgetStyle style = LegacyWidgetStyle::styleA;
    // Raw values of the kind's component family; only known ones are kept
    // where the family is known.
    std::vector<std::int64_t> customStyleComponents;
    QString variablePattern;
    std::int64_t cueList = 0;
    WidgetFont font = WidgetFont::menlo;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    StoredColor textColor;
    WidgetBackground textBackgroundStyle = WidgetBackground::glow;
    StoredColor textBackgroundColor;
    QString staticText;
    // Inside the document's images folder; none when no usable file name was stored.
    std::optional<std::filesystem::path> staticImageURL;
    // Kept as text and never opened.
    std::optional<std::string> staticImageImportURL;
    std::optional<LegacyAutoPointWidget> autoPoint;
    std::optional<LegacyAutoCueWidget> autoCue;
    std::optional<LegacyCueLightWidget> cueLight;
    std::optional<LegacySACNWidget> sACN;
    std::optional<LegacyMIDIWidget> midi;
    std::optional<LegacyMA2Widget> ma2;
    // The stored object as read, for families that take more from it.
    nlohmann::ordered_json stored;

    // Today's widget of this one at a preset, its class chosen by the kind
    // and, for timecode, automation cue and position, by the bound connection.
    std::shared_ptr<Widget> makeWidget(ResolutionPreset preset,
                                       const std::vector<std::shared_ptr<Connection>>& connections) const;
    // The location by the old grid rule for a box of this size.
    QPointF gridLocation(ResolutionPreset preset, QSizeF box,
                         LegacyColumnRule columns = LegacyColumnRule::fromZero) const;
    // The text format and colours every converted text widget carries over.
    std::unique_ptr<WidgetTextFormatCommon> textFormat() const;
    std::unique_ptr<WidgetTextColorCommon> textColors() const;
};

class LegacyOverlay {
public:
    static LegacyOverlay decode(const nlohmann::ordered_json& object);

    std::vector<LegacyWidget> widgets;

    // One composition per preset, the widgets in stored order, each taking the
    // lowest OSC id not yet in the set (which it then joins).
    std::vector<std::unique_ptr<Composition>> makeCompositions(
        const std::vector<ResolutionPreset>& presets, const std::vector<std::shared_ptr<Connection>>& connections,
        std::set<std::int64_t>& usedOscIds) const;

    // The whole conversion of a document: every overlay at 720p, 1080p and 4K.
    static std::vector<std::unique_ptr<Composition>> convert(
        const std::vector<LegacyOverlay>& overlays, const std::vector<std::shared_ptr<Connection>>& connections);
};

// The image file name of a stored image address: its percent-decoded last
// path component; none for an empty name, ".", "..", or one holding "/",
// "\" or NUL (logged), so no document can reach outside the images folder.
std::optional<std::string> confinedImageFileName(const std::string& storedAddress);

// Part of the carry-over every converted widget applies.
namespace LegacyWidgetPlacement {
// The location and box of the old grid rule: margins of 10 x scale, the
// unscaled 36 of the second line, clamped into the frame.
QPointF location(ResolutionPreset preset, std::int64_t row, std::int64_t column, QPointF stored, QSizeF box,
                 LegacyColumnRule columns = LegacyColumnRule::fromZero);
// The stored place and size of a widget: with a preset, the older form (a
// grid place at the preset's fixed box); without, the plain stored placement.
std::pair<QPointF, QSizeF> decode(const nlohmann::ordered_json& object, std::optional<ResolutionPreset> preset,
                                  LegacyColumnRule columns = LegacyColumnRule::fromZero);
// A static image's box: its file's pixel size (from the header alone) times
// the step's factor and the preset scale; 435 x 82 times the scale without one.
QSizeF staticImageSize(const std::optional<std::filesystem::path>& file, LegacyWidgetSize step, ResolutionPreset preset);
// The grid rule with the image's own box in place of the fixed one; a free
// place (row or column 9999) is first moved by the box's growth toward the
// alignment's edge.
QPointF staticImageLocation(ResolutionPreset preset, std::int64_t row, std::int64_t column, QPointF stored,
                            WidgetAlignment alignment, QSizeF box);
} // namespace LegacyWidgetPlacement

} // namespace kestrin
