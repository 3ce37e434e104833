// The rows of the connections list as a person sees them: the name on one
// line with no hover text.
#include "models/network/ConnectionInfo.h"
#include "views/settings/connections/ConnectionsListItem.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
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

} // namespace
} // namespace list_rows_test
} // namespace kestrin
