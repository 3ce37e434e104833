#pragma once

#include "app/ui/AudioChannelSelection.h"
#include "app/ui/MainInspectorPage.h"
#include "app/ui/MainViewSheet.h"
#include "app/ui/SettingsItems.h"
#include "app/ui/SettingsViewAlert.h"

#include <QObject>
#include <QUuid>

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

// The user-interface state that the windows share and that outlives any one
// view: the main window's sheet, inspector and sidebar sections, the
// composition editor's layout mode and selection, the settings window's page,
// entries and alert, and the audio channel tiles. No show data: identifiers
// refer to objects of the settings document. One per process, made by the
// program and handed to every window. Main thread only.
//
// Every setter stores an equal value silently; the in-place selection
// operations notify each time they run.
class SceneViewModel : public QObject {
    Q_OBJECT
public:
    // The navigation-state file; the default is DeviceSettings::navigationFileURL().
    explicit SceneViewModel(QObject* parent = nullptr);
    SceneViewModel(std::filesystem::path navigationFile, QObject* parent);

    // ---- Main window ----
    std::optional<MainViewSheet> mainViewSheet() const { return mainViewSheet_; }
    void setMainViewSheet(std::optional<MainViewSheet> sheet);
    bool isMainViewInspectorPresented() const { return isMainViewInspectorPresented_; }
    void setIsMainViewInspectorPresented(bool presented);
    MainInspectorPage mainViewInspectorPage() const { return mainViewInspectorPage_; }
    void setMainViewInspectorPage(MainInspectorPage page);
    bool isMainViewSidebarAudioSectionExpanded() const { return isMainViewSidebarAudioSectionExpanded_; }
    void setIsMainViewSidebarAudioSectionExpanded(bool expanded);
    bool isMainViewSidebarConnectionsSectionExpanded() const { return isMainViewSidebarConnectionsSectionExpanded_; }
    void setIsMainViewSidebarConnectionsSectionExpanded(bool expanded);
    bool isMainViewSidebarActionsConnectionsSectionExpanded() const {
        return isMainViewSidebarActionsConnectionsSectionExpanded_;
    }
    void setIsMainViewSidebarActionsConnectionsSectionExpanded(bool expanded);

    // ---- Composition editor ----
    bool isLayoutVisible() const { return isLayoutVisible_; }
    void setIsLayoutVisible(bool visible);
    const std::vector<QUuid>& orderedSelectedLayoutWidgetIds() const { return orderedSelectedLayoutWidgetIds_; }
    void setOrderedSelectedLayoutWidgetIds(std::vector<QUuid> ids);
    const std::set<QUuid>& selectedLayoutWidgetIds() const { return selectedLayoutWidgetIds_; }
    void setSelectedLayoutWidgetIds(std::set<QUuid> ids);

    // ---- Settings window ----
    bool isSettingsViewAlertPresented() const { return isSettingsViewAlertPresented_; }
    // Assigning false also clears the alert.
    void setIsSettingsViewAlertPresented(bool presented);
    const std::optional<SettingsViewAlert>& settingsViewAlert() const { return settingsViewAlert_; }
    // Assigning an alert also presents it.
    void setSettingsViewAlert(std::optional<SettingsViewAlert> alert);
    std::optional<SettingsRootItem> settingsSidebarItem() const { return settingsSidebarItem_; }
    void setSettingsSidebarItem(std::optional<SettingsRootItem> item);
    std::optional<SettingsGeneralItem> settingsGeneralItem() const { return settingsGeneralItem_; }
    void setSettingsGeneralItem(std::optional<SettingsGeneralItem> item);
    const std::set<SettingsConnectionsItem>& settingsConnectionsItems() const { return settingsConnectionsItems_; }
    void setSettingsConnectionsItems(std::set<SettingsConnectionsItem> items);
    const std::set<SettingsCompositionsItem>& settingsCompositionsItems() const { return settingsCompositionsItems_; }
    void setSettingsCompositionsItems(std::set<SettingsCompositionsItem> items);
    const std::set<SettingsWidgetsItem>& settingsWidgetsItems() const { return settingsWidgetsItems_; }
    void setSettingsWidgetsItems(std::set<SettingsWidgetsItem> items);
    std::optional<SettingsRecordingItem> settingsRecordingItem() const { return settingsRecordingItem_; }
    void setSettingsRecordingItem(std::optional<SettingsRecordingItem> item);
    const std::set<SettingsActionsItem>& settingsActionsItems() const { return settingsActionsItems_; }
    void setSettingsActionsItems(std::set<SettingsActionsItem> items);

    // ---- Audio channel tiles ----
    AudioChannelDisplayMode audioChannelDisplayMode() const { return audioChannelDisplayMode_; }
    void setAudioChannelDisplayMode(AudioChannelDisplayMode mode);
    AudioChannelFilter audioChannelFilter() const { return audioChannelFilter_; }
    void setAudioChannelFilter(AudioChannelFilter filter);
    // Made with the model and never replaced.
    AudioChannelSelection* audioChannelSelection() const { return audioChannelSelection_; }

