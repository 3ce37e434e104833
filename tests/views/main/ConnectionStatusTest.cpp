// The sidebar's status rows: pill colours, badge, icon, plain-text names,
// hidden disabled rows and the double click that asks for the settings.
#include "views/main/ConnectionStatusItem.h"
#include "views/main/ConnectionStatusPill.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/main/ConnectionsStatus.h"
#include "views/main/MainSidebarStatusIcon.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/settings/PortableSettings.h"

#include "support/FakeConnection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace kestrin {
namespace {

using Family = ConnectionStatusItem::Family;
namespace Style = ConnectionStatusStyle;

std::vector<QRgb> pillColours(const ConnectionStatusItem& item) {
    std::vector<QRgb> result;
    for (const auto& colour : item.findChild<ConnectionStatusPill*>()->colors()) result.push_back(colour.rgba());
    return result;
}

TEST(ConnectionStatusTest, PillColoursFollowTheStatusAndTheControlLink) {
    struct Case {
        const char* name;
        ConnectionStatus status;
        std::optional<ConnectionStatus> control;
        Family family;
        std::vector<QRgb> colours;
    };
    const QRgb red = Style::red().rgba(), yellow = Style::yellow().rgba(), green = Style::green().rgba(),
               grey = Style::secondary().rgba();
    const Case cases[] = {
        {"disconnected", ConnectionStatus::disconnected(), std::nullopt, Family::connection, {red}},
        {"disconnected with text", ConnectionStatus::disconnected("refused"), std::nullopt, Family::connection, {red}},
        {"errors", ConnectionStatus::connectedErrors(), std::nullopt, Family::connection, {yellow}},
        {"errors with text", ConnectionStatus::connectedErrors("bad"), std::nullopt, Family::connection, {yellow}},
        {"initialized", ConnectionStatus::initialized(), std::nullopt, Family::connection, {grey}},
        {"listening", ConnectionStatus::listening(), std::nullopt, Family::connection, {green}},
        {"connected", ConnectionStatus::connected(), std::nullopt, Family::connection, {green}},
        {"same control status", ConnectionStatus::connected(), ConnectionStatus::connected(), Family::connection,
         {green}},
        {"control link lost", ConnectionStatus::connected(), ConnectionStatus::disconnected(), Family::connection,
         {green, red}},
        // Equal only with the same text.
        {"control text differs", ConnectionStatus::disconnected("a"), ConnectionStatus::disconnected("b"),
         Family::connection, {red, red}},
        {"actions source ignores a control status", ConnectionStatus::listening(), ConnectionStatus::disconnected(),
         Family::actions, {green}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionInfo info("row");
        info.setStatus(c.status);
        info.setControlStatus(c.control);
        ConnectionStatusItem item(info, QUuid::createUuid(), c.family);
        EXPECT_EQ(pillColours(item), c.colours);
        EXPECT_TRUE(item.shown());
    }
}

TEST(ConnectionStatusTest, RowFollowsItsRecord) {
    auto connection = makeConnection<test::FakeConnection>(ConnectionKind::eos, true, "Desk");
    auto& info = connection->info();
    info.setStatus(ConnectionStatus::initialized());
    ConnectionStatusItem item(info, connection->id(), Family::connection);
    auto* name = item.findChild<QLabel*>("name");
    auto* cuePhoto = item.findChild<QLabel*>("cuePhoto");
    auto* icon = item.findChild<QLabel*>("icon");
    EXPECT_EQ(name->text(), "Desk");
    EXPECT_FALSE(icon->property("generic").toBool());
    EXPECT_FALSE(cuePhoto->isVisibleTo(&item));

    info.setStatus(ConnectionStatus::connected());
    info.setControlStatus(ConnectionStatus::disconnected());
    EXPECT_EQ(pillColours(item), (std::vector<QRgb>{Style::green().rgba(), Style::red().rgba()}));
    info.setCuePhotoEnabled(true);
    EXPECT_TRUE(cuePhoto->isVisibleTo(&item));
    info.setCuePhotoEnabled(false);
    EXPECT_FALSE(cuePhoto->isVisibleTo(&item));
    info.setName("Desk 2");
    EXPECT_EQ(name->text(), "Desk 2");
    // A name longer than the sidebar is wide wraps onto more lines, none of it cut.
    info.setName("Linear Timecode Reader");
    QWidget column;
    auto* rows = new QVBoxLayout(&column);
    rows->addWidget(&item);
    column.resize(150, 200);
    column.show();
    QApplication::processEvents();
    EXPECT_EQ(name->text(), "Linear Timecode Reader");
    EXPECT_LE(name->geometry().right(), item.width());
    EXPECT_GE(name->height(), 2 * name->fontMetrics().height()) << "wrapped, not cut";
    rows->removeWidget(&item);
    item.setParent(nullptr);

    info.setStatus(ConnectionStatus::disabled());
    EXPECT_FALSE(item.shown());
    EXPECT_TRUE(item.isHidden());
    info.setStatus(ConnectionStatus::listening());
    EXPECT_FALSE(item.isHidden());
}

TEST(ConnectionStatusTest, ActionsSourceNeverShowsTheCuePhotoBadge) {
    ConnectionInfo info("remote");
    info.setStatus(ConnectionStatus::listening());
    info.setCuePhotoEnabled(true);
    ConnectionStatusItem item(info, QUuid::createUuid(), Family::actions);
    EXPECT_FALSE(item.findChild<QLabel*>("cuePhoto")->isVisibleTo(&item));
    // No owner linked: the generic symbol.
    EXPECT_TRUE(item.findChild<QLabel*>("icon")->property("generic").toBool());
}

TEST(ConnectionStatusTest, PeerNamesAreShownAsPlainText) {
    const QString hostile = "<b>x</b><img src=\"/etc/hostname\">";
    ConnectionInfo info(hostile);
    info.setStatus(ConnectionStatus::connected());
    ConnectionStatusItem item(info, QUuid::createUuid(), Family::connection);
    auto* name = item.findChild<QLabel*>("name");
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(name->text(), hostile);
    // Drawn as its characters: in half the plain string's width it needs a
    // second line, as a bold "x" would not.
    const int plain = QFontMetrics(name->font()).horizontalAdvance(hostile);
    EXPECT_GT(name->heightForWidth(plain / 2), name->heightForWidth(plain + 8));
}

class ConnectionsStatusTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeConnection> add(const QString& name, ConnectionStatus status) {
        auto connection = makeConnection<test::FakeConnection>(ConnectionKind::qLab, true, name);
        connection->info().setStatus(status);
        auto list = settings.connections();
        list.push_back({connection});
        settings.setConnections(list);
        return connection;
    }

    PortableSettings settings;
};

TEST_F(ConnectionsStatusTest, DoubleClickAsksForTheSettingsOfThatRow) {
    // Two rows of the same name stay apart.
    auto first = add("Same", ConnectionStatus::connected());
    auto second = add("Same", ConnectionStatus::listening());
    ConnectionsStatus list(settings, Family::connection);
    list.resize(300, 80);
    list.show();
    QSignalSpy requests(&list, &ConnectionsStatus::settingsRequested);
    const auto items = list.items();
    ASSERT_EQ(items.size(), 2u);

    // The empty space after the name counts; a single click does nothing.
    const QPoint blank(items[1]->width() - 5, items[1]->height() / 2);
    QTest::mouseClick(items[1], Qt::LeftButton, {}, blank);
    EXPECT_EQ(requests.count(), 0);
    QTest::mouseDClick(items[1], Qt::LeftButton, {}, blank);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toUuid(), second->id());
    QTest::mouseDClick(items[0]->findChild<QLabel*>("name"), Qt::LeftButton);
    ASSERT_EQ(requests.count(), 2);
    EXPECT_EQ(requests.at(1).at(0).toUuid(), first->id());
}

