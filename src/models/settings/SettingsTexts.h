#pragma once

#include "foundation/LocalizedStrings.h"

// Text accessors of the show document's general settings; English texts in
// resources/localizable/settings.json.
// clang-format off
#define KESTRIN_SETTINGS_TEXTS(X) \
    X(TEXT, settingsGeneralDeviceNameInfo,  "SETTINGS_GENERAL_DEVICE_NAME_INFO") \
    X(TEXT, settingsGeneralShowNameWarning, "SETTINGS_GENERAL_SHOW_NAME_WARNING") \
    X(TEXT_TEXT, eventMessageSettingsUnreadable, "EVENT_MESSAGE_SETTINGS_UNREADABLE") \
    X(TEXT, eventMessageSettingsNewerFormat, "EVENT_MESSAGE_SETTINGS_NEWER_FORMAT") \
    X(TEXT_TEXT, eventMessageSettingsFileExportFailed, "EVENT_MESSAGE_SETTINGS_FILE_EXPORT_FAILED") \
// clang-format on

namespace kestrin::Texts {
KESTRIN_TEXT_ACCESSORS(KESTRIN_SETTINGS_TEXTS)
} // namespace kestrin::Texts
