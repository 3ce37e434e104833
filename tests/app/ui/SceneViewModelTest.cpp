#include "app/ui/InspectorAdjustmentsSection.h"
#include "app/ui/MainInspectorPage.h"
#include "app/ui/SceneViewModel.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <vector>

namespace kestrin {
namespace {

// Counts the notifications of one property.
struct Notifications {
    template <class Signal>
    Notifications(SceneViewModel& model, Signal signal) {
        QObject::connect(&model, signal, [this] { ++count; });
    }
    int count = 0;
};

QUuid uuid(const char* text) {
    return QUuid::fromString(QString::fromLatin1(text));
}

TEST(SceneViewModel, NewModelHoldsTheDefaults) {
    SceneViewModel model("/nonexistent/DeviceNavigation.dat", nullptr);
    EXPECT_FALSE(model.mainViewSheet().has_value());
    EXPECT_FALSE(model.isMainViewInspectorPresented());
    EXPECT_EQ(model.mainViewInspectorPage(), MainInspectorPage::adjustments);
    EXPECT_FALSE(model.isMainViewSidebarAudioSectionExpanded());
    EXPECT_TRUE(model.isMainViewSidebarConnectionsSectionExpanded());
    EXPECT_TRUE(model.isMainViewSidebarActionsConnectionsSectionExpanded());
    EXPECT_FALSE(model.isLayoutVisible());
    EXPECT_TRUE(model.orderedSelectedLayoutWidgetIds().empty());
    EXPECT_TRUE(model.selectedLayoutWidgetIds().empty());
    EXPECT_EQ(model.settingsSidebarItem(), SettingsRootItem::general);
    EXPECT_EQ(model.settingsGeneralItem(), SettingsGeneralItem::show);
    EXPECT_EQ(model.settingsRecordingItem(), SettingsRecordingItem::general);
    EXPECT_TRUE(model.settingsConnectionsItems().empty());
    EXPECT_TRUE(model.settingsCompositionsItems().empty());
    EXPECT_TRUE(model.settingsWidgetsItems().empty());
    EXPECT_TRUE(model.settingsActionsItems().empty());
    EXPECT_FALSE(model.settingsViewAlert().has_value());
    EXPECT_FALSE(model.isSettingsViewAlertPresented());
    EXPECT_EQ(model.audioChannelDisplayMode(), AudioChannelDisplayMode::view);
    EXPECT_EQ(model.audioChannelFilter(), AudioChannelFilter::all);
    ASSERT_NE(model.audioChannelSelection(), nullptr);
    EXPECT_TRUE(model.audioChannelSelection()->ids().empty());
    EXPECT_FALSE(model.audioChannelSelection()->anchor().has_value());
    EXPECT_FALSE(model.audioChannelSelection()->channelToReveal().has_value());
}

TEST(SceneViewModel, EqualValuesAreStoredSilently) {
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    Notifications inspector(model, &SceneViewModel::isMainViewInspectorPresentedChanged);
    Notifications page(model, &SceneViewModel::mainViewInspectorPageChanged);
    Notifications connections(model, &SceneViewModel::settingsConnectionsItemsChanged);
    model.setIsMainViewInspectorPresented(false);
    model.setMainViewInspectorPage(MainInspectorPage::adjustments);
    model.setSettingsConnectionsItems({});
    EXPECT_EQ(inspector.count + page.count + connections.count, 0);
    model.setIsMainViewInspectorPresented(true);
    model.setMainViewInspectorPage(MainInspectorPage::events);
    model.setSettingsConnectionsItems({SettingsConnectionsItem::connection(QUuid::createUuid())});
    EXPECT_EQ(inspector.count, 1);
    EXPECT_EQ(page.count, 1);
    EXPECT_EQ(connections.count, 1);
}

TEST(SceneViewModel, InspectorToggledTwiceIsAsItWasAfterTwoNotifications) {
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    Notifications inspector(model, &SceneViewModel::isMainViewInspectorPresentedChanged);
    model.setIsMainViewInspectorPresented(!model.isMainViewInspectorPresented());
    EXPECT_TRUE(model.isMainViewInspectorPresented());
    model.setIsMainViewInspectorPresented(!model.isMainViewInspectorPresented());
    EXPECT_FALSE(model.isMainViewInspectorPresented());
    EXPECT_EQ(inspector.count, 2);
}

TEST(SceneViewModel, SelectLayoutWidgetsKeepsStayingWidgetsFirstAndSortsNewOnesByText) {
    const QUuid x = uuid("{10000000-0000-0000-0000-000000000000}");
    const QUuid y = uuid("{20000000-0000-0000-0000-000000000000}");
    // W's text sorts before Z's, but QUuid's own order ranks the variant
    // first and puts Z ahead: the text order must be used.
    const QUuid w = uuid("{30000000-0000-0000-C000-000000000000}");
    const QUuid z = uuid("{F0000000-0000-0000-0000-000000000000}");
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    model.selectLayoutWidgets({x, y});
    EXPECT_EQ(model.orderedSelectedLayoutWidgetIds(), (std::vector<QUuid>{x, y}));

    model.selectLayoutWidgets({y, z, w});
    EXPECT_EQ(model.orderedSelectedLayoutWidgetIds(), (std::vector<QUuid>{y, w, z}));
    EXPECT_EQ(model.selectedLayoutWidgetIds(), (std::set<QUuid>{y, z, w}));

    Notifications ordered(model, &SceneViewModel::orderedSelectedLayoutWidgetIdsChanged);
    model.selectLayoutWidgets({y, z, w});
    EXPECT_EQ(ordered.count, 0) << "selecting the same set again changes nothing";

    model.selectLayoutWidgets({});
    EXPECT_TRUE(model.orderedSelectedLayoutWidgetIds().empty());
    EXPECT_TRUE(model.selectedLayoutWidgetIds().empty());
}

TEST(SceneViewModel, AddAndRemoveMoveWithinTheSelectionAndAlwaysNotify) {
    const QUuid p = QUuid::createUuid();
    const QUuid q = QUuid::createUuid();
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    model.setOrderedSelectedLayoutWidgetIds({p, q});
    model.setSelectedLayoutWidgetIds({p, q});

    model.addLayoutWidgetToSelection(p);
    EXPECT_EQ(model.orderedSelectedLayoutWidgetIds(), (std::vector<QUuid>{q, p}));
    EXPECT_EQ(model.selectedLayoutWidgetIds(), (std::set<QUuid>{p, q}));

    Notifications ordered(model, &SceneViewModel::orderedSelectedLayoutWidgetIdsChanged);
    Notifications set(model, &SceneViewModel::selectedLayoutWidgetIdsChanged);
    model.removeLayoutWidgetFromSelection(QUuid::createUuid());
    EXPECT_EQ(model.orderedSelectedLayoutWidgetIds(), (std::vector<QUuid>{q, p}));
    EXPECT_EQ(model.selectedLayoutWidgetIds(), (std::set<QUuid>{p, q}));
    EXPECT_EQ(ordered.count, 1);
    EXPECT_EQ(set.count, 1);

    model.removeLayoutWidgetFromSelection(q);
    EXPECT_EQ(model.orderedSelectedLayoutWidgetIds(), (std::vector<QUuid>{p}));
    EXPECT_EQ(model.selectedLayoutWidgetIds(), (std::set<QUuid>{p}));
}

TEST(SceneViewModel, SelectOnlyLayoutWidgetOpensTheInspectorOnTheWidgetsPage) {
    const QUuid a = QUuid::createUuid();
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    model.setMainViewInspectorPage(MainInspectorPage::events);
    model.selectLayoutWidgets({QUuid::createUuid(), QUuid::createUuid()});
    model.selectOnlyLayoutWidget(a);
    EXPECT_EQ(model.orderedSelectedLayoutWidgetIds(), (std::vector<QUuid>{a}));
    EXPECT_EQ(model.selectedLayoutWidgetIds(), (std::set<QUuid>{a}));
    EXPECT_EQ(model.mainViewInspectorPage(), MainInspectorPage::widgets);
    EXPECT_TRUE(model.isMainViewInspectorPresented());
}

TEST(SceneViewModel, AlertAndItsPresentationAreCoupled) {
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    model.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllWidgets));
    EXPECT_TRUE(model.isSettingsViewAlertPresented());
    model.setIsSettingsViewAlertPresented(false);
    EXPECT_FALSE(model.settingsViewAlert().has_value());

