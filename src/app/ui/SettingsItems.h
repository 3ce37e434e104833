#pragma once

#include <QUuid>

#include <array>
#include <compare>

// The entries of the settings window that the scene view model keeps as the
// operator's selection. Plain values: identifiers, never the objects.
namespace kestrin {

enum class SettingsRootItem {
    general,
    connections,
    compositions,
    widgets,
    recording,
    actions,
};

enum class SettingsGeneralItem {
    show,
    sACNStatus,
    device,
    automaticUpdates,
};

enum class SettingsRecordingItem {
    general,
    capture,
    output,
};

namespace SettingsItems {
inline constexpr std::array<SettingsRootItem, 6> allRootItems{
    SettingsRootItem::general, SettingsRootItem::connections, SettingsRootItem::compositions,
    SettingsRootItem::widgets, SettingsRootItem::recording,   SettingsRootItem::actions,
};
inline constexpr std::array<SettingsGeneralItem, 4> allGeneralItems{
    SettingsGeneralItem::show,
    SettingsGeneralItem::sACNStatus,
    SettingsGeneralItem::device,
    SettingsGeneralItem::automaticUpdates,
};
inline constexpr std::array<SettingsRecordingItem, 3> allRecordingItems{
    SettingsRecordingItem::general,
    SettingsRecordingItem::capture,
    SettingsRecordingItem::output,
};
} // namespace SettingsItems

// A connection of the show set-up, by identifier.
struct SettingsConnectionsItem {
    QUuid id;
    static SettingsConnectionsItem connection(const QUuid& id) { return {id}; }
    friend bool operator==(const SettingsConnectionsItem&, const SettingsConnectionsItem&) = default;
    friend bool operator<(const SettingsConnectionsItem& a, const SettingsConnectionsItem& b) { return a.id < b.id; }
};

// A composition, by identifier.
struct SettingsCompositionsItem {
    QUuid id;
    static SettingsCompositionsItem composition(const QUuid& id) { return {id}; }
    friend bool operator==(const SettingsCompositionsItem&, const SettingsCompositionsItem&) = default;
    friend bool operator<(const SettingsCompositionsItem& a, const SettingsCompositionsItem& b) { return a.id < b.id; }
};

// A widget, by identifier.
struct SettingsWidgetsItem {
    QUuid id;
    static SettingsWidgetsItem widget(const QUuid& id) { return {id}; }
    friend bool operator==(const SettingsWidgetsItem&, const SettingsWidgetsItem&) = default;
    friend bool operator<(const SettingsWidgetsItem& a, const SettingsWidgetsItem& b) { return a.id < b.id; }
};

// The fixed OSC, MIDI and timecode entries, or one actions connection.
struct SettingsActionsItem {
    enum class Case { osc, midi, timecode, connection };
    Case kind = Case::osc;
    // Only for connection; null otherwise.
    QUuid id;

    static SettingsActionsItem osc() { return {Case::osc, {}}; }
    static SettingsActionsItem midi() { return {Case::midi, {}}; }
    static SettingsActionsItem timecode() { return {Case::timecode, {}}; }
    static SettingsActionsItem connection(const QUuid& id) { return {Case::connection, id}; }

    friend bool operator==(const SettingsActionsItem&, const SettingsActionsItem&) = default;
    friend bool operator<(const SettingsActionsItem& a, const SettingsActionsItem& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.id < b.id;
    }
};

} // namespace kestrin
