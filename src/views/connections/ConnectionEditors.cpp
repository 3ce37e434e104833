#include "views/connections/ConnectionEditors.h"

#include <map>

namespace kestrin::ConnectionEditors {

namespace {
std::map<ConnectionKind, Maker>& makers() {
    static std::map<ConnectionKind, Maker> table;
    return table;
}
} // namespace

Registration::Registration(ConnectionKind kind, Maker maker) { makers()[kind] = std::move(maker); }

const Maker* maker(ConnectionKind kind) {
    const auto found = makers().find(kind);
    return found == makers().end() ? nullptr : &found->second;
}

} // namespace kestrin::ConnectionEditors
