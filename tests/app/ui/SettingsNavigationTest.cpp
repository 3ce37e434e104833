// The settings window's navigation values: their one-member JSON form, the
// refusals of anything else, equality and hashes that agree, and the alert
// texts with their counts.
#include "app/ui/Route.h"
#include "app/ui/SettingsItemsCoding.h"
#include "app/ui/SettingsViewAlert.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kestrin {
namespace {

using Json = stored::Json;

const QUuid first = QUuid::fromString(QStringLiteral("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9"));
const QUuid second = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));

template <class T>
T decoded(const char* text) {
    return Json::parse(text).get<T>();
}

template <class T>
std::string refusal(const char* text) {
    try {
        (void)decoded<T>(text);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "decoded";
}

const std::string oneKey = "Invalid number of keys found, expected one.";

TEST(SettingsNavigation, ItemsAndRoutesEncodeAsOneCaseMemberAndDecodeBack) {
    const std::vector<std::pair<Route, const char*>> cases{
        {Route::settingsRoot(SettingsRootItem::general), R"({"settingsRoot":{"_0":{"general":{}}}})"},
        {Route::settingsRoot(SettingsRootItem::recording), R"({"settingsRoot":{"_0":{"recording":{}}}})"},
        {Route::generalDetail(SettingsGeneralItem::sACNStatus), R"({"generalDetail":{"_0":{"sACNStatus":{}}}})"},
        {Route::connectionDetail({first}),
         R"({"connectionDetail":{"_0":{"connection":{"id":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"}}}})"},
        {Route::widgetDetail({second}),
         R"({"widgetDetail":{"_0":{"widget":{"id":"11111111-2222-4333-8444-555555555555"}}}})"},
        {Route::actionsDetail(SettingsActionsItem::timecode()), R"({"actionsDetail":{"_0":{"timecode":{}}}})"},
        {Route::actionsDetail(SettingsActionsItem::connection(first)),
         R"({"actionsDetail":{"_0":{"connection":{"id":"0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"}}}})"},
        {Route::connectionDestination(SettingsConnectionDestination::automationInputs(second)),
         R"({"connectionDestination":{"_0":{"automationInputs":{"connectionId":"11111111-2222-4333-8444-555555555555"}}}})"},
        {Route::recordingOutputDestination(SettingsRecordingOutputDestination::temporaryFiles()),
         R"({"recordingOutputDestination":{"_0":{"temporaryFiles":{}}}})"},
        {Route::recordingCaptureDestination(SettingsRecordingCaptureDestination::audioChannels()),
         R"({"recordingCaptureDestination":{"_0":{"audioChannels":{}}}})"},
    };
    for (const auto& [route, text] : cases) {
        EXPECT_EQ(route.encode(), Json::parse(text)) << text;
        EXPECT_EQ(Route::decode(Json::parse(text)), route) << text;
        EXPECT_EQ(qHash(Route::decode(Json::parse(text))), qHash(route)) << text;
    }
    // The dropbox listing round-trips its folder and location.
    const auto listing = Route::recordingOutputDestination(SettingsRecordingOutputDestination::dropboxFileList(
        DropboxFile{"Shows", "/Shows"}, FileArchive::Location::cueSnapshot));
    EXPECT_EQ(Route::decode(listing.encode()), listing);
}

TEST(SettingsNavigation, DecodingRefusesAnythingButOneCaseMember) {
    EXPECT_EQ(refusal<SettingsRootItem>("{}"), oneKey);
    EXPECT_EQ(refusal<SettingsActionsItem>(R"({"osc":{},"midi":{}})"), oneKey);
    EXPECT_EQ(refusal<SettingsActionsItem>(R"({"nothing":{}})"), oneKey);
    EXPECT_EQ(decoded<SettingsActionsItem>(R"({"osc":{},"other":1})"), SettingsActionsItem::osc());
    // A missing payload member is refused as missing.
    EXPECT_NE(refusal<SettingsActionsItem>(R"({"connection":{}})").find("id"), std::string::npos);
    EXPECT_NE(refusal<SettingsActionsItem>(R"({"connection":{"id":"not an id"}})"), "decoded");
    EXPECT_NE(refusal<SettingsGeneralItem>(R"({"show":[]})"), "decoded");
    EXPECT_THROW((void)Route::decode(Json::parse("{}")), StoredValueError);
    try {
        (void)Route::decode(Json::parse(R"({"settingsRoot":{"_0":{"general":{}}},"generalDetail":{"_0":{"show":{}}}})"));
        ADD_FAILURE() << "two cases decoded";
    } catch (const StoredValueError& error) {
        EXPECT_EQ(error.what(), oneKey);
    }
    try {
        (void)Route::decode(Json::parse(R"({"settingsRoot":{}})"));
        ADD_FAILURE() << "a route without _0 decoded";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("_0"), std::string::npos) << error.what();
    }
    const auto widget = Route::decode(
        Json::parse(R"({"widgetDetail":{"_0":{"widget":{"id":"11111111-2222-4333-8444-555555555555"}}},"x":{}})"));
    EXPECT_EQ(widget, Route::widgetDetail({second}));
}

