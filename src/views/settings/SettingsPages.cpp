#include "views/settings/SettingsPages.h"

#include <array>
#include <optional>

namespace kestrin::SettingsPages {

namespace {
std::array<std::optional<Maker>, SettingsItems::allRootItems.size()>& makers() {
    static std::array<std::optional<Maker>, SettingsItems::allRootItems.size()> table;
    return table;
}
} // namespace

Registration::Registration(SettingsRootItem item, Maker maker) {
    makers().at(static_cast<std::size_t>(item)) = std::move(maker);
}

const Maker* maker(SettingsRootItem item) {
    const auto& entry = makers().at(static_cast<std::size_t>(item));
    return entry ? &*entry : nullptr;
}

} // namespace kestrin::SettingsPages
