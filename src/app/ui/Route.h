#pragma once

#include "app/ui/SettingsDestinations.h"
#include "app/ui/SettingsItems.h"
#include "foundation/StoredJson.h"

#include <cstddef>
#include <variant>

namespace kestrin {

// One place of the settings window: a sidebar page, an entry a page lists,
// or a sub-page a page opens over itself. A plain value that carries the item
// naming the place; it lives in memory only (the value of a navigation link).
class Route {
public:
    // In declaration order; the index is the case's position.
    using Payload = std::variant<SettingsRootItem, SettingsGeneralItem, SettingsConnectionsItem,
                                 SettingsCompositionsItem, SettingsWidgetsItem, SettingsRecordingItem,
                                 SettingsActionsItem, SettingsConnectionDestination,
                                 SettingsRecordingOutputDestination, SettingsRecordingCaptureDestination>;
    enum class Case {
        settingsRoot,
        generalDetail,
        connectionDetail,
        compositionDetail,
        widgetDetail,
        recordingDetail,
        actionsDetail,
        connectionDestination,
        recordingOutputDestination,
        recordingCaptureDestination,
    };

    static Route settingsRoot(SettingsRootItem item) { return Route(item); }
    static Route generalDetail(SettingsGeneralItem item) { return Route(item); }
    static Route connectionDetail(SettingsConnectionsItem item) { return Route(item); }
    static Route compositionDetail(SettingsCompositionsItem item) { return Route(item); }
    static Route widgetDetail(SettingsWidgetsItem item) { return Route(item); }
    static Route recordingDetail(SettingsRecordingItem item) { return Route(item); }
    static Route actionsDetail(SettingsActionsItem item) { return Route(item); }
    static Route connectionDestination(SettingsConnectionDestination item) { return Route(item); }
    static Route recordingOutputDestination(SettingsRecordingOutputDestination item) { return Route(item); }
    static Route recordingCaptureDestination(SettingsRecordingCaptureDestination item) { return Route(item); }

    Case kind() const { return static_cast<Case>(payload_.index()); }
    const Payload& payload() const { return payload_; }

    // Same case and equal payloads by the payload's own equality.
    friend bool operator==(const Route& a, const Route& b) { return a.payload_ == b.payload_; }

    // {"<case>": {"_0": <item>}}; decoding refuses anything but exactly one
    // case member, and a case without "_0".
    stored::Json encode() const;
    static Route decode(const stored::Json& json);

private:
    explicit Route(Payload payload) : payload_(std::move(payload)) {}
    Payload payload_;
};

// The case's position, then the payload's hash.
std::size_t qHash(const Route& route, std::size_t seed = 0) noexcept;

} // namespace kestrin
