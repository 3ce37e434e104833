#pragma once

#include <QKeySequence>
#include <QString>

class QAction;

#include <array>

namespace kestrin {

// Every keyboard shortcut of the application, declared once: menus, window
// buttons and the composition editor take their keys from here, so that a
// command has the same keys wherever it is offered. The arrange cases follow
// the order of the z-order, alignment and distribution steps.
enum class AppShortcut {
    close,
    settings,
    editLayout,
    new_,
    open,
    save,
    saveAs,
    duplicate,
    snapshot,
    orderForward,
    orderFront,
    orderBackward,
    orderBack,
    alignLeading,
    alignCenter,
    alignTrailing,
    alignTop,
    alignMiddle,
    alignBottom,
    distributeHorizontally,
    distributeVertically,
    toggleRecording,
    startRecording,
    stopRecording,
    cancel,
    defaultAction,
    quit,
    // A command offered without keys.
    none,
};

inline constexpr int appShortcutCount = static_cast<int>(AppShortcut::none) + 1;

namespace AppShortcuts {

// The modifier keys a shortcut is described with: command, option, control
// and shift.
enum Modifier : unsigned { none = 0, command = 1, option = 2, control = 4, shift = 8 };

struct Entry {
    AppShortcut shortcut;
    // A character ("w", ",", "]") or a named key (Qt::Key_Left, Qt::Key_Escape).
    Qt::Key key;
    unsigned modifiers;
    // What the desktop types: command is Ctrl and option is Alt; the
    // control chords take keys that GNOME and KDE leave to applications.
    Qt::KeyboardModifiers desktopModifiers;
};

const Entry& entry(AppShortcut shortcut);
// The key as the desktop types it; empty for none.
QKeySequence keySequence(AppShortcut shortcut);
// The keys as menus and tooltips show them ("Ctrl+D"); empty for none.
QString shownKeys(AppShortcut shortcut);
// Gives the command its keys; none leaves the command as it is.
void apply(QAction& command, AppShortcut shortcut);

} // namespace AppShortcuts

} // namespace kestrin