    // Presenting creates no alert; clearing the alert leaves the flag.
    model.setIsSettingsViewAlertPresented(true);
    EXPECT_FALSE(model.settingsViewAlert().has_value());
    model.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::stopWhenBatteryLow));
    model.setSettingsViewAlert(std::nullopt);
    EXPECT_TRUE(model.isSettingsViewAlertPresented());
}

TEST(SceneViewModel, AReplacingAlertNotifiesSoTheDialogShowsWhatItActsOn) {
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    Notifications alert(model, &SceneViewModel::settingsViewAlertChanged);
    const QUuid a = QUuid::createUuid();
    model.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, {a}));
    model.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteAllWidgets));
    model.setSettingsViewAlert(SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, {a}));
    model.setSettingsViewAlert(
        SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, {a, QUuid::createUuid()}));
    model.setSettingsViewAlert(SettingsViewAlert::performance([] {}, [] {}));
    model.setSettingsViewAlert(SettingsViewAlert::performance([] {}, [] {}));
    EXPECT_EQ(alert.count, 6);
    // The same alert again is silent.
    const auto same = *model.settingsViewAlert();
    model.setSettingsViewAlert(same);
    EXPECT_EQ(alert.count, 6);
}

TEST(SceneViewModel, RestrictKeepsOnlyListedEntries) {
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    SceneViewModel model("/nonexistent/nav.dat", nullptr);

    model.setSettingsActionsItems({SettingsActionsItem::osc(), SettingsActionsItem::connection(a)});
    model.restrictSettingsActionsItems({a, b});
    EXPECT_EQ(model.settingsActionsItems(), (std::set<SettingsActionsItem>{SettingsActionsItem::connection(a)}));

    model.setSettingsConnectionsItems({SettingsConnectionsItem::connection(a), SettingsConnectionsItem::connection(b)});
    model.restrictSettingsConnectionsItems({b, QUuid::createUuid()});
    EXPECT_EQ(model.settingsConnectionsItems(),
              (std::set<SettingsConnectionsItem>{SettingsConnectionsItem::connection(b)}));
    model.restrictSettingsConnectionsItems({});
    EXPECT_TRUE(model.settingsConnectionsItems().empty());

    model.setSettingsCompositionsItems({SettingsCompositionsItem::composition(a)});
    model.restrictSettingsCompositionsItems({b});
    EXPECT_TRUE(model.settingsCompositionsItems().empty());

    model.setSettingsWidgetsItems({SettingsWidgetsItem::widget(a), SettingsWidgetsItem::widget(b)});
    model.restrictSettingsWidgetsItems({a});
    EXPECT_EQ(model.settingsWidgetsItems(), (std::set<SettingsWidgetsItem>{SettingsWidgetsItem::widget(a)}));

    Notifications widgets(model, &SceneViewModel::settingsWidgetsItemsChanged);
    model.clearSettingsWidgetsItems();
    model.clearSettingsWidgetsItems();
    EXPECT_TRUE(model.settingsWidgetsItems().empty());
    EXPECT_EQ(widgets.count, 2) << "clearing notifies each time";
}

