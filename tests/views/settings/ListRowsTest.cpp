// The rows of the connections and actions lists as a person sees them: the
// name on one line with no hover text, and the status bar, the kind's
// picture and the name side by side at the toolkit's own spacing.
#include "models/actions/OSCActionsConnection.h"
#include "models/network/ConnectionInfo.h"
#include "views/actions/ActionsListItems.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/settings/connections/ConnectionsListItem.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace kestrin {
namespace list_rows_test {
namespace {

const QString longName = QStringLiteral("A very long connection name that is cut well before it ends in this row");

// What a person sees when the pointer rests on the widget.
QString hoverText(QWidget& widget) {
    QToolTip::hideText();
    test::spinUntil([] { return !QToolTip::isVisible(); }, std::chrono::seconds(2));
    const QPoint at = widget.rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The toolkit's own spacing between the items of a row.
int defaultSpacing() {
    QWidget probe;
    return QHBoxLayout(&probe).spacing();
}

TEST(ListRows, AConnectionsCutNameShowsNoHoverText) {
    ConnectionInfo info(longName);
    ConnectionsListItem row(info);
    row.resize(160, 36);
    row.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto* name = row.nameLabel();
    ASSERT_TRUE(name->isVisible());
    EXPECT_NE(name->text(), longName) << "cut to one line";
    EXPECT_FALSE(name->wordWrap());
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_TRUE(hoverText(*name).isEmpty());
    EXPECT_TRUE(hoverText(row).isEmpty());
}

TEST(ListRows, AnActionsSourceRowIsBarIconAndNameAtTheDefaultSpacingWithNoHoverText) {
    const auto source = makeOSCActionsConnection();
    source->info().setName(longName);
    source->info().setStatus(ConnectionStatus::disconnected());
    ActionsListItem row(source->info());
    row.resize(200, 36);
    row.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto* bar = row.findChild<ConnectionStatusBar*>();
    ASSERT_NE(bar, nullptr) << "the bar is a part of the row";
    EXPECT_EQ(bar->size(), QSize(4, 30));
    EXPECT_EQ(bar->upperColor(), ConnectionStatusStyle::red());
    auto* icon = row.icon();
    auto* name = row.nameLabel();
    const int spacing = defaultSpacing();
    EXPECT_EQ(icon->geometry().left() - bar->geometry().right() - 1, spacing);
    EXPECT_EQ(name->geometry().left() - icon->geometry().right() - 1, spacing);
    EXPECT_EQ(bar->geometry().center().y(), icon->geometry().center().y()) << "centred in the row";
    // The bar is drawn where the row places it.
    const QImage drawn = row.grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(bar->geometry().center())).rgb(), ConnectionStatusStyle::red().rgb());

    EXPECT_NE(name->text(), longName) << "cut to one line";
    EXPECT_FALSE(name->wordWrap());
    EXPECT_TRUE(hoverText(*name).isEmpty());
    EXPECT_TRUE(hoverText(row).isEmpty());
}

} // namespace
} // namespace list_rows_test
} // namespace kestrin
