/*
 * Answers questions about a connection kind from one constant table, with a row per kind in
 * raw-value order. Stored numbers enter through connectionKindFromRawValue, which checks the
 * range; the other lookups take a ConnectionKind and index the table directly. A new kind
 * therefore needs its enumerator and its row at the same position, and the array size raised to
 * match.
 */
#include "models/network/ConnectionKind.h"

#include "models/network/NetworkImages.h"

#include <array>

namespace kestrin {

namespace {

// The views point at string literals, so what the lookups return stays valid for the whole run. A
// related value of 0, also written as empty braces, means the kind leads to no actions.
struct KindRow {
    ConnectionKind kind;
    std::string_view caseName;
    std::string_view titleKey;
    ImageResource image;
    std::string_view smallPrintKey; // empty when none
    ConnectionCategory category;
    unsigned related; // bits of ActionsKind
    std::string_view settingsClass;
};

using K = ConnectionKind;
using C = ConnectionCategory;
using A = ActionsKind;

// Gives each actions kind its own bit, so a row can hold a set in one number: a raw value of 2
// gives 1 shifted left by 2, which is 4. The raw values must be distinct, not negative and smaller
// than the bit width of unsigned.
constexpr unsigned bit(ActionsKind kind) { return 1u << static_cast<unsigned>(kind); }

// Indexed by raw value.
const std::array<KindRow, 20> rows{{
    {K::absolute, "absolute", "CONNECTION_ABSOLUTE_TITLE", Images::absolute, {}, C::automation, 0, "AbsoluteConnection"},
    {K::cueLight, "cueLight", "CONNECTION_CUELIGHT_TITLE", Images::cuelight, {}, C::showControl, 0, "CueLightConnection"},
    {K::customOSC, "customOSC", "CONNECTION_CUSTOM_OSC_TITLE", Images::osc, {}, C::showControl, bit(A::osc),
     "CustomOSCConnection"},
    {K::digico, "digico", "CONNECTION_DIGICO_TITLE", Images::digico, {}, C::sound, 0, "DiGiCoConnection"},
    {K::disguise, "disguise", "CONNECTION_DISGUISE_TITLE", Images::disguise, {}, C::video, bit(A::osc),
     "DisguiseConnection"},
    {K::emtech, "emtech", "CONNECTION_EMTECH_TITLE", Images::emtech, {}, C::automation, 0, "EmtechConnection"},
    {K::eos, "eos", "CONNECTION_EOS_TITLE", Images::eos, {}, C::lighting, bit(A::osc), "EosConnection"},
    {K::etcResponse, "etcResponse", "CONNECTION_ETC_RESPONSE_TITLE", Images::etcResponse, {}, C::showControl,
     bit(A::timecode), "ETCResponseConnection"},
    {K::hudson, "hudson", "CONNECTION_HUDSON_TITLE", Images::hudson, {}, C::automation, 0, "HudsonConnection"},
    {K::linearTimecode, "linearTimecode", "CONNECTION_LTC_TITLE", Images::ltc, {}, C::showControl, bit(A::timecode),
     "LTCConnection"},
    {K::ma2, "ma2", "CONNECTION_MA2_TITLE", Images::ma2, {}, C::lighting, bit(A::midi), "MA2Connection"},
    {K::ma3, "ma3", "CONNECTION_MA3_TITLE", Images::ma3, {}, C::lighting, bit(A::osc), "MA3Connection"},
    {K::midi, "midi", "CONNECTION_MIDI_TITLE", Images::midi, {}, C::showControl, bit(A::midi) | bit(A::timecode),
     "MIDIConnection"},
    {K::otp, "otp", "CONNECTION_OTP_TITLE", Images::otp4, "CONNECTION_OTP_SMALLPRINT", C::position, {},
     "OTPConnection"},
    {K::prg, "prg", "CONNECTION_PRG_TITLE", Images::prg, {}, C::automation, 0, "PRGConnection"},
    {K::psn, "psn", "CONNECTION_PSN_TITLE", Images::psn, "CONNECTION_PSN_SMALLPRINT", C::position, {},
     "PSNConnection"},
    {K::qLab, "qLab", "CONNECTION_QLAB_TITLE", Images::qlab, "CONNECTION_QLAB_SMALLPRINT", C::sound, {},
     "QLabConnection"},
    {K::sACN, "sACN", "CONNECTION_SACN_TITLE", Images::sacn, "CONNECTION_SACN_SMALLPRINT", C::lighting, {},
     "SACNConnection"},
    {K::showMotion, "showMotion", "CONNECTION_SHOW_MOTION_TITLE", Images::showmotion, {}, C::automation, {},
     "ShowMotionConnection"},
    {K::sts, "sts", "CONNECTION_STS_TITLE", Images::sts, {}, C::automation, 0, "STSConnection"},
}};

// Does no range check, so the kind must be a real enumerator. linearTimecode, with raw value 9,
// reads the tenth row; a row out of place would give one kind the data of another.
const KindRow& row(ConnectionKind kind) noexcept { return rows[static_cast<std::size_t>(rawValue(kind))]; }

} // namespace

const std::vector<ConnectionKind>& allConnectionKinds() {
    // Filled once, on the first call, from the rows, so the list follows the table without a
    // second enumeration to maintain. Callers share the one vector by reference.
    static const std::vector<ConnectionKind> all = [] {
        std::vector<ConnectionKind> kinds;
        for (const auto& r : rows) kinds.push_back(r.kind);
        return kinds;
    }();
    return all;
}

std::optional<ConnectionKind> connectionKindFromRawValue(std::int64_t raw) noexcept {
    // The range is tested on the full 64-bit number before the cast, so a negative or very large
    // stored value cannot wrap into a valid index. With 20 rows, 19 gives sts, while 20 and -1
    // give none.
    if (raw < 0 || raw >= static_cast<std::int64_t>(rows.size())) return std::nullopt;
    return rows[static_cast<std::size_t>(raw)].kind;
}

std::string_view caseName(ConnectionKind kind) noexcept { return row(kind).caseName; }
std::string_view titleKey(ConnectionKind kind) noexcept { return row(kind).titleKey; }

// The key is copied into a string of its own; the text shown to the user is not looked up here.
LocalizedStringResource title(ConnectionKind kind) { return LocalizedStringResource::plain(std::string(titleKey(kind))); }

ImageResource image(ConnectionKind kind) noexcept { return row(kind).image; }

std::optional<LocalizedStringResource> smallPrint(ConnectionKind kind) {
    const auto key = row(kind).smallPrintKey;
    // An empty key is the table's mark for no small print: eos gives none, while otp, psn, qLab
    // and sACN give their keys.
    if (key.empty()) return std::nullopt;
    return LocalizedStringResource::plain(std::string(key));
}

ConnectionCategory category(ConnectionKind kind) noexcept { return row(kind).category; }

std::optional<std::set<ActionsKind>> relatedActionsKinds(ConnectionKind kind) {
    const unsigned related = row(kind).related;
    // Tested before the set is built, so a kind without actions yields none rather than an empty
    // set.
    if (related == 0) return std::nullopt;
    std::set<ActionsKind> kinds;
    // Turns the bits back into kinds. For midi, whose row joins the midi and timecode bits, osc is
    // skipped and the result holds midi and timecode. An actions kind that is not in this list
    // would be dropped even if a row had its bit.
    for (auto k : {ActionsKind::osc, ActionsKind::midi, ActionsKind::timecode})
        if (related & bit(k)) kinds.insert(k);
    return kinds;
}

// The class name is stored in the row because it cannot be derived from the case name:
// linearTimecode gives LTCConnection and digico gives DiGiCoConnection.
std::string_view settingsClassName(ConnectionKind kind) noexcept { return row(kind).settingsClass; }

} // namespace kestrin
