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
    EXPECT_EQ(keySequence(AppShortcut::alignCenter), QKeySequence("Meta+Ctrl+H"));
    EXPECT_EQ(keySequence(AppShortcut::distributeHorizontally), QKeySequence("Meta+Ctrl+Shift+H"));
    EXPECT_EQ(keySequence(AppShortcut::quit), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(keySequence(AppShortcut::cancel), QKeySequence(Qt::Key_Escape));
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
