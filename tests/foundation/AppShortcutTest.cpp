#include "foundation/AppShortcut.h"

#include <gtest/gtest.h>

#include <QAction>

#include <map>

namespace kestrin {
namespace {

// One command per key: two cases on the same keys would make one of them
// unreachable wherever both are offered.
TEST(AppShortcut, EveryCaseHasKeysOfItsOwn) {
    std::map<QString, int> seen;
    for (int index = 0; index < appShortcutCount; ++index) {
        const auto shortcut = static_cast<AppShortcut>(index);
        EXPECT_EQ(static_cast<int>(AppShortcuts::entry(shortcut).shortcut), index);
        const QString keys = AppShortcuts::keySequence(shortcut).toString(QKeySequence::PortableText);
        if (shortcut == AppShortcut::none) {
            EXPECT_TRUE(keys.isEmpty()) << keys.toStdString();
            continue;
        }
        EXPECT_FALSE(keys.isEmpty()) << index;
        const auto [it, added] = seen.emplace(keys, index);
        EXPECT_TRUE(added) << keys.toStdString() << " for " << index << " and " << it->second;
    }
}

TEST(AppShortcut, PairsDifferOnlyByTheirModifier) {
    using AppShortcuts::keySequence;
    EXPECT_EQ(keySequence(AppShortcut::save), QKeySequence("Ctrl+S"));
    EXPECT_EQ(keySequence(AppShortcut::saveAs), QKeySequence("Ctrl+Shift+S"));
    EXPECT_EQ(keySequence(AppShortcut::orderFront), QKeySequence("Ctrl+Alt+]"));
    EXPECT_EQ(keySequence(AppShortcut::alignCenter), QKeySequence("Alt+Shift+H"));
    EXPECT_EQ(keySequence(AppShortcut::distributeHorizontally), QKeySequence("Ctrl+Alt+Shift+H"));
    EXPECT_EQ(keySequence(AppShortcut::alignLeading), QKeySequence("Alt+Shift+Left"));
    EXPECT_EQ(keySequence(AppShortcut::quit), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(keySequence(AppShortcut::cancel), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(AppShortcuts::shownKeys(AppShortcut::duplicate), QKeySequence("Ctrl+D").toString(QKeySequence::NativeText));
    EXPECT_TRUE(AppShortcuts::shownKeys(AppShortcut::none).isEmpty());
}

// Command is Ctrl and Option is Alt; no key the application offers is one
// that GNOME or KDE keep for themselves with their default settings, so
// every shortcut reaches the application.
TEST(AppShortcut, NoKeyIsOneTheDesktopsTakeForThemselves) {
    const char* taken[] = {
        // GNOME: workspaces, window switching, the session.
        "Ctrl+Alt+Left", "Ctrl+Alt+Right", "Ctrl+Alt+Up", "Ctrl+Alt+Down", "Ctrl+Alt+Shift+Left",
        "Ctrl+Alt+Shift+Right", "Ctrl+Alt+Shift+Up", "Ctrl+Alt+Shift+Down", "Ctrl+Alt+Del", "Ctrl+Alt+Tab",
        "Ctrl+Alt+Esc", "Alt+Tab", "Alt+Shift+Tab", "Alt+Space", "Alt+Esc", "Alt+Shift+Esc", "Alt+F1", "Alt+F2",
        "Alt+F4", "Alt+F7", "Alt+F8", "Alt+F10", "Ctrl+Alt+D",
        // KDE: desktops, effects, KRunner, Klipper, Konsole, the lock screen.
        "Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4", "Ctrl+F8", "Ctrl+F9", "Ctrl+F10", "Ctrl+F12", "Ctrl+Esc",
        "Alt+F3", "Alt+Shift+F12", "Ctrl+Alt+T", "Ctrl+Alt+L", "Ctrl+Alt+V", "Ctrl+Alt+R", "Ctrl+Alt+X",
        "Ctrl+Alt+A", "Ctrl+Alt+K", "Ctrl+Alt+Shift+Del", "Ctrl+Alt+Shift+PgUp", "Ctrl+Alt+Shift+PgDown"};
    for (int index = 0; index < appShortcutCount; ++index) {
        const auto shortcut = static_cast<AppShortcut>(index);
        const auto& e = AppShortcuts::entry(shortcut);
        const QKeySequence keys = AppShortcuts::keySequence(shortcut);
        if (keys.isEmpty()) continue;
        // The Super key belongs to both desktops.
        EXPECT_FALSE(e.desktopModifiers & Qt::MetaModifier) << keys.toString().toStdString();
        for (const char* grabbed : taken) {
            EXPECT_NE(keys, QKeySequence(QString::fromLatin1(grabbed))) << grabbed << " for " << index;
        }
        if (e.modifiers & AppShortcuts::control) continue;
        // Without Control the keys are the description's own.
        Qt::KeyboardModifiers plain;
        if (e.modifiers & AppShortcuts::command) plain |= Qt::ControlModifier;
        if (e.modifiers & AppShortcuts::option) plain |= Qt::AltModifier;
        if (e.modifiers & AppShortcuts::shift) plain |= Qt::ShiftModifier;
        EXPECT_EQ(e.desktopModifiers, plain) << index;
    }
}

// Applied to a command: escape and return come alone, the others with their
// modifiers, and none leaves whatever keys the command already had.
TEST(AppShortcut, ApplyingGivesTheKeysOrLeavesTheCommandAsItIs) {
    const struct {
        AppShortcut shortcut;
        QKeySequence before;
        QKeySequence after;
    } cases[] = {
        {AppShortcut::cancel, {}, QKeySequence(Qt::Key_Escape)},
        {AppShortcut::defaultAction, {}, QKeySequence(Qt::Key_Return)},
        {AppShortcut::editLayout, {}, QKeySequence("Ctrl+L")},
        {AppShortcut::none, {}, {}},
        {AppShortcut::none, QKeySequence("Ctrl+K"), QKeySequence("Ctrl+K")},
    };
    for (const auto& c : cases) {
        QAction command;
        command.setShortcut(c.before);
        AppShortcuts::apply(command, c.shortcut);
        EXPECT_EQ(command.shortcut(), c.after) << static_cast<int>(c.shortcut);
    }
}

} // namespace
} // namespace kestrin
