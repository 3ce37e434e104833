/*
 * Keeps one process-wide table from connection kind to editor maker, and flags editors through a
 * dynamic Qt property that reads false until it is set.
 */
#include "views/connections/ConnectionEditors.h"

#include <QVariant>
#include <QWidget>

#include <map>

namespace kestrin::ConnectionEditors {

namespace {
constexpr char locksItselfProperty[] = "kestrinLocksItselfWhileRecording";

// Built on first call, so a Registration running during another source file's static
// initialisation finds the map ready.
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

void setLocksItselfWhileRecording(QWidget& editor) { editor.setProperty(locksItselfProperty, true); }

bool locksItselfWhileRecording(const QWidget& editor) { return editor.property(locksItselfProperty).toBool(); }

} // namespace kestrin::ConnectionEditors
