// A show copied into a support bundle keeps its QLab connections but not
// their passcodes; the show itself still holds them.
#include "families/qlab/model/QLabConnection.h"
#include "models/settings/PortableSettings.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(QLabSupportCopyTest, ThePasscodeIsBlankedInTheSupportCopyOnly) {
    PortableSettings document;
    auto qlab = makeQLabConnection();
    qlab->setNeedsPasscode(true);
    qlab->setPasscode(QStringLiteral("4518"));
    auto other = makeQLabConnection();
    document.setConnections({{qlab}, {other}});
    const auto kept = document.encode().at("qLabConnections");
    const auto support = document.encodeForSupport().at("qLabConnections");
    ASSERT_EQ(support.size(), 2u);
    EXPECT_EQ(kept.at(0).at("passcode"), "4518");
    for (const auto& stored : support) {
        EXPECT_EQ(stored.at("passcode"), "") << stored.dump();
        EXPECT_TRUE(stored.contains("workspaceId"));
    }
    EXPECT_EQ(support.at(0).at("needsPasscode"), true);
    EXPECT_EQ(document.encodeForSupport().dump().find("4518"), std::string::npos);
}

} // namespace
} // namespace kestrin
