#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <vector>

namespace kestrin {

// The one alert the settings window shows. Two alerts are equal only when
// they are the same case over the same objects: a dialog must act on the
// value it shows, so a new alert must never pass for the one it replaces.
// The delete lists carry the objects' identifiers, which is what confirming
// acts on.
struct SettingsViewAlert {
    enum class Case {
        performance,
        deleteConnections,
        deleteActionsConnections,
        deleteCompositions,
        deleteWidgets,
        stopWhenStorageLow,
        stopWhenBatteryLow,
        deleteAllConnections,
        deleteAllDisabledConnections,
        deleteAllActionsConnections,
        deleteAllDisabledActionsConnections,
        deleteAllCompositions,
        deleteAllWidgets,
        deleteAllDisabledWidgets,
        enableAllWidgets,
        disableAllWidgets,
    };

    Case kind = Case::performance;
    // The four delete-some cases, in list order.
    std::vector<QUuid> ids;
    // deleteWidgets: the composition the widgets belong to, so that a
    // confirmed deletion acts on them even when another one became active.
    QUuid compositionId;
    // performance only.
    std::function<void()> destructiveAction;
    std::function<void()> cancelAction;
    // Actions cannot be compared: each alert made gets its own serial, so two
    // performance warnings are told apart by it.
    std::uint64_t serial = nextSerial();

    static SettingsViewAlert make(Case kind, std::vector<QUuid> ids = {});
    static SettingsViewAlert performance(std::function<void()> destructiveAction, std::function<void()> cancelAction);
    static SettingsViewAlert deleteWidgets(const QUuid& compositionId, std::vector<QUuid> ids);

    // The localisation keys of the title and the message; the four delete-some
    // cases format theirs with the number of listed objects.
    const char* titleKey() const;
    const char* messageKey() const;
    LocalizedStringResource title() const;
    LocalizedStringResource message() const;
    bool takesCount() const;

    friend bool operator==(const SettingsViewAlert& a, const SettingsViewAlert& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Case::performance) return a.serial == b.serial;
        return a.ids == b.ids && a.compositionId == b.compositionId;
    }

private:
    static std::uint64_t nextSerial();
};

} // namespace kestrin