TEST_F(ConnectionsStatusTest, ActionsSourceRowsAskForTheirOwnIds) {
    auto source = makeConnection<OSCActionsConnection>();
    source->info().setStatus(ConnectionStatus::listening());
    settings.setActionsConnections({source});
    ConnectionsStatus list(settings, Family::actions);
    list.show();
    QSignalSpy requests(&list, &ConnectionsStatus::settingsRequested);
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_FALSE(list.items()[0]->findChild<QLabel*>("icon")->property("generic").toBool());
    QTest::mouseDClick(list.items()[0], Qt::LeftButton);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toUuid(), source->id());
}

TEST_F(ConnectionsStatusTest, RowsKeepTheirIdentityAndPlace) {
    auto a = add("A", ConnectionStatus::connected());
    auto b = add("B", ConnectionStatus::disabled());
    auto c = add("C", ConnectionStatus::connected());
    ConnectionsStatus list(settings, Family::connection);
    list.show();
    auto rows = list.items();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[1]->isHidden());
    QPointer<ConnectionStatusItem> rowOfB = rows[1];

    // Leaving disabled brings the row back at its list position.
    b->info().setStatus(ConnectionStatus::listening());
    EXPECT_FALSE(rows[1]->isHidden());

    settings.setConnections({{c}, {a}, {b}});
    rows = list.items();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], rowOfB.data());
    EXPECT_EQ(rows[0]->elementId(), c->id());

    settings.setConnections({{c}, {a}});
    EXPECT_EQ(list.items().size(), 2u);
    EXPECT_TRUE(rowOfB.isNull());
}

TEST_F(ConnectionsStatusTest, SectionIconTakesTheSummaryColour) {
    ConnectionsStatusIcon icon(settings, Family::connection);
    EXPECT_EQ(icon.color(), Style::secondary());

    auto first = add("A", ConnectionStatus::listening());
    EXPECT_EQ(icon.color(), QColor(Qt::green));
    // A disabled connection in error counts for nothing.
    auto off = add("Off", ConnectionStatus::disconnected("gone"));
    off->setEnabled(false);
    first->info().setStatus(ConnectionStatus::connected());
    EXPECT_EQ(icon.color(), QColor(Qt::green));

    auto second = add("B", ConnectionStatus::initialized());
    EXPECT_EQ(icon.color(), QColor(Qt::red));
    second->info().setStatus(ConnectionStatus::listening());
    EXPECT_EQ(icon.color(), QColor(Qt::green));

    // The actions sources have their own icon.
    ConnectionsStatusIcon actionsIcon(settings, Family::actions);
    EXPECT_EQ(actionsIcon.color(), Style::secondary());
    auto source = makeConnection<OSCActionsConnection>();
    source->info().setStatus(ConnectionStatus::disconnected());
    settings.setActionsConnections({source});
    EXPECT_EQ(actionsIcon.color(), QColor(Qt::red));
}

} // namespace
} // namespace kestrin
