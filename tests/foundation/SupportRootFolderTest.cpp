#include "foundation/SupportRoot.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(SupportRootFolder, TheEnvironmentMovesItOnlyWithAValue) {
    const std::filesystem::path data = "/home/op/.local/share";
    struct Case {
        const char* environment;
        std::filesystem::path root;
        bool overridden;
    };
    const Case cases[] = {
        {"/srv/kestrin", "/srv/kestrin", true},
        {"", data / "app.kestrinhq.Kestrin", false}, // set but empty counts as unset
        {nullptr, data / "app.kestrinhq.Kestrin", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "(unset)");
        const auto root = detail::computeSupportRoot(c.environment, data);
        EXPECT_EQ(root.directory, c.root);
        EXPECT_EQ(root.overridden, c.overridden);
    }
}

} // namespace
} // namespace kestrin
