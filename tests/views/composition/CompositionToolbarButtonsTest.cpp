// The add-widget menu button over a real show document and the composition
// form's actions row: the menu's sections and groups, a chosen kind added to
// the button's own composition and left alone selected, and the row taking
// the settings window to the OSC actions.
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/forms/FormStyle.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

// Checks adding widgets from the toolbar's menu and the jump from the composition form to the OSC
// actions. Every test starts from a default document and a scene model whose file lies in the
// fixture's folder. The add button works on both: a triggered menu entry puts the widget into the
// composition the button was given and records the selection in the scene. The tests therefore
// trigger actions or click, then read the result back from the document and the scene.
class CompositionToolbarButtonsTest : public test::TempFolder {
protected:
    void SetUp() override {
        // The base has to run first, because the scene's file path is built from folder().
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
    }
    std::unique_ptr<PortableSettings> document;
    std::unique_ptr<SceneViewModel> scene;
};

// Flattens the menu into section titles and their members. Each titled separator starts a section,
// and the entries after it belong to that section until the next separator.
TEST_F(CompositionToolbarButtonsTest, MenuHasTheSevenCategoriesWithTheirGroupsAsSubmenus) {
    AddWidgetButton button(*scene, *document, document->compositions().at(1).get());
    EXPECT_EQ(button.text(), localized("ADD_WIDGET_BUTTON_TITLE"));
    QStringList sections;
    std::map<QString, QStringList> members; // a section's items and submenus, in order
    QString current;
    for (QAction* action : button.kindsMenu()->actions()) {
        if (action->isSeparator()) {
            current = action->text();
            sections << current;
        } else {
            // The prefix marks an entry that opens a submenu, so one list of strings records both
            // the order and the kind of each entry.
            members[current] << (action->menu() ? "menu:" : "") + action->text();
        }
    }
    // Expected titles go through the same button text conversion as the form style, so they can be
    // compared with what the menu shows.
    const auto plain = [](const char* key) { return FormStyle::buttonText(localized(key)); };
    EXPECT_EQ(sections, (QStringList{plain("WIDGET_COMMON_CATEGORY_LIGHTING_TITLE"),
                                     plain("WIDGET_COMMON_CATEGORY_SOUND_TITLE"),
                                     plain("WIDGET_COMMON_CATEGORY_AUTOMATION_TITLE"),
                                     plain("WIDGET_COMMON_CATEGORY_VIDEO_TITLE"),
                                     plain("WIDGET_COMMON_CATEGORY_POSITION_TITLE"),
                                     plain("WIDGET_COMMON_CATEGORY_SHOW_CONTROL_TITLE"),
                                     plain("WIDGET_COMMON_CATEGORY_GENERAL_TITLE")}));
    // value(0) gives an empty string when there are no sections, so a wrong menu fails at the size
    // check below instead of reading out of range.
    const QStringList lighting = members[sections.value(0)];
    ASSERT_EQ(lighting.size(), 4);
    EXPECT_EQ(lighting.at(0), "menu:" + plain("WIDGET_EOS_SUBCATEGORY_TITLE"));
    EXPECT_EQ(lighting.at(1), "menu:" + plain("WIDGET_MA2_SUBCATEGORY_TITLE"));
    EXPECT_EQ(lighting.at(2), "menu:" + plain("WIDGET_MA3_SUBCATEGORY_TITLE"));
    EXPECT_FALSE(lighting.at(3).startsWith("menu:")) << "sACN is an item of its own";
    // Index 4 is the position section, whose kinds are all listed directly.
    for (const QString& member : members[sections.value(4)]) EXPECT_FALSE(member.startsWith("menu:")) << member.toStdString();
    // The Eos group's kinds sit in its submenu, in order.
    QAction* cue = button.entry(WidgetKind::eosCue);
    ASSERT_NE(cue, nullptr);
    // An action added through a menu has that menu as its parent, which leads from the entry to
    // its group.
    const auto* group = qobject_cast<QMenu*>(cue->parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->actions().at(0), cue);
    EXPECT_EQ(group->actions().at(1), button.entry(WidgetKind::eosElapsed));
}

TEST_F(CompositionToolbarButtonsTest, ChoosingAKindAddsItToTheButtonsCompositionAndSelectsOnlyIt) {
    const auto starter = document->compositions().at(1);
    const auto other = document->composition(document->addComposition(Resolution(1280, 720)));
    ASSERT_TRUE(starter && other);
    // Another composition is active: the button's own receives the widget.
    document->activateComposition(other->id(), std::nullopt);
    // Two widgets are selected beforehand, so the check after adding shows that the new widget
    // replaces the selection instead of joining it.
    scene->setSettingsWidgetsItems({SettingsWidgetsItem::widget(starter->widgets().at(0)->id()),
                                    SettingsWidgetsItem::widget(starter->widgets().at(1)->id())});
    const auto before = starter->widgets().size();
    const auto otherBefore = other->widgets().size();
    AddWidgetButton button(*scene, *document, starter.get());
    QAction* dateTime = button.entry(WidgetKind::dateTime);
    ASSERT_NE(dateTime, nullptr);
    // A disabled action ignores trigger(), so this is checked before the counts are.
    ASSERT_TRUE(dateTime->isEnabled());
    dateTime->trigger();
    ASSERT_EQ(starter->widgets().size(), before + 1);
    EXPECT_EQ(other->widgets().size(), otherBefore);
    const auto added = starter->widgets().back();
    EXPECT_EQ(added->kind(), WidgetKind::dateTime);
    EXPECT_EQ(scene->settingsWidgetsItems(), (std::set<SettingsWidgetsItem>{SettingsWidgetsItem::widget(added->id())}));

    // Bound to the show's Eos connection, as a new widget is.
    button.entry(WidgetKind::eosCue)->trigger();
    const auto cue = starter->widgets().back();
    ASSERT_EQ(cue->kind(), WidgetKind::eosCue);
    // The optional must hold an id before it is dereferenced, and that id must not be the null one
    // either.
    ASSERT_TRUE(cue->connectionId());
    EXPECT_FALSE(cue->connectionId()->isNull());

    // Without a composition nothing is added and the selection stays.
    button.setComposition(nullptr);
    const auto selection = scene->settingsWidgetsItems();
    dateTime->trigger();
    // The two added so far are the date and time widget and the Eos cue; the last trigger adds no
    // third.
    EXPECT_EQ(starter->widgets().size(), before + 2);
    EXPECT_EQ(scene->settingsWidgetsItems(), selection);
}

TEST_F(CompositionToolbarButtonsTest, ActionsRowOpensTheOSCActionsOnce) {
    // Starts on another sidebar item, so the change to the actions is visible after the first
    // press.
    scene->setSettingsSidebarItem(SettingsRootItem::compositions);
    CompositionActionsJumpButton row(*scene);
    ASSERT_EQ(row.buttons().size(), 1u);
    QPushButton* jump = row.buttons().front();
    EXPECT_TRUE(jump->text().contains(localized("ACTIONS_COMMON_OSC"))) << jump->text().toStdString();
    // The second press begins with the OSC actions already open and selected. It must leave them
    // so, not toggle the selection off.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(jump, Qt::LeftButton);
        EXPECT_EQ(scene->settingsSidebarItem(), SettingsRootItem::actions);
        EXPECT_EQ(scene->settingsActionsItems(), (std::set<SettingsActionsItem>{SettingsActionsItem::osc()}));
    }
}

} // namespace
} // namespace kestrin
