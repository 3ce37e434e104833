#include "app/ui/SceneViewModel.h"

#include "app/ui/NavigationState.h"
#include "foundation/StoredFile.h"
#include "models/device/DeviceSettings.h"
#include "models/settings/SettingsLog.h"

#include <algorithm>

namespace kestrin {

namespace {

// Stores the value and notifies only when it changed.
template <class T, class Signal>
void assign(SceneViewModel* model, T& stored, T value, Signal signal) {
    if (stored == value) return;
    stored = std::move(value);
    Q_EMIT(model->*signal)();
}

// The canonical text order of identifiers: the 16 bytes as unsigned numbers,
// first byte first.
bool canonicalLess(const QUuid& a, const QUuid& b) {
    return a.toRfc4122() < b.toRfc4122();
}

template <class Item>
std::set<QUuid> idsOf(const std::set<Item>& items) {
    std::set<QUuid> ids;
    for (const auto& item : items) ids.insert(item.id);
    return ids;
}

template <class Item>
std::set<Item> restricted(const std::set<Item>& items, const std::vector<QUuid>& ids) {
    const std::set<QUuid> listed(ids.begin(), ids.end());
    std::set<Item> kept;
    for (const auto& item : items) {
        if (listed.contains(item.id)) kept.insert(item);
    }
    return kept;
}

// The file holds four Booleans; anything large is not ours.
constexpr std::size_t navigationFileLimit = 64 * 1024;

} // namespace

SceneViewModel::SceneViewModel(QObject* parent) : SceneViewModel(DeviceSettings::navigationFileURL(), parent) {}

SceneViewModel::SceneViewModel(std::filesystem::path navigationFile, QObject* parent)
    : QObject(parent), navigationFile_(std::move(navigationFile)), audioChannelSelection_(new AudioChannelSelection(this)) {}

// ---- Plain properties ----

void SceneViewModel::setMainViewSheet(std::optional<MainViewSheet> sheet) {
    assign(this, mainViewSheet_, sheet, &SceneViewModel::mainViewSheetChanged);
}

void SceneViewModel::setIsMainViewInspectorPresented(bool presented) {
    assign(this, isMainViewInspectorPresented_, presented, &SceneViewModel::isMainViewInspectorPresentedChanged);
}

void SceneViewModel::setMainViewInspectorPage(MainInspectorPage page) {
    assign(this, mainViewInspectorPage_, page, &SceneViewModel::mainViewInspectorPageChanged);
}

void SceneViewModel::setIsMainViewSidebarAudioSectionExpanded(bool expanded) {
    assign(this, isMainViewSidebarAudioSectionExpanded_, expanded,
           &SceneViewModel::isMainViewSidebarAudioSectionExpandedChanged);
}

void SceneViewModel::setIsMainViewSidebarConnectionsSectionExpanded(bool expanded) {
    assign(this, isMainViewSidebarConnectionsSectionExpanded_, expanded,
           &SceneViewModel::isMainViewSidebarConnectionsSectionExpandedChanged);
}

void SceneViewModel::setIsMainViewSidebarActionsConnectionsSectionExpanded(bool expanded) {
    assign(this, isMainViewSidebarActionsConnectionsSectionExpanded_, expanded,
           &SceneViewModel::isMainViewSidebarActionsConnectionsSectionExpandedChanged);
}

void SceneViewModel::setIsLayoutVisible(bool visible) {
    assign(this, isLayoutVisible_, visible, &SceneViewModel::isLayoutVisibleChanged);
}

void SceneViewModel::setOrderedSelectedLayoutWidgetIds(std::vector<QUuid> ids) {
    assign(this, orderedSelectedLayoutWidgetIds_, std::move(ids), &SceneViewModel::orderedSelectedLayoutWidgetIdsChanged);
}

void SceneViewModel::setSelectedLayoutWidgetIds(std::set<QUuid> ids) {
    assign(this, selectedLayoutWidgetIds_, std::move(ids), &SceneViewModel::selectedLayoutWidgetIdsChanged);
}

void SceneViewModel::setIsSettingsViewAlertPresented(bool presented) {
    assign(this, isSettingsViewAlertPresented_, presented, &SceneViewModel::isSettingsViewAlertPresentedChanged);
    // Dismissing the alert clears it, so a stale one is never shown again.
    if (!presented) setSettingsViewAlert(std::nullopt);
}

void SceneViewModel::setSettingsViewAlert(std::optional<SettingsViewAlert> alert) {
    const bool shows = alert.has_value();
    // Alerts are told apart by case and payload, so a replacement notifies.
    if (settingsViewAlert_.has_value() != shows || (shows && !(*settingsViewAlert_ == *alert))) {
        settingsViewAlert_ = std::move(alert);
        Q_EMIT settingsViewAlertChanged();
    } else {
        settingsViewAlert_ = std::move(alert);
    }
    if (shows) setIsSettingsViewAlertPresented(true);
}

void SceneViewModel::setSettingsSidebarItem(std::optional<SettingsRootItem> item) {
    assign(this, settingsSidebarItem_, item, &SceneViewModel::settingsSidebarItemChanged);
}

void SceneViewModel::setSettingsGeneralItem(std::optional<SettingsGeneralItem> item) {
    assign(this, settingsGeneralItem_, item, &SceneViewModel::settingsGeneralItemChanged);
}

void SceneViewModel::setSettingsConnectionsItems(std::set<SettingsConnectionsItem> items) {
    assign(this, settingsConnectionsItems_, std::move(items), &SceneViewModel::settingsConnectionsItemsChanged);
}

void SceneViewModel::setSettingsCompositionsItems(std::set<SettingsCompositionsItem> items) {
    assign(this, settingsCompositionsItems_, std::move(items), &SceneViewModel::settingsCompositionsItemsChanged);
}

void SceneViewModel::setSettingsWidgetsItems(std::set<SettingsWidgetsItem> items) {
    assign(this, settingsWidgetsItems_, std::move(items), &SceneViewModel::settingsWidgetsItemsChanged);
}

void SceneViewModel::setSettingsRecordingItem(std::optional<SettingsRecordingItem> item) {
    assign(this, settingsRecordingItem_, item, &SceneViewModel::settingsRecordingItemChanged);
}

void SceneViewModel::setSettingsActionsItems(std::set<SettingsActionsItem> items) {
    assign(this, settingsActionsItems_, std::move(items), &SceneViewModel::settingsActionsItemsChanged);
}

void SceneViewModel::setAudioChannelDisplayMode(AudioChannelDisplayMode mode) {
    assign(this, audioChannelDisplayMode_, mode, &SceneViewModel::audioChannelDisplayModeChanged);
}

void SceneViewModel::setAudioChannelFilter(AudioChannelFilter filter) {
    assign(this, audioChannelFilter_, filter, &SceneViewModel::audioChannelFilterChanged);
}

// ---- Composition-editor selection ----

void SceneViewModel::selectLayoutWidgets(const std::set<QUuid>& ids) {
    std::vector<QUuid> ordered;
    for (const auto& id : orderedSelectedLayoutWidgetIds_) {
        if (ids.contains(id) && std::find(ordered.begin(), ordered.end(), id) == ordered.end()) ordered.push_back(id);
    }
    std::vector<QUuid> added;
    for (const auto& id : ids) {
        if (std::find(ordered.begin(), ordered.end(), id) == ordered.end()) added.push_back(id);
    }
    std::sort(added.begin(), added.end(), canonicalLess);
    ordered.insert(ordered.end(), added.begin(), added.end());
    setOrderedSelectedLayoutWidgetIds(std::move(ordered));
    setSelectedLayoutWidgetIds(ids);
}

void SceneViewModel::addLayoutWidgetToSelection(const QUuid& id) {
    std::erase(orderedSelectedLayoutWidgetIds_, id);
    orderedSelectedLayoutWidgetIds_.push_back(id);
    Q_EMIT orderedSelectedLayoutWidgetIdsChanged();
    selectedLayoutWidgetIds_.insert(id);
    Q_EMIT selectedLayoutWidgetIdsChanged();
}

void SceneViewModel::removeLayoutWidgetFromSelection(const QUuid& id) {
    std::erase(orderedSelectedLayoutWidgetIds_, id);
    Q_EMIT orderedSelectedLayoutWidgetIdsChanged();
    selectedLayoutWidgetIds_.erase(id);
    Q_EMIT selectedLayoutWidgetIdsChanged();
}

void SceneViewModel::selectOnlyLayoutWidget(const QUuid& id) {
    setOrderedSelectedLayoutWidgetIds({id});
    setSelectedLayoutWidgetIds({id});
    setMainViewInspectorPage(MainInspectorPage::widgets);
    setIsMainViewInspectorPresented(true);
}

// ---- Settings-window selections ----

std::set<QUuid> SceneViewModel::selectedSettingsConnectionIds(
    const std::optional<std::set<SettingsConnectionsItem>>& items) const {
    return idsOf(items.value_or(settingsConnectionsItems_));
}

std::set<QUuid> SceneViewModel::selectedSettingsCompositionIds(
    const std::optional<std::set<SettingsCompositionsItem>>& items) const {
    return idsOf(items.value_or(settingsCompositionsItems_));
}

std::set<QUuid> SceneViewModel::selectedSettingsWidgetIds(const std::optional<std::set<SettingsWidgetsItem>>& items) const {
    return idsOf(items.value_or(settingsWidgetsItems_));
}

std::set<QUuid> SceneViewModel::selectedSettingsActionsConnectionIds(
    const std::optional<std::set<SettingsActionsItem>>& items) const {
    std::set<QUuid> ids;
    for (const auto& item : items.value_or(settingsActionsItems_)) {
        if (item.kind == SettingsActionsItem::Case::connection) ids.insert(item.id);
    }
    return ids;
}

void SceneViewModel::restrictSettingsConnectionsItems(const std::vector<QUuid>& ids) {
    setSettingsConnectionsItems(restricted(settingsConnectionsItems_, ids));
}

void SceneViewModel::restrictSettingsCompositionsItems(const std::vector<QUuid>& ids) {
    setSettingsCompositionsItems(restricted(settingsCompositionsItems_, ids));
}

void SceneViewModel::restrictSettingsWidgetsItems(const std::vector<QUuid>& ids) {
    setSettingsWidgetsItems(restricted(settingsWidgetsItems_, ids));
}

void SceneViewModel::restrictSettingsActionsItems(const std::vector<QUuid>& ids) {
    const std::set<QUuid> listed(ids.begin(), ids.end());
    std::set<SettingsActionsItem> kept;
    for (const auto& item : settingsActionsItems_) {
        if (item.kind == SettingsActionsItem::Case::connection && listed.contains(item.id)) kept.insert(item);
    }
    setSettingsActionsItems(std::move(kept));
}

void SceneViewModel::clearSettingsWidgetsItems() {
    settingsWidgetsItems_.clear();
    Q_EMIT settingsWidgetsItemsChanged();
}

void SceneViewModel::showSettingsGeneralItem(SettingsGeneralItem item) {
    setSettingsSidebarItem(SettingsRootItem::general);
    setSettingsGeneralItem(item);
}

void SceneViewModel::showSettingsConnectionsItem(const SettingsConnectionsItem& item) {
    setSettingsSidebarItem(SettingsRootItem::connections);
    setSettingsConnectionsItems({item});
}

void SceneViewModel::showSettingsWidgetsItem(const SettingsWidgetsItem& item) {
    setSettingsSidebarItem(SettingsRootItem::widgets);
    setSettingsWidgetsItems({item});
}

void SceneViewModel::showSettingsRecordingItem(SettingsRecordingItem item) {
    setSettingsSidebarItem(SettingsRootItem::recording);
    setSettingsRecordingItem(item);
}

void SceneViewModel::showSettingsActionsItem(const SettingsActionsItem& item) {
    setSettingsSidebarItem(SettingsRootItem::actions);
    setSettingsActionsItems({item});
}

// ---- Navigation state ----

void SceneViewModel::saveNavigationState() {
    NavigationState state;
    state.isMainViewInspectorPresented = isMainViewInspectorPresented_;
    state.isMainViewSidebarAudioSectionExpanded = isMainViewSidebarAudioSectionExpanded_;
    state.isMainViewSidebarConnectionsSectionExpanded = isMainViewSidebarConnectionsSectionExpanded_;
    state.isMainViewSidebarActionsConnectionsSectionExpanded = isMainViewSidebarActionsConnectionsSectionExpanded_;
    // The folder belongs to the device settings: a missing one is a failure,
    // never made here.
    if (const auto failure = storedfile::writeAtomically(navigationFile_, state.encode())) {
        Log::navigationStateSaveFailed(*failure);
    }
}

void SceneViewModel::restoreNavigationState() {
    // Something that is no file there (a folder, a pipe) cannot be read:
    // the defaults stay, quietly, as without a file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(navigationFile_, error)) return;
    std::string bytes;
    try {
        bytes = storedfile::readBounded(navigationFile_, navigationFileLimit);
    } catch (const StoredFileUnreadable& error) {
        Log::navigationStateRestoreFailed(error.what());
        return;
    } catch (const std::exception&) {
        // Not there yet, or not readable: the defaults stay, quietly.
        return;
    }
    NavigationState state;
    try {
        state = NavigationState::decode(bytes);
    } catch (const std::exception& error) {
        Log::navigationStateRestoreFailed(error.what());
        return;
    }
    setIsMainViewInspectorPresented(state.isMainViewInspectorPresented);
    setIsMainViewSidebarAudioSectionExpanded(state.isMainViewSidebarAudioSectionExpanded);
    setIsMainViewSidebarConnectionsSectionExpanded(state.isMainViewSidebarConnectionsSectionExpanded);
    setIsMainViewSidebarActionsConnectionsSectionExpanded(state.isMainViewSidebarActionsConnectionsSectionExpanded);
}

} // namespace kestrin
