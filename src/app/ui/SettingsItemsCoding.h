#pragma once

#include "app/ui/SettingsDestinations.h"
#include "app/ui/SettingsItems.h"
#include "foundation/StoredJson.h"

#include <QString>

// The JSON form of the settings window's items and destinations: one member
// named after the case, holding the payload under its labels (an empty object
// for a case without one). Decoding counts only members that name a case and
// refuses anything but exactly one with "Invalid number of keys found,
// expected one." (StoredValueError); a missing payload member is refused as
// missing.
namespace kestrin {

void to_json(stored::Json& json, SettingsRootItem item);
void from_json(const stored::Json& json, SettingsRootItem& item);
void to_json(stored::Json& json, SettingsGeneralItem item);
void from_json(const stored::Json& json, SettingsGeneralItem& item);
void to_json(stored::Json& json, SettingsRecordingItem item);
void from_json(const stored::Json& json, SettingsRecordingItem& item);
void to_json(stored::Json& json, const SettingsConnectionsItem& item);
void from_json(const stored::Json& json, SettingsConnectionsItem& item);
void to_json(stored::Json& json, const SettingsCompositionsItem& item);
void from_json(const stored::Json& json, SettingsCompositionsItem& item);
void to_json(stored::Json& json, const SettingsWidgetsItem& item);
void from_json(const stored::Json& json, SettingsWidgetsItem& item);
void to_json(stored::Json& json, const SettingsActionsItem& item);
void from_json(const stored::Json& json, SettingsActionsItem& item);
void to_json(stored::Json& json, const SettingsConnectionDestination& item);
void from_json(const stored::Json& json, SettingsConnectionDestination& item);
void to_json(stored::Json& json, const SettingsRecordingOutputDestination& item);
void from_json(const stored::Json& json, SettingsRecordingOutputDestination& item);
void to_json(stored::Json& json, const SettingsRecordingCaptureDestination& item);
void from_json(const stored::Json& json, SettingsRecordingCaptureDestination& item);

namespace SettingsItems {
// The localisation keys of the fixed items' titles, and their texts.
const char* titleKey(SettingsRootItem item);
const char* titleKey(SettingsGeneralItem item);
const char* titleKey(SettingsRecordingItem item);
QString title(SettingsRootItem item);
QString title(SettingsGeneralItem item);
QString title(SettingsRecordingItem item);

// The one-member object for a case, and the case a decoded object names
// among the given names (throws as above).
stored::Json caseObject(const char* name, stored::Json payload = stored::Json::object());
struct DecodedCase {
    std::size_t index;
    const stored::Json& payload;
};
DecodedCase decodeCase(const stored::Json& json, std::initializer_list<const char*> names);
// The canonical text of an identifier (upper-case, no braces), and back.
std::string uuidText(const QUuid& id);
QUuid uuid(const stored::Json& object, const char* key);
} // namespace SettingsItems

} // namespace kestrin
