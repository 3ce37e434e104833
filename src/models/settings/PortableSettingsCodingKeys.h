/*
 * Ties each top-level member of the settings JSON to its stored text and to whether the encoder
 * writes it. An enumerator's value doubles as its index in the table: text() and isWritten() look
 * up by position, while fromText() searches by text. Enumeration and table must therefore keep the
 * same order, or a member is stored under another's key.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrin {

// The top-level keys of the settings document's JSON, in the document's order.
// Five are stored under a text other than their name; two are only read (older
// documents' overlays).
enum class PortableSettingsCodingKey {
    id,
    legacyOverlay,
    overlays,
    compositions,
    // Start of the run with one list per connection kind. The coder adds a kind's raw value to
    // this enumerator, so the run must stay unbroken and in ConnectionKind's order: raw value 2
    // gives 4 + 2 = 6, customOSCConnections.
    absoluteConnections,
    cueLightConnections,
    customOSCConnections,
    digicoConnections,
    disguiseConnections,
    emtechConnections,
    eosConnections,
    etcResponseConnections,
    hudsonConnections,
    ltcConnections,
    ma2Connections,
    ma3Connections,
    midiConnections,
    otpConnections,
    prgConnections,
    psnConnections,
    qLabConnections,
    sACNConnections,
    showMotionConnections,
    stsConnections,
    // Holds ids, not objects: the order across all the lists above.
    connections,
    actions,
    oscActionsConnections,
    midiActionsConnections,
    actionsConnections,
    sACNOutputConnection,
    recording,
    deviceInfo,
};

struct PortableSettingsCodingKeyEntry {
    PortableSettingsCodingKey key;
    std::string_view text;
    // False for the keys that the decoder alone reads.
    bool written;
};

namespace portablesettingskeys {

using K = PortableSettingsCodingKey;
// The size has to grow with the enumeration. Too few entries still compile and leave blank ones at
// the end.
inline constexpr std::array<PortableSettingsCodingKeyEntry, 32> all{{
    {K::id, "id", true},
    {K::legacyOverlay, "overlays", false},
    {K::overlays, "overlays2", false},
    {K::compositions, "compositions", true},
    {K::absoluteConnections, "absoluteConnections", true},
    {K::cueLightConnections, "cueLightConnections", true},
    {K::customOSCConnections, "customOSCConnections", true},
    {K::digicoConnections, "digicoConnections", true},
    {K::disguiseConnections, "disguiseConnections", true},
    {K::emtechConnections, "emtechConnections", true},
    {K::eosConnections, "eosConnections", true},
    {K::etcResponseConnections, "smpteConnections", true},
    {K::hudsonConnections, "hudsonConnections", true},
    {K::ltcConnections, "ltcConnections", true},
    {K::ma2Connections, "ma2Connections", true},
    {K::ma3Connections, "ma3Connections", true},
    {K::midiConnections, "midiConnections", true},
    {K::otpConnections, "otpConnections", true},
    {K::prgConnections, "prgConnections", true},
    {K::psnConnections, "psnConnections", true},
    {K::qLabConnections, "qLabConnections", true},
    {K::sACNConnections, "sACNConnections", true},
    {K::showMotionConnections, "showMotionConnections", true},
    {K::stsConnections, "stsConnections", true},
    {K::connections, "connections", true},
    {K::actions, "actions", true},
    {K::oscActionsConnections, "oscActionsConnections", true},
    {K::midiActionsConnections, "midiActionsConnections", true},
    {K::actionsConnections, "actionsConnection", true},
    {K::sACNOutputConnection, "sACNConnection", true},
    {K::recording, "recording", true},
    {K::deviceInfo, "deviceInfo", true},
}};

// The key's stored text.
constexpr std::string_view text(PortableSettingsCodingKey key) { return all[static_cast<std::size_t>(key)].text; }
constexpr bool isWritten(PortableSettingsCodingKey key) { return all[static_cast<std::size_t>(key)].written; }

// The key stored under exactly this text (case counts); none for any other.
constexpr std::optional<PortableSettingsCodingKey> fromText(std::string_view stored) {
    // The texts differ from one another, so the first match is the only one. "overlays" gives
    // legacyOverlay and "overlays2" gives overlays; "sACNConnection" is the output,
    // "sACNConnections" the list.
    for (const auto& entry : all) {
        if (entry.text == stored) {
            return entry.key;
        }
    }
    return std::nullopt;
}

} // namespace portablesettingskeys

} // namespace kestrin