TEST(SettingsNavigation, EqualityAndHashesAgree) {
    const auto inputs = Route::connectionDestination(SettingsConnectionDestination::automationInputs(first));
    EXPECT_EQ(inputs, Route::connectionDestination(SettingsConnectionDestination::automationInputs(first)));
    EXPECT_EQ(qHash(inputs), qHash(Route::connectionDestination(SettingsConnectionDestination::automationInputs(first))));
    EXPECT_NE(inputs, Route::connectionDestination(SettingsConnectionDestination::automationInputs(second)));
    // The same connection, another case.
    EXPECT_NE(inputs, Route::connectionDetail({first}));

    // Dropbox folders are the same folder by path alone.
    const auto shows = SettingsRecordingOutputDestination::dropboxFileList({"Shows", "/a"}, FileArchive::Location::recording);
    const auto renamed =
        SettingsRecordingOutputDestination::dropboxFileList({"Renamed", "/a"}, FileArchive::Location::recording);
    const auto stills =
        SettingsRecordingOutputDestination::dropboxFileList({"Shows", "/a"}, FileArchive::Location::snapshot);
    EXPECT_EQ(shows, renamed);
    EXPECT_EQ(qHash(shows), qHash(renamed));
    EXPECT_EQ(Route::recordingOutputDestination(shows), Route::recordingOutputDestination(renamed));
    EXPECT_NE(shows, stills);
    QSet<Route> routes{Route::recordingOutputDestination(shows), Route::recordingOutputDestination(renamed),
                       Route::recordingOutputDestination(stills)};
    EXPECT_EQ(routes.size(), 2);
}

TEST(SettingsNavigation, FixedItemsListTheirCasesInOrderWithTitles) {
    EXPECT_EQ(SettingsItems::allGeneralItems.size(), 4u);
    EXPECT_EQ(SettingsItems::allGeneralItems[1], SettingsGeneralItem::sACNStatus);
    EXPECT_STREQ(SettingsItems::titleKey(SettingsRootItem::actions), "COMMON_SETTINGS_ACTIONS_TITLE");
    EXPECT_STREQ(SettingsItems::titleKey(SettingsRecordingItem::output), "COMMON_SETTINGS_RECORDING_OUTPUT_TITLE");
    // Every fixed title has a text of its own.
    for (const auto item : SettingsItems::allRootItems) EXPECT_NE(SettingsItems::title(item), "") << int(item);
    for (const auto item : SettingsItems::allGeneralItems) {
        EXPECT_NE(SettingsItems::title(item).toStdString(), SettingsItems::titleKey(item));
    }
}

TEST(SettingsViewAlertTexts, ListedDeletionsCountTheirObjects) {
    const auto three = SettingsViewAlert::deleteWidgets(first, {first, second, QUuid::createUuid()});
    EXPECT_EQ(three.title().key, "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_TITLE");
    EXPECT_EQ(three.title().arguments, (std::vector<LocalizedStringResource::Argument>{std::int64_t(3)}));
    EXPECT_EQ(three.message().key, "WIDGET_COMMON_LIST_DELETE_SOME_ALERT_MESSAGE");
    // The message takes the count alone, as its one integer argument.
    EXPECT_EQ(three.message().arguments, (std::vector<LocalizedStringResource::Argument>{std::int64_t(3)}));
    EXPECT_TRUE(three.title().resolved().contains("3"));
    EXPECT_EQ(three.message().resolved(), QStringLiteral("The 3 selected widgets will be deleted. This cannot be undone."));
    const auto none = SettingsViewAlert::make(SettingsViewAlert::Case::deleteConnections, {});
    EXPECT_EQ(none.title().arguments, (std::vector<LocalizedStringResource::Argument>{std::int64_t(0)}));
    // A text missing from the table shows the count alone.
    LocalizedStringResource missing = none.title();
    missing.key = "NO_SUCH_ALERT_TITLE";
    EXPECT_EQ(missing.resolved(), "0");

    // Every case has texts of its own, title and message distinct.
    for (int index = 0; index <= static_cast<int>(SettingsViewAlert::Case::disableAllWidgets); ++index) {
        const auto alert = SettingsViewAlert::make(static_cast<SettingsViewAlert::Case>(index));
        EXPECT_NE(alert.title().resolved().toStdString(), alert.titleKey()) << index;
        EXPECT_NE(alert.message().resolved().toStdString(), alert.messageKey()) << index;
    }
}

} // namespace
} // namespace kestrin