    // ---- Composition-editor selection ----
    void selectLayoutWidgets(const std::set<QUuid>& ids);
    void addLayoutWidgetToSelection(const QUuid& id);
    void removeLayoutWidgetFromSelection(const QUuid& id);
    // Also opens the inspector on the widgets page.
    void selectOnlyLayoutWidget(const QUuid& id);

    // ---- Settings-window selections ----
    std::set<QUuid> selectedSettingsConnectionIds(const std::optional<std::set<SettingsConnectionsItem>>& items = {}) const;
    std::set<QUuid> selectedSettingsCompositionIds(
        const std::optional<std::set<SettingsCompositionsItem>>& items = {}) const;
    std::set<QUuid> selectedSettingsWidgetIds(const std::optional<std::set<SettingsWidgetsItem>>& items = {}) const;
    // Only the connection entries count.
    std::set<QUuid> selectedSettingsActionsConnectionIds(
        const std::optional<std::set<SettingsActionsItem>>& items = {}) const;
    // Keep only the selected entries whose identifier is listed.
    void restrictSettingsConnectionsItems(const std::vector<QUuid>& ids);
    void restrictSettingsCompositionsItems(const std::vector<QUuid>& ids);
    void restrictSettingsWidgetsItems(const std::vector<QUuid>& ids);
    // The fixed osc, midi and timecode entries leave as well.
    void restrictSettingsActionsItems(const std::vector<QUuid>& ids);
    // The names the main window's views use for the same pruning.
    void selectSettingsConnections(const std::vector<QUuid>& ids) { restrictSettingsConnectionsItems(ids); }
    void selectSettingsCompositions(const std::vector<QUuid>& ids) { restrictSettingsCompositionsItems(ids); }
    void selectSettingsWidgets(const std::vector<QUuid>& ids) { restrictSettingsWidgetsItems(ids); }
    void selectSettingsActionsConnections(const std::vector<QUuid>& ids) { restrictSettingsActionsItems(ids); }
    void clearSettingsWidgetsItems();
    // Open one page of the settings window on one entry.
    void showSettingsGeneralItem(SettingsGeneralItem item);
    void showSettingsConnectionsItem(const SettingsConnectionsItem& item);
    void showSettingsWidgetsItem(const SettingsWidgetsItem& item);
    void showSettingsRecordingItem(SettingsRecordingItem item);
    void showSettingsActionsItem(const SettingsActionsItem& item);

    // ---- Navigation state: the inspector and the three sidebar flags ----
    // Synchronous, under 200 bytes. Failures are logged only.
    void saveNavigationState();
    void restoreNavigationState();
    const std::filesystem::path& navigationFile() const { return navigationFile_; }

Q_SIGNALS:
    void mainViewSheetChanged();
    void isMainViewInspectorPresentedChanged();
    void mainViewInspectorPageChanged();
    void isMainViewSidebarAudioSectionExpandedChanged();
    void isMainViewSidebarConnectionsSectionExpandedChanged();
    void isMainViewSidebarActionsConnectionsSectionExpandedChanged();
    void isLayoutVisibleChanged();
    void orderedSelectedLayoutWidgetIdsChanged();
    void selectedLayoutWidgetIdsChanged();
    void isSettingsViewAlertPresentedChanged();
    void settingsViewAlertChanged();
    void settingsSidebarItemChanged();
    void settingsGeneralItemChanged();
    void settingsConnectionsItemsChanged();
    void settingsCompositionsItemsChanged();
    void settingsWidgetsItemsChanged();
    void settingsRecordingItemChanged();
    void settingsActionsItemsChanged();
    void audioChannelDisplayModeChanged();
    void audioChannelFilterChanged();

private:
    std::filesystem::path navigationFile_;

    std::optional<MainViewSheet> mainViewSheet_;
    bool isMainViewInspectorPresented_ = false;
    MainInspectorPage mainViewInspectorPage_ = MainInspectorPage::adjustments;
    bool isMainViewSidebarAudioSectionExpanded_ = false;
    bool isMainViewSidebarConnectionsSectionExpanded_ = true;
    bool isMainViewSidebarActionsConnectionsSectionExpanded_ = true;
    bool isLayoutVisible_ = false;
    std::vector<QUuid> orderedSelectedLayoutWidgetIds_;
    std::set<QUuid> selectedLayoutWidgetIds_;
    bool isSettingsViewAlertPresented_ = false;
    std::optional<SettingsViewAlert> settingsViewAlert_;
    std::optional<SettingsRootItem> settingsSidebarItem_ = SettingsRootItem::general;
    std::optional<SettingsGeneralItem> settingsGeneralItem_ = SettingsGeneralItem::show;
    std::set<SettingsConnectionsItem> settingsConnectionsItems_;
    std::set<SettingsCompositionsItem> settingsCompositionsItems_;
    std::set<SettingsWidgetsItem> settingsWidgetsItems_;
    std::optional<SettingsRecordingItem> settingsRecordingItem_ = SettingsRecordingItem::general;
    std::set<SettingsActionsItem> settingsActionsItems_;
    AudioChannelDisplayMode audioChannelDisplayMode_ = AudioChannelDisplayMode::view;
    AudioChannelFilter audioChannelFilter_ = AudioChannelFilter::all;
    AudioChannelSelection* audioChannelSelection_;
};

} // namespace kestrin
