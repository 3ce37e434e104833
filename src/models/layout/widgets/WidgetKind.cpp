#include "models/layout/widgets/WidgetKind.h"

#include "models/network/NetworkTexts.h"

#include <array>

namespace kestrin {

namespace {

struct KindRow {
    WidgetKind kind;
    std::string_view caseName;
    std::string_view titleKey;
    std::string_view className;
    std::optional<ConnectionKind> connection;
};

using CK = ConnectionKind;
using WK = WidgetKind;

const std::array<KindRow, widgetKindCount> kindTable{{
    {WK::absoluteCue, "absoluteCue", "WIDGET_ABSOLUTE_CUE_TITLE", "AbsoluteCueWidget", CK::absolute},
    {WK::absoluteElapsed, "absoluteElapsed", "WIDGET_ABSOLUTE_ELAPSED_TITLE", "AbsoluteElapsedWidget", CK::absolute},
    {WK::absoluteIO, "absoluteIO", "WIDGET_ABSOLUTE_IO_TITLE", "AbsoluteIOWidget", CK::absolute},
    {WK::cueLight, "cueLight", "WIDGET_CUE_LIGHT_TITLE", "CueLightWidget", CK::cueLight},
    {WK::customOSC, "customOSC", "WIDGET_CUSTOM_OSC_TITLE", "CustomOSCWidget", CK::customOSC},
    {WK::dateTime, "dateTime", "WIDGET_DATE_TIME_TITLE", "DateTimeWidget", std::nullopt},
    {WK::digicoChannel, "digicoChannel", "WIDGET_DIGICO_CHANNEL_TITLE", "DiGiCoChannelWidget", CK::digico},
    {WK::digicoInfo, "digicoInfo", "WIDGET_DIGICO_INFO_TITLE", "DiGiCoInfoWidget", CK::digico},
    {WK::digicoSnapshot, "digicoSnapshot", "WIDGET_DIGICO_SNAPSHOT_TITLE", "DiGiCoSnapshotWidget", CK::digico},
    {WK::digicoSnapshotElapsed, "digicoSnapshotElapsed", "WIDGET_DIGICO_SNAPSHOT_ELAPSED_TITLE",
     "DiGiCoSnapshotElapsedWidget", CK::digico},
    {WK::digicoStrip, "digicoStrip", "WIDGET_DIGICO_STRIP_TITLE", "DiGiCoStripWidget", CK::digico},
    {WK::disguise, "disguise", "WIDGET_DISGUISE_TITLE", "DisguiseWidget", CK::disguise},
    {WK::emtechCue, "emtechCue", "WIDGET_EMTECH_CUE_TITLE", "EmtechCueWidget", CK::emtech},
    {WK::emtechElapsed, "emtechElapsed", "WIDGET_EMTECH_ELAPSED_TITLE", "EmtechElapsedWidget", CK::emtech},
    {WK::emtechIO, "emtechIO", "WIDGET_EMTECH_IO_TITLE", "EmtechIOWidget", CK::emtech},
    {WK::eosCue, "eosCue", "WIDGET_EOS_CUE_TITLE", "EosCueWidget", CK::eos},
    {WK::eosElapsed, "eosElapsed", "WIDGET_EOS_ELAPSED_TITLE", "EosElapsedWidget", CK::eos},
    {WK::etcResponseShowControl, "etcResponseShowControl", "WIDGET_ETC_RESPONSE_SHOW_CONTROL_TITLE",
     "ETCResponseShowControlWidget", CK::etcResponse},
    {WK::etcResponseTimecode, "etcResponseTimecode", "WIDGET_ETC_RESPONSE_TIMECODE_TITLE",
     "ETCResponseTimecodeWidget", CK::etcResponse},
    {WK::hudsonCue, "hudsonCue", "WIDGET_HUDSON_CUE_TITLE", "HudsonCueWidget", CK::hudson},
    {WK::hudsonElapsed, "hudsonElapsed", "WIDGET_HUDSON_ELAPSED_TITLE", "HudsonElapsedWidget", CK::hudson},
    {WK::ltc, "ltc", "WIDGET_LTC_TITLE", "LTCWidget", CK::linearTimecode},
    {WK::ma2Cue, "ma2Cue", "WIDGET_MA2_CUE_TITLE", "MA2CueWidget", CK::ma2},
    {WK::ma2Elapsed, "ma2Elapsed", "WIDGET_MA2_ELAPSED_TITLE", "MA2ElapsedWidget", CK::ma2},
    {WK::ma3Cue, "ma3Cue", "WIDGET_MA3_CUE_TITLE", "MA3CueWidget", CK::ma3},
    {WK::ma3Elapsed, "ma3Elapsed", "WIDGET_MA3_ELAPSED_TITLE", "MA3ElapsedWidget", CK::ma3},
    {WK::ma3Master, "ma3Master", "WIDGET_MA3_MASTER_TITLE", "MA3MasterWidget", CK::ma3},
    {WK::midiShowControl, "midiShowControl", "WIDGET_MIDI_SHOW_CONTROL_TITLE", "MIDIShowControlWidget", CK::midi},
    {WK::midiTimecode, "midiTimecode", "WIDGET_MIDI_TIMECODE_TITLE", "MIDITimecodeWidget", CK::midi},
    {WK::otp, "otp", "WIDGET_OTP_TITLE", "OTPWidget", CK::otp},
    {WK::prgCue, "prgCue", "WIDGET_PRG_CUE_TITLE", "PRGCueWidget", CK::prg},
    {WK::prgElapsed, "prgElapsed", "WIDGET_PRG_ELAPSED_TITLE", "PRGElapsedWidget", CK::prg},
    {WK::psn, "psn", "WIDGET_PSN_TITLE", "PSNWidget", CK::psn},
    {WK::qLabActive, "qLabActive", "WIDGET_QLAB_ACTIVE_TITLE", "QLabActiveWidget", CK::qLab},
    {WK::qLabLatest, "qLabLatest", "WIDGET_QLAB_LATEST_TITLE", "QLabLatestWidget", CK::qLab},
    {WK::qLabLatestElapsed, "qLabLatestElapsed", "WIDGET_QLAB_LATEST_ELAPSED_TITLE", "QLabLatestElapsedWidget",
     CK::qLab},
    {WK::qLabPlayhead, "qLabPlayhead", "WIDGET_QLAB_PLAYHEAD_TITLE", "QLabPlayheadWidget", CK::qLab},
    {WK::sACN, "sACN", "WIDGET_SACN_TITLE", "SACNWidget", CK::sACN},
    {WK::showInfo, "showInfo", "WIDGET_SHOW_INFO_TITLE", "ShowInfoWidget", std::nullopt},
    {WK::showMotionCue, "showMotionCue", "WIDGET_SHOW_MOTION_CUE_TITLE", "ShowMotionCueWidget", CK::showMotion},
    {WK::showMotionElapsed, "showMotionElapsed", "WIDGET_SHOW_MOTION_ELAPSED_TITLE", "ShowMotionElapsedWidget",
     CK::showMotion},
    {WK::staticImage, "staticImage", "WIDGET_STATIC_IMAGE_TITLE", "StaticImageWidget", std::nullopt},
    {WK::staticText, "staticText", "WIDGET_STATIC_TEXT_TITLE", "StaticTextWidget", std::nullopt},
    {WK::stsCue, "stsCue", "WIDGET_STS_CUE_TITLE", "STSCueWidget", CK::sts},
    {WK::stsElapsed, "stsElapsed", "WIDGET_STS_ELAPSED_TITLE", "STSElapsedWidget", CK::sts},
}};

const KindRow& row(WidgetKind kind) { return kindTable[static_cast<std::size_t>(kind)]; }

} // namespace

const std::vector<WidgetKind>& allWidgetKinds() {
    static const std::vector<WidgetKind> all = [] {
        std::vector<WidgetKind> v;
        for (const auto& r : kindTable) v.push_back(r.kind);
        return v;
    }();
    return all;
}

std::optional<WidgetKind> widgetKindFromRawValue(std::int64_t raw) noexcept {
    if (raw < 0 || raw >= widgetKindCount) return std::nullopt;
    return static_cast<WidgetKind>(raw);
}

std::string_view caseName(WidgetKind kind) noexcept { return row(kind).caseName; }

std::optional<WidgetKind> widgetKindFromCaseName(std::string_view name) noexcept {
    for (const auto& r : kindTable) {
        if (r.caseName == name) return r.kind;
    }
    return std::nullopt;
}

std::string_view titleKey(WidgetKind kind) noexcept { return row(kind).titleKey; }
LocalizedStringResource title(WidgetKind kind) { return LocalizedStringResource::plain(std::string(titleKey(kind))); }
std::string_view widgetClassName(WidgetKind kind) noexcept { return row(kind).className; }
std::optional<ConnectionKind> connectionKind(WidgetKind kind) noexcept { return row(kind).connection; }

bool hasConnectionPart(WidgetKind kind) noexcept { return row(kind).connection.has_value(); }

bool hasAlignablePart(WidgetKind kind) noexcept {
    return kind != WK::cueLight && kind != WK::digicoStrip && kind != WK::qLabActive && kind != WK::staticImage;
}

bool hasCustomStylePart(WidgetKind kind) noexcept {
    switch (kind) {
    case WK::cueLight: case WK::customOSC: case WK::digicoStrip: case WK::disguise: case WK::showInfo:
    case WK::staticImage: case WK::staticText: return false;
    default: return true;
    }
}

bool hasTextFormat(WidgetKind kind) noexcept { return kind != WK::staticImage; }

bool hasTextColor(WidgetKind kind) noexcept { return hasAlignablePart(kind); }

const std::vector<WidgetSubcategory>& allWidgetSubcategories() {
    static const std::vector<WidgetSubcategory> all = [] {
        std::vector<WidgetSubcategory> v;
        for (int i = 0; i <= 12; ++i) v.push_back(static_cast<WidgetSubcategory>(i));
        return v;
    }();
    return all;
}

std::optional<WidgetSubcategory> widgetSubcategoryFromRawValue(std::int64_t raw) noexcept {
    if (raw < 0 || raw > 12) return std::nullopt;
    return static_cast<WidgetSubcategory>(raw);
}

LocalizedStringResource title(WidgetSubcategory subcategory) {
    static constexpr const char* keys[] = {
        "WIDGET_ABSOLUTE_SUBCATEGORY_TITLE", "WIDGET_DIGICO_SUBCATEGORY_TITLE", "WIDGET_EMTECH_SUBCATEGORY_TITLE",
        "WIDGET_EOS_SUBCATEGORY_TITLE",      "WIDGET_ETC_RESPONSE_SUBCATEGORY_TITLE",
        "WIDGET_HUDSON_SUBCATEGORY_TITLE",   "WIDGET_MA2_SUBCATEGORY_TITLE",    "WIDGET_MA3_SUBCATEGORY_TITLE",
        "WIDGET_MIDI_SUBCATEGORY_TITLE",     "WIDGET_PRG_SUBCATEGORY_TITLE",    "WIDGET_QLAB_SUBCATEGORY_TITLE",
        "WIDGET_SHOW_MOTION_SUBCATEGORY_TITLE", "WIDGET_STS_SUBCATEGORY_TITLE",
    };
    return LocalizedStringResource::plain(keys[static_cast<int>(subcategory)]);
}

const std::vector<WidgetKind>& kinds(WidgetSubcategory subcategory) {
    static const std::vector<WidgetKind> table[] = {
        {WK::absoluteCue, WK::absoluteElapsed, WK::absoluteIO},
        {WK::digicoInfo, WK::digicoSnapshot, WK::digicoSnapshotElapsed, WK::digicoChannel, WK::digicoStrip},
        {WK::emtechCue, WK::emtechElapsed, WK::emtechIO},
        {WK::eosCue, WK::eosElapsed},
        {WK::etcResponseShowControl, WK::etcResponseTimecode},
        {WK::hudsonCue, WK::hudsonElapsed},
        {WK::ma2Cue, WK::ma2Elapsed},
        {WK::ma3Cue, WK::ma3Elapsed, WK::ma3Master},
        {WK::midiShowControl, WK::midiTimecode},
        {WK::prgCue, WK::prgElapsed},
        {WK::qLabActive, WK::qLabLatest, WK::qLabLatestElapsed, WK::qLabPlayhead},
        {WK::showMotionCue, WK::showMotionElapsed},
        {WK::stsCue, WK::stsElapsed},
    };
    return table[static_cast<int>(subcategory)];
}

LocalizedStringResource widgetMenuTitle(std::optional<ConnectionCategory> category) {
    if (!category) return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_GENERAL_TITLE");
    switch (*category) {
    case ConnectionCategory::lighting: return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_LIGHTING_TITLE");
    case ConnectionCategory::sound: return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_SOUND_TITLE");
    case ConnectionCategory::automation:
        return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_AUTOMATION_TITLE");
    case ConnectionCategory::video: return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_VIDEO_TITLE");
    case ConnectionCategory::position: return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_POSITION_TITLE");
    case ConnectionCategory::showControl:
        return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_SHOW_CONTROL_TITLE");
    }
    return LocalizedStringResource::plain("WIDGET_COMMON_CATEGORY_GENERAL_TITLE");
}

const std::vector<WidgetMenuIdentifiable>& widgetMenuEntries(std::optional<ConnectionCategory> category) {
    using S = WidgetSubcategory;
    static const std::vector<WidgetMenuIdentifiable> lighting{S::eos, S::ma2, S::ma3, WK::sACN};
    static const std::vector<WidgetMenuIdentifiable> sound{S::digico, S::qLab};
    static const std::vector<WidgetMenuIdentifiable> automation{S::absolute, S::emtech, S::hudson,
                                                                S::prg,      S::showMotion, S::sts};
    static const std::vector<WidgetMenuIdentifiable> video{WK::disguise};
    static const std::vector<WidgetMenuIdentifiable> position{WK::otp, WK::psn};
    static const std::vector<WidgetMenuIdentifiable> showControl{WK::customOSC, WK::cueLight, S::etcResponse, WK::ltc,
                                                                 S::midi};
    static const std::vector<WidgetMenuIdentifiable> general{WK::dateTime, WK::showInfo, WK::staticImage,
                                                             WK::staticText};
    if (!category) return general;
    switch (*category) {
    case ConnectionCategory::lighting: return lighting;
    case ConnectionCategory::sound: return sound;
    case ConnectionCategory::automation: return automation;
    case ConnectionCategory::video: return video;
    case ConnectionCategory::position: return position;
    case ConnectionCategory::showControl: return showControl;
    }
    return general;
}

std::vector<AddWidgetMenuItem> AddWidgetMenuItem::makeMenu() {
    const auto leaf = [](WidgetKind kind) {
        return AddWidgetMenuItem{QUuid::createUuid(), kestrin::title(kind).resolved(), kind, {}};
    };
    std::vector<std::optional<ConnectionCategory>> categories;
    for (auto c : allConnectionCategories()) categories.emplace_back(c);
    categories.emplace_back(std::nullopt);
    std::vector<AddWidgetMenuItem> menu;
    for (const auto& category : categories) {
        AddWidgetMenuItem node{QUuid::createUuid(), widgetMenuTitle(category).resolved(), std::nullopt, {}};
        for (const auto& entry : widgetMenuEntries(category)) {
            if (const auto* kind = std::get_if<WidgetKind>(&entry)) {
                node.items.push_back(leaf(*kind));
            } else {
                const auto sub = std::get<WidgetSubcategory>(entry);
                AddWidgetMenuItem subNode{QUuid::createUuid(), kestrin::title(sub).resolved(), std::nullopt, {}};
                for (auto kind : kinds(sub)) subNode.items.push_back(leaf(kind));
                node.items.push_back(std::move(subNode));
            }
        }
        menu.push_back(std::move(node));
    }
    return menu;
}

QString WidgetHandlerConnectionCondition::placeholderText() const {
    if (!status_) return localized("CONNECTION_COMMON_CONDITION_UNASSIGNED");
    // The status label is our own text; no outside text becomes a format.
    return Texts::connectionCommonConditionAvailable(status_->label().title.resolved()).resolved();
}

const QString& widgetWaitingText() {
    static const QString text = localized("WIDGET_COMMON_WAITING_WARNING");
    return text;
}

} // namespace kestrin