TEST(SceneViewModel, SelectedIdsComeFromTheGivenItemsOrTheCurrentSelection) {
    const QUuid x = QUuid::createUuid();
    const QUuid y = QUuid::createUuid();
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    EXPECT_EQ(model.selectedSettingsActionsConnectionIds(std::set<SettingsActionsItem>{
                  SettingsActionsItem::osc(), SettingsActionsItem::midi(), SettingsActionsItem::connection(x)}),
              (std::set<QUuid>{x}));
    model.setSettingsActionsItems({SettingsActionsItem::timecode(), SettingsActionsItem::connection(y)});
    EXPECT_EQ(model.selectedSettingsActionsConnectionIds(), (std::set<QUuid>{y}));
    model.setSettingsConnectionsItems({SettingsConnectionsItem::connection(x)});
    EXPECT_EQ(model.selectedSettingsConnectionIds(), (std::set<QUuid>{x}));
    model.setSettingsWidgetsItems({SettingsWidgetsItem::widget(y)});
    EXPECT_EQ(model.selectedSettingsWidgetIds(), (std::set<QUuid>{y}));
    EXPECT_EQ(model.selectedSettingsCompositionIds(std::set<SettingsCompositionsItem>{
                  SettingsCompositionsItem::composition(x)}),
              (std::set<QUuid>{x}));
}

