#include "app/ui/SettingsViewAlert.h"

#include "foundation/LocalizedStrings.h"

#include <array>
#include <atomic>

namespace kestrin {

std::uint64_t SettingsViewAlert::nextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

SettingsViewAlert SettingsViewAlert::make(Case kind, std::vector<QUuid> ids) {
    SettingsViewAlert alert;
    alert.kind = kind;
    alert.ids = std::move(ids);
    return alert;
}

SettingsViewAlert SettingsViewAlert::performance(std::function<void()> destructiveAction,
                                                 std::function<void()> cancelAction) {
    SettingsViewAlert alert;
    alert.kind = Case::performance;
    alert.destructiveAction = std::move(destructiveAction);
    alert.cancelAction = std::move(cancelAction);
    return alert;
}

SettingsViewAlert SettingsViewAlert::deleteWidgets(const QUuid& compositionId, std::vector<QUuid> ids) {
    SettingsViewAlert alert = make(Case::deleteWidgets, std::move(ids));
    alert.compositionId = compositionId;
    return alert;
}

namespace {
// Title keys in case order; the message key is the title's with "_MESSAGE"
// in place of "_TITLE".
constexpr std::array<std::pair<const char*, const char*>, 16> keys{{
    {"SETTINGS_RECORDING_PERFORMANCE_WARNING_ALERT_TITLE", "SETTINGS_RECORDING_PERFORMANCE_WARNING_ALERT_MESSAGE"},
    {"CONNECTION_COMMON_LIST_DELETE_SOME_ALERT_TITLE", "CONNECTION_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE"},
    {"ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_ALERT_TITLE", "ACTIONS_SOURCE_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE"},
    {"COMPOSITION_LIST_DELETE_SOME_ALERT_TITLE", "COMPOSITION_LIST_DELETE_SOME_ALERT_MESSAGE"},
    {"WIDGET_COMMON_LIST_DELETE_SOME_ALERT_TITLE", "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE"},
    {"SETTINGS_RECORDING_STOP_LOW_STORAGE_ALERT_TITLE", "SETTINGS_RECORDING_STOP_LOW_STORAGE_ALERT_MESSAGE"},
    {"SETTINGS_RECORDING_STOP_LOW_BATTERY_ALERT_TITLE", "SETTINGS_RECORDING_STOP_LOW_BATTERY_ALERT_MESSAGE"},
    {"CONNECTION_COMMON_LIST_DELETE_ALL_ALERT_TITLE", "CONNECTION_COMMON_LIST_DELETE_ALL_ALERT_MESSAGE"},
    {"CONNECTION_COMMON_LIST_DELETE_DISABLED_ALERT_TITLE", "CONNECTION_COMMON_LIST_DELETE_DISABLED_ALERT_MESSAGE"},
    {"ACTIONS_SOURCE_COMMON_LIST_DELETE_ALL_ALERT_TITLE", "ACTIONS_SOURCE_COMMON_LIST_DELETE_ALL_ALERT_MESSAGE"},
    {"ACTIONS_SOURCE_COMMON_LIST_DELETE_DISABLED_ALERT_TITLE",
     "ACTIONS_SOURCE_COMMON_LIST_DELETE_DISABLED_ALERT_MESSAGE"},
    {"COMPOSITION_LIST_DELETE_ALL_ALERT_TITLE", "COMPOSITION_LIST_DELETE_ALL_ALERT_MESSAGE"},
    {"WIDGET_COMMON_LIST_DELETE_ALL_ALERT_TITLE", "WIDGET_COMMON_LIST_DELETE_ALL_ALERT_MESSAGE"},
    {"WIDGET_COMMON_LIST_DELETE_DISABLED_ALERT_TITLE", "WIDGET_COMMON_LIST_DELETE_DISABLED_ALERT_MESSAGE"},
    {"WIDGET_COMMON_LIST_ENABLE_ALL_ALERT_TITLE", "WIDGET_COMMON_LIST_ENABLE_ALL_ALERT_MESSAGE"},
    {"WIDGET_COMMON_LIST_DISABLE_ALL_ALERT_TITLE", "WIDGET_COMMON_LIST_DISABLE_ALL_ALERT_MESSAGE"},
}};
} // namespace

bool SettingsViewAlert::takesCount() const {
    switch (kind) {
    case Case::deleteConnections:
    case Case::deleteActionsConnections:
    case Case::deleteCompositions:
    case Case::deleteWidgets:
        return true;
    default:
        return false;
    }
}

const char* SettingsViewAlert::titleKey() const { return keys.at(static_cast<std::size_t>(kind)).first; }
const char* SettingsViewAlert::messageKey() const { return keys.at(static_cast<std::size_t>(kind)).second; }

LocalizedStringResource SettingsViewAlert::title() const {
    if (!takesCount()) return LocalizedStringResource::plain(titleKey());
    return Texts::build(titleKey(), static_cast<std::int64_t>(ids.size()));
}

LocalizedStringResource SettingsViewAlert::message() const {
    if (!takesCount()) return LocalizedStringResource::plain(messageKey());
    return Texts::build(messageKey(), static_cast<std::int64_t>(ids.size()));
}

} // namespace kestrin
