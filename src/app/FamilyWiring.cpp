#include "app/FamilyWiring.h"

#include <mutex>

namespace kestrin {

namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, FamilyWiring> wirings;
};

// Made on first use, so registrations from static initialisers in any order work.
Table& table() {
    static Table instance;
    return instance;
}

} // namespace

void FamilyWirings::add(const std::string& family, FamilyWiring wiring) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.wirings[family] = std::move(wiring);
}

void FamilyWirings::remove(const std::string& family) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.wirings.erase(family);
}

std::map<std::string, FamilyWiring> FamilyWirings::all() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.wirings;
}

} // namespace kestrin
