// A unit-test host's one window shows the plain, untranslated text and
// nothing else.
#include "views/common/TestHostWindow.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace kestrin {
namespace {

TEST(TestHostWindow, ShowsOnlyThePlainTextRunningUnitTests) {
    const auto window = makeTestHostWindow();
    const auto labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("Running Unit Tests"));
    EXPECT_EQ(labels.front()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->windowTitle().isEmpty());
}

} // namespace
} // namespace kestrin
