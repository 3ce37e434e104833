#include "app/ui/SettingsViewAlert.h"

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

} // namespace kestrin
