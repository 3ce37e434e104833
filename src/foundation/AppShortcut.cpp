#include "foundation/AppShortcut.h"

#include <QAction>

namespace kestrin::AppShortcuts {

namespace {
using S = AppShortcut;
constexpr unsigned cmd = command;
constexpr unsigned optCmd = option | command;
constexpr unsigned ctrlCmd = control | command;
constexpr unsigned ctrlShiftCmd = control | shift | command;

// In case order.
constexpr std::array<Entry, appShortcutCount> table{{
    {S::close, Qt::Key_W, cmd},
    {S::settings, Qt::Key_Comma, cmd},
    {S::editLayout, Qt::Key_L, cmd},
    {S::new_, Qt::Key_N, cmd},
    {S::open, Qt::Key_O, cmd},
    {S::save, Qt::Key_S, cmd},
    {S::saveAs, Qt::Key_S, shift | command},
    {S::duplicate, Qt::Key_D, cmd},
    {S::snapshot, Qt::Key_P, cmd},
    {S::orderForward, Qt::Key_BracketRight, cmd},
    {S::orderFront, Qt::Key_BracketRight, optCmd},
    {S::orderBackward, Qt::Key_BracketLeft, cmd},
    {S::orderBack, Qt::Key_BracketLeft, optCmd},
    {S::alignLeading, Qt::Key_Left, ctrlCmd},
    {S::alignCenter, Qt::Key_H, ctrlCmd},
    {S::alignTrailing, Qt::Key_Right, ctrlCmd},
    {S::alignTop, Qt::Key_Up, ctrlCmd},
    {S::alignMiddle, Qt::Key_V, ctrlCmd},
    {S::alignBottom, Qt::Key_Down, ctrlCmd},
    {S::distributeHorizontally, Qt::Key_H, ctrlShiftCmd},
    {S::distributeVertically, Qt::Key_V, ctrlShiftCmd},
    {S::toggleRecording, Qt::Key_T, cmd},
    {S::startRecording, Qt::Key_R, cmd},
    {S::stopRecording, Qt::Key_G, cmd},
    {S::moveLeft, Qt::Key_Left, AppShortcuts::none},
    {S::moveRight, Qt::Key_Right, AppShortcuts::none},
    {S::moveUp, Qt::Key_Up, AppShortcuts::none},
    {S::moveDown, Qt::Key_Down, AppShortcuts::none},
    {S::moveLeftByTen, Qt::Key_Left, shift},
    {S::moveRightByTen, Qt::Key_Right, shift},
    {S::moveUpByTen, Qt::Key_Up, shift},
    {S::moveDownByTen, Qt::Key_Down, shift},
    {S::cancel, Qt::Key_Escape, AppShortcuts::none},
    {S::defaultAction, Qt::Key_Return, AppShortcuts::none},
    {S::quit, Qt::Key_Q, cmd},
    {S::none, Qt::Key_unknown, AppShortcuts::none},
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
    Qt::KeyboardModifiers modifiers;
    if (e.modifiers & command) modifiers |= Qt::ControlModifier;
    if (e.modifiers & option) modifiers |= Qt::AltModifier;
    if (e.modifiers & control) modifiers |= Qt::MetaModifier;
    if (e.modifiers & shift) modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, e.key));
}

void apply(QAction& command, AppShortcut shortcut) {
    if (shortcut == AppShortcut::none) return;
    command.setShortcut(keySequence(shortcut));
}

} // namespace kestrin::AppShortcuts
