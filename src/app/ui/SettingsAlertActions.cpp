#include "app/ui/SettingsAlertActions.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"

#include <set>

namespace kestrin::SettingsAlertActions {

namespace {

using Case = SettingsViewAlert::Case;

std::set<QUuid> idSet(const std::vector<QUuid>& ids) { return {ids.begin(), ids.end()}; }

std::set<QUuid> connectionIds(const PortableSettings& document, bool onlyDisabled) {
    std::set<QUuid> ids;
    for (const auto& entry : document.connections()) {
        if (!entry.connection) continue;
        if (onlyDisabled && entry.connection->enabled()) continue;
        ids.insert(entry.id());
    }
    return ids;
}

std::set<QUuid> actionsConnectionIds(const PortableSettings& document, bool onlyDisabled) {
    std::set<QUuid> ids;
    for (const auto& connection : document.actionsConnections()) {
        if (!connection) continue;
        if (onlyDisabled && connection->enabled()) continue;
        ids.insert(connection->id());
    }
    return ids;
}

// The widgets of the composition that pass, in list order.
template <class Keep>
std::vector<std::shared_ptr<Widget>> widgetsOf(const Composition& composition, Keep keep) {
    std::vector<std::shared_ptr<Widget>> kept;
    for (const auto& widget : composition.widgets()) {
        if (widget && keep(*widget)) kept.push_back(widget);
    }
    return kept;
}

void setAllWidgetsEnabled(PortableSettings& document, bool enabled) {
    Composition* composition = document.activeComposition();
    if (!composition) return;
    // A copy: enabling can add or remove live handlers.
    const auto widgets = composition->widgets();
    // Every widget is written, so each runs its enabled handling once.
    for (const auto& widget : widgets) {
        if (widget) widget->common().setEnabled(enabled);
    }
}

} // namespace

Button actionButton(const SettingsViewAlert& alert) {
    switch (alert.kind) {
    case Case::enableAllWidgets:
        return {"COMMON_ENABLE_BUTTON_TITLE", Role::none};
    case Case::disableAllWidgets:
        return {"COMMON_DISABLE_BUTTON_TITLE", Role::none};
    case Case::performance:
    case Case::stopWhenStorageLow:
    case Case::stopWhenBatteryLow:
        return {"COMMON_CONFIRM_BUTTON_TITLE", Role::destructive};
    default:
        return {"COMMON_DELETE_BUTTON_TITLE", Role::destructive};
    }
}

Button cancelButton() { return {"COMMON_CANCEL_BUTTON_TITLE", Role::cancel}; }

void confirm(const SettingsViewAlert& alert, PortableSettings& document) {
    switch (alert.kind) {
    case Case::performance:
        if (alert.destructiveAction) alert.destructiveAction();
        break;
    case Case::deleteConnections:
        document.removeConnections(idSet(alert.ids));
        break;
    case Case::deleteActionsConnections:
        document.removeActionsConnections(idSet(alert.ids));
        break;
    case Case::deleteCompositions:
        document.removeCompositions(idSet(alert.ids));
        break;
    case Case::deleteWidgets: {
        // The composition the widgets were listed from, when it still
        // exists; the active one for an alert raised without it.
        std::shared_ptr<Composition> owner;
        if (!alert.compositionId.isNull()) owner = document.composition(alert.compositionId);
        Composition* composition = alert.compositionId.isNull() ? document.activeComposition() : owner.get();
        if (!composition) break;
        const auto listed = idSet(alert.ids);
        composition->removeWidgets(widgetsOf(*composition, [&](const Widget& w) { return listed.contains(w.id()); }));
        break;
    }
    case Case::deleteAllConnections:
        document.removeConnections(connectionIds(document, false));
        break;
    case Case::deleteAllDisabledConnections:
        document.removeConnections(connectionIds(document, true));
        break;
    case Case::deleteAllActionsConnections:
        document.removeActionsConnections(actionsConnectionIds(document, false));
        break;
    case Case::deleteAllDisabledActionsConnections:
        document.removeActionsConnections(actionsConnectionIds(document, true));
        break;
    case Case::deleteAllCompositions: {
        std::set<QUuid> ids;
        for (const auto& composition : document.compositions()) ids.insert(composition->id());
        document.removeCompositions(ids);
        break;
    }
    case Case::deleteAllWidgets:
    case Case::deleteAllDisabledWidgets: {
        Composition* composition = document.activeComposition();
        if (!composition) break;
        const bool onlyDisabled = alert.kind == Case::deleteAllDisabledWidgets;
        composition->removeWidgets(widgetsOf(*composition, [&](const Widget& w) { return !onlyDisabled || !w.enabled(); }));
        break;
    }
    case Case::enableAllWidgets:
        setAllWidgetsEnabled(document, true);
        break;
    case Case::disableAllWidgets:
        setAllWidgetsEnabled(document, false);
        break;
    case Case::stopWhenStorageLow:
    case Case::stopWhenBatteryLow:
        // The protective stop was already turned off; confirming keeps it off.
        break;
    }
}

void cancel(const SettingsViewAlert& alert, PortableSettings& document) {
    switch (alert.kind) {
    case Case::performance:
        if (alert.cancelAction) alert.cancelAction();
        break;
    case Case::stopWhenStorageLow: {
        Recording recording = document.recording();
        recording.stopWhenLowStorage = true;
        document.setRecording(std::move(recording));
        break;
    }
    case Case::stopWhenBatteryLow: {
        Recording recording = document.recording();
        recording.stopWhenLowBattery = true;
        document.setRecording(std::move(recording));
        break;
    }
    default:
        break;
    }
}

} // namespace kestrin::SettingsAlertActions
