#include "foundation/AppShortcut.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kestrin
