// The OSC actions editor's method reference in its two layouts, over the
// coordinator's show: in place in the regular one; in the compact one behind
// a link that opens it as a page, which follows the actions id as the page
// in place does.
#include "app/AppCoordinator.h"
#include "app/ui/MainInspectorPage.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsSettings.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/OSCActionsEditor.h"
#include "views/connections/ConnectionEditorPages.h"

#include "support/Fixtures.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace kestrin {
namespace {

TEST(OSCActionsLayoutTest, TheCompactLayoutOpensTheReferenceAsAPageThatFollowsTheActionsId) {
    test::emptySupportRoot();
    AppCoordinator coordinator;
    PortableSettings& document = *coordinator.portableSettings();
    OSCActionsEditor editor(document);
    editor.resize(900, 700);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_TRUE(editor.reference()->isVisible());
    EXPECT_FALSE(editor.referenceLink()->isVisible());
    const auto inPlace = editor.reference()->rowTexts();
    ASSERT_FALSE(inPlace.empty());

    editor.setHorizontalSizeClass(HorizontalSizeClass::compact);
    EXPECT_FALSE(editor.reference()->isVisible());
    ASSERT_TRUE(editor.referenceLink()->isVisible());
    EXPECT_TRUE(editor.referenceLink()->text().startsWith(localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_BUTTON_TITLE")));
    QTest::mouseClick(editor.referenceLink(), Qt::LeftButton);
    ASSERT_NE(editor.pages()->topPage(), nullptr);
    EXPECT_EQ(editor.pages()->topTitle()->text(), localized("ACTIONS_COMMON_OSC_ACTIONS_INFO_NAVIGATION_TITLE"));
    auto* page = editor.pages()->topPage()->findChild<OSCActionsInfo*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rowTexts(), inPlace);
    // An actions id puts every address of the page under its root.
    document.editActions([](ActionsSettings& a) {
        a.useOSCActionsId = true;
        a.oscActionsId = 12;
    });
    EXPECT_NE(page->rowTexts(), inPlace);
    EXPECT_EQ(page->rowTexts(), editor.reference()->rowTexts());

    // Back to the regular layout: the reference in place, the page gone.
    editor.setHorizontalSizeClass(std::nullopt);
    EXPECT_EQ(editor.pages()->topPage(), nullptr);
    EXPECT_TRUE(editor.reference()->isVisible());
    EXPECT_FALSE(editor.referenceLink()->isVisible());
}

} // namespace
} // namespace kestrin