TEST(SceneViewModel, ShowingAnEntrySwitchesThePageAndLeavesOtherPagesSelections) {
    const QUuid c = QUuid::createUuid();
    const std::set<SettingsWidgetsItem> twoWidgets{SettingsWidgetsItem::widget(QUuid::createUuid()),
                                                   SettingsWidgetsItem::widget(QUuid::createUuid())};
    SceneViewModel model("/nonexistent/nav.dat", nullptr);
    model.setSettingsSidebarItem(SettingsRootItem::widgets);
    model.setSettingsWidgetsItems(twoWidgets);
    model.setSettingsConnectionsItems({SettingsConnectionsItem::connection(QUuid::createUuid())});

    model.showSettingsConnectionsItem(SettingsConnectionsItem::connection(c));
    EXPECT_EQ(model.settingsSidebarItem(), SettingsRootItem::connections);
    EXPECT_EQ(model.settingsConnectionsItems(),
              (std::set<SettingsConnectionsItem>{SettingsConnectionsItem::connection(c)}));
    EXPECT_EQ(model.settingsWidgetsItems(), twoWidgets);

    model.showSettingsRecordingItem(SettingsRecordingItem::capture);
    EXPECT_EQ(model.settingsSidebarItem(), SettingsRootItem::recording);
    EXPECT_EQ(model.settingsRecordingItem(), SettingsRecordingItem::capture);
    model.showSettingsGeneralItem(SettingsGeneralItem::device);
    EXPECT_EQ(model.settingsSidebarItem(), SettingsRootItem::general);
    EXPECT_EQ(model.settingsGeneralItem(), SettingsGeneralItem::device);
    model.showSettingsActionsItem(SettingsActionsItem::midi());
    EXPECT_EQ(model.settingsSidebarItem(), SettingsRootItem::actions);
    EXPECT_EQ(model.settingsActionsItems(), (std::set<SettingsActionsItem>{SettingsActionsItem::midi()}));
    model.showSettingsWidgetsItem(SettingsWidgetsItem::widget(c));
    EXPECT_EQ(model.settingsSidebarItem(), SettingsRootItem::widgets);
    EXPECT_EQ(model.settingsWidgetsItems(), (std::set<SettingsWidgetsItem>{SettingsWidgetsItem::widget(c)}));
}

TEST(MainInspectorPage, PagesAndSectionsInDeclarationOrder) {
    EXPECT_EQ(std::vector<MainInspectorPage>(MainInspectorPages::allCases.begin(), MainInspectorPages::allCases.end()),
              (std::vector<MainInspectorPage>{MainInspectorPage::adjustments, MainInspectorPage::widgets,
                                              MainInspectorPage::events}));
    EXPECT_EQ(std::vector<InspectorAdjustmentsSection>(InspectorAdjustmentsSections::allCases.begin(),
                                                       InspectorAdjustmentsSections::allCases.end()),
              (std::vector<InspectorAdjustmentsSection>{
                  InspectorAdjustmentsSection::camera, InspectorAdjustmentsSection::focus,
                  InspectorAdjustmentsSection::exposure, InspectorAdjustmentsSection::whiteBalance,
                  InspectorAdjustmentsSection::light, InspectorAdjustmentsSection::framing}));
}

TEST(MainInspectorPage, WidgetsPageIsWithheldOnlyFromCompactWindows) {
    struct Case {
        MainInspectorPage page;
        std::optional<HorizontalSizeClass> sizeClass;
        bool offered;
    };
    const std::vector<Case> cases{
        {MainInspectorPage::widgets, HorizontalSizeClass::regular, true},
        {MainInspectorPage::widgets, std::nullopt, true},
        {MainInspectorPage::widgets, HorizontalSizeClass::compact, false},
        {MainInspectorPage::adjustments, HorizontalSizeClass::compact, true},
        {MainInspectorPage::adjustments, std::nullopt, true},
        {MainInspectorPage::events, HorizontalSizeClass::compact, true},
        {MainInspectorPage::events, HorizontalSizeClass::regular, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainInspectorPages::isOffered(c.page, c.sizeClass), c.offered)
            << "page " << int(c.page) << " size class " << (c.sizeClass ? int(*c.sizeClass) : -1);
    }
}

TEST(MainInspectorPage, HelpTextsAreLocalised) {
    for (const auto page : MainInspectorPages::allCases) {
        const QString help = MainInspectorPages::help(page);
        EXPECT_FALSE(help.isEmpty());
        EXPECT_NE(help, QString::fromLatin1(MainInspectorPages::helpKey(page)));
    }
}

} // namespace
} // namespace kestrin
