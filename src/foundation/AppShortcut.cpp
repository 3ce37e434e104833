#include "foundation/AppShortcut.h"

#include <QAction>

namespace kestrin::AppShortcuts {

namespace {
using S = AppShortcut;
constexpr unsigned cmd = command;
constexpr unsigned optCmd = option | command;
constexpr unsigned ctrlCmd = control | command;
constexpr unsigned ctrlShiftCmd = control | shift | command;

constexpr Qt::KeyboardModifiers noKeys = Qt::NoModifier;
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers ctrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

// In case order. Command is Ctrl and Option is Alt. Control-Command would be
// Meta+Ctrl, and with arrows Ctrl+Alt, both of which GNOME and KDE keep for
// their workspaces: the alignments take Alt+Shift and the distributions
// Ctrl+Alt+Shift, which neither desktop takes.
constexpr std::array<Entry, appShortcutCount> table{{
    {S::close, Qt::Key_W, cmd, ctrl},
    {S::settings, Qt::Key_Comma, cmd, ctrl},
    {S::editLayout, Qt::Key_L, cmd, ctrl},
    {S::new_, Qt::Key_N, cmd, ctrl},
    {S::open, Qt::Key_O, cmd, ctrl},
    {S::save, Qt::Key_S, cmd, ctrl},
    {S::saveAs, Qt::Key_S, shift | command, ctrlShift},
    {S::duplicate, Qt::Key_D, cmd, ctrl},
    {S::snapshot, Qt::Key_P, cmd, ctrl},
    {S::orderForward, Qt::Key_BracketRight, cmd, ctrl},
    {S::orderFront, Qt::Key_BracketRight, optCmd, ctrlAlt},
    {S::orderBackward, Qt::Key_BracketLeft, cmd, ctrl},
    {S::orderBack, Qt::Key_BracketLeft, optCmd, ctrlAlt},
    {S::alignLeading, Qt::Key_Left, ctrlCmd, altShift},
    {S::alignCenter, Qt::Key_H, ctrlCmd, altShift},
    {S::alignTrailing, Qt::Key_Right, ctrlCmd, altShift},
    {S::alignTop, Qt::Key_Up, ctrlCmd, altShift},
    {S::alignMiddle, Qt::Key_V, ctrlCmd, altShift},
    {S::alignBottom, Qt::Key_Down, ctrlCmd, altShift},
    {S::distributeHorizontally, Qt::Key_H, ctrlShiftCmd, ctrlAltShift},
    {S::distributeVertically, Qt::Key_V, ctrlShiftCmd, ctrlAltShift},
    {S::toggleRecording, Qt::Key_T, cmd, ctrl},
    {S::startRecording, Qt::Key_R, cmd, ctrl},
    {S::stopRecording, Qt::Key_G, cmd, ctrl},
    {S::cancel, Qt::Key_Escape, AppShortcuts::none, noKeys},
    {S::defaultAction, Qt::Key_Return, AppShortcuts::none, noKeys},
    {S::quit, Qt::Key_Q, cmd, ctrl},
    {S::none, Qt::Key_unknown, AppShortcuts::none, noKeys},
}};

static_assert([] {
    for (int i = 0; i < appShortcutCount; ++i) {
        if (static_cast<int>(table[static_cast<std::size_t>(i)].shortcut) != i) return false;
    }
    return true;
}());
} // namespace

const Entry& entry(AppShortcut shortcut) { return table.at(static_cast<std::size_t>(shortcut)); }

QKeySequence keySequence(AppShortcut shortcut) {
    const Entry& e = entry(shortcut);
    if (e.key == Qt::Key_unknown) return {};
    return QKeySequence(QKeyCombination(e.desktopModifiers, e.key));
}

QString shownKeys(AppShortcut shortcut) { return keySequence(shortcut).toString(QKeySequence::NativeText); }

void apply(QAction& command, AppShortcut shortcut) {
    if (shortcut == AppShortcut::none) return;
    command.setShortcut(keySequence(shortcut));
}

} // namespace kestrin::AppShortcuts
