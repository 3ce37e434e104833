// The inspector's event list: rows newest first, the placeholder, the
// filters and Clear, one expanded row at a time, copy, and plain-text
// messages.
#include "views/common/EventListHeader.h"
#include "views/common/EventListRow.h"
#include "views/common/EventListView.h"
#include "views/common/ViewMotion.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/common/TextStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

// A message whose text is exactly the given string.
LocalizedStringResource text(const QString& value) {
    // The string goes in as the argument of a fixed format, so the format stays the same whatever
    // characters a test's message holds.
    return LocalizedStringResource{"EVENT_LIST_TEST_MESSAGE", QStringLiteral("%@"), {value}};
}

// Severity and category default to info and system, so a test names them only where they matter to
// what it checks.
AppEvent event(const QString& message, AppEventSeverity severity = AppEventSeverity::info,
               AppEventCategory category = AppEventCategory::system) {
    return AppEvent::make(severity, category, text(message));
}

// This reads the label as shown, not the event's own text: for a collapsed long message the result
// holds the line break and the ellipsis. The label is looked up by object name and used without a
// null check, so renaming it breaks every caller.
QString messageOf(const EventRow* row) { return row->findChild<QLabel*>("message")->text(); }

// The page and the header are given the same store and know nothing of each other here. Whatever a
// test does through the header's pickers or Clear can reach the rows only by way of that store.
class EventListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The narrow width makes the long message of the expansion test need far more than two
        // lines. Only the page is shown; the header is used unshown.
        page.resize(320, 480);
        page.show();
    }

    // The store must stay the first member: the page and the header take it in their initialisers,
    // and members are destroyed in reverse order, so it also outlives both.
    EventStore store;
    InspectorEventsView page{store};
    InspectorEventsHeader header{store};
};

TEST_F(EventListTest, EmptyLogShowsThePlaceholderAndNewEventsArriveOnTop) {
    EXPECT_TRUE(page.showsPlaceholder());
    EXPECT_FALSE(header.clearButton()->isEnabled());

    store.insertEvent(event("first"));
    store.insertEvent(event("second", AppEventSeverity::error));
    EXPECT_FALSE(page.showsPlaceholder());
    EXPECT_TRUE(header.clearButton()->isEnabled());
    auto rows = page.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(messageOf(rows[0]), "second");
    EXPECT_EQ(messageOf(rows[1]), "first");
    // The older row is the same widget after the insertion above it.
    store.insertEvent(event("third"));
    // The vector was taken before this insertion, so its index 1 is "first", which the new top row
    // has pushed to index 2.
    EXPECT_EQ(page.rows()[2], rows[1]);
}

TEST_F(EventListTest, FiltersThatMatchNothingStillLeaveClearEnabled) {
    // The two events differ in both severity and category, and neither is of the capture category,
    // so the filters below first leave one row and then none.
    store.insertEvent(event("boot", AppEventSeverity::info, AppEventCategory::system));
    store.insertEvent(event("lost", AppEventSeverity::error, AppEventCategory::connection));

    auto* severity = header.severityPicker();
    severity->setCurrentIndex(severity->findText(label(AppEventSeverity::error).resolved()));
    // Setting the index from code does not emit activated, which QComboBox keeps for a user's
    // choice, so the test emits it itself.
    Q_EMIT severity->activated(severity->currentIndex());
    EXPECT_EQ(store.selectedSeverity(), AppEventSeverity::error);
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(messageOf(page.rows()[0]), "lost");

    auto* category = header.categoryPicker();
    category->setCurrentIndex(category->findText(label(AppEventCategory::capture).resolved()));
    Q_EMIT category->activated(category->currentIndex());
    EXPECT_EQ(store.selectedCategory(), AppEventCategory::capture);
    EXPECT_TRUE(page.showsPlaceholder());
    // Clear follows what the store holds, not what the filters let through: both events are still
    // there although no row is. The click below needs an enabled button, hence the assertion.
    ASSERT_TRUE(header.clearButton()->isEnabled());

    QTest::mouseClick(header.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(store.events().empty());
    EXPECT_FALSE(header.clearButton()->isEnabled());

    // "All" lifts a filter; a filter set elsewhere shows in the pop-up.
    Q_EMIT category->activated(0);
    // The pop-up was not moved to index 0 first; only the signal carries it.
    EXPECT_EQ(store.selectedCategory(), std::nullopt);
    // This goes the other way, from the store back to the header, with no signal from the picker.
    store.setSelectedSeverity(AppEventSeverity::warning);
    EXPECT_EQ(severity->currentText(), label(AppEventSeverity::warning).resolved());
}

TEST_F(EventListTest, OneRowIsExpandedAtATime) {
    // Twenty copies of 32 characters make 640, enough to pass the three lines that the opened row
    // is measured against.
    const QString longText = QString("a long message that keeps going ").repeated(20);
    store.insertEvent(event(longText));
    store.insertEvent(event("short"));
    auto rows = page.rows();
    ASSERT_EQ(rows.size(), 2u);
    auto* longRow = rows[1];
    auto* message = longRow->findChild<QLabel*>("message");
    const int lineHeight = QFontMetrics(message->font()).lineSpacing();
    // The layout has to run before the label's height and width mean anything.
    QApplication::processEvents();
    EXPECT_LE(message->height(), 2 * lineHeight);
    // Collapsed, the second line ends in an ellipsis; each line fits the label.
    const QStringList lines = message->text().split(u'\n');
    // The collapsed label holds its own line break between the two lines, so splitting at it gives
    // exactly two parts. The second is read next, so a wrong count must stop the test.
    ASSERT_EQ(lines.size(), 2) << message->text().toStdString();
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    for (const auto& line : lines) EXPECT_LE(message->fontMetrics().horizontalAdvance(line), message->width());
    EXPECT_EQ(messageOf(rows[0]), QStringLiteral("short"));

    QTest::mouseClick(longRow, Qt::LeftButton);
    EXPECT_TRUE(longRow->isExpanded());
    // The row opens with the default motion: from two lines to the whole text.
    auto* motion = longRow->expansionMotion();
    ASSERT_TRUE(motion->isMoving());
    // From here the test drives the motion by hand: paused, it no longer follows the clock, and
    // each setCurrentTime puts it at an exact point whatever the machine's speed.
    motion->pause();
    motion->setCurrentTime(0);
    EXPECT_EQ(message->maximumHeight(), 2 * lineHeight);
    EXPECT_EQ(message->text(), longText) << "the whole text, uncovered as the row opens";
    motion->setCurrentTime(motion->duration() / 2);
    EXPECT_GT(message->maximumHeight(), 2 * lineHeight);
    const int halfWay = message->maximumHeight();
    motion->setCurrentTime(motion->duration());
    EXPECT_GT(message->maximumHeight(), halfWay);
    // The motion sets the maximum height; the actual height follows once the layout has run.
    QApplication::processEvents();
    EXPECT_GT(message->height(), 3 * lineHeight);
    EXPECT_EQ(message->text(), longText);
    // One click has two effects: it opens the short row and closes the long one.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_TRUE(rows[0]->isExpanded());
    EXPECT_FALSE(longRow->isExpanded());
    // It closes the same way, and ends on its two lines.
    ASSERT_TRUE(motion->isMoving());
    // The pointer fetched for the opening is used again, so a row must keep one motion object for
    // both directions.
    motion->pause();
    motion->setCurrentTime(motion->duration() / 2);
    // The whole text stays while the row closes, and the shortened two lines come back only at the
    // end. Swapping them earlier would make the text jump while the row is still tall.
    EXPECT_EQ(message->text(), longText);
    EXPECT_GT(message->maximumHeight(), 2 * lineHeight);
    motion->setCurrentTime(motion->duration());
    EXPECT_EQ(message->maximumHeight(), 2 * lineHeight);
    EXPECT_EQ(message->text().split(u'\n').size(), 2);
    // The short row's own opening was never driven by hand, so it is ended here before the next
    // steps.
    Motion::finishAll();

    // A new event on top leaves the expanded row expanded.
    store.insertEvent(event("newest"));
    rows = page.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0]->isExpanded());
    // Expansion belongs to the event, not to the position: "short" was row 0 and is now row 1.
    EXPECT_TRUE(rows[1]->isExpanded());
    QTest::mouseClick(rows[1], Qt::LeftButton);
    Motion::finishAll();
    EXPECT_FALSE(rows[1]->isExpanded());
    // A second click on the open row closes it without opening another, so no event is left
    // expanded.
    EXPECT_EQ(page.expandedEvent(), std::nullopt);

    // Hidden by a filter and shown again, the expanded row is still expanded.
    QTest::mouseClick(rows[2], Qt::LeftButton);
    // All three events are of severity info, so this filter hides every row.
    store.setSelectedSeverity(AppEventSeverity::error);
    store.setSelectedSeverity(std::nullopt);
    // The rows are fetched afresh, because the filter may have replaced the widgets that the older
    // vector points to.
    EXPECT_TRUE(page.rows()[2]->isExpanded());
}

// The expected size is 11/13 of the application's font, so a 13-point font gives 11 and a 10-point
// one about 8.46. The casts give the braced list a single element type.
TEST_F(EventListTest, ThePickersAndClearAreOfTheSmallControlSize) {
    const double regular = QApplication::font().pointSizeF();
    for (QWidget* control : {static_cast<QWidget*>(header.severityPicker()),
                             static_cast<QWidget*>(header.categoryPicker()),
                             static_cast<QWidget*>(header.clearButton())})
        EXPECT_NEAR(control->font().pointSizeF(), regular * 11 / 13, 0.01) << control->metaObject()->className();
}

// A row: the message in the subheadline font; the date, the dot and the
// category in the caption's size, monospaced.
TEST_F(EventListTest, ARowsMessageIsASubheadlineAndItsDetailsAMonospacedCaption) {
    store.insertEvent(event("Show loaded.", AppEventSeverity::info, AppEventCategory::system));
    const EventRow* row = page.rows()[0];
    const QFont body = QApplication::font();
    // QFontInfo tells which font was really found, while QFont only tells what was asked for. Both
    // sides of the comparison go through it, so a substituted font affects them alike.
    const QFontInfo message(row->findChild<QLabel*>("message")->font());
    EXPECT_DOUBLE_EQ(message.pointSizeF(), QFontInfo(TextStyle::font(TextStyle::Style::subheadline, body)).pointSizeF());
    EXPECT_FALSE(message.fixedPitch());
    const double caption = QFontInfo(TextStyle::font(TextStyle::Style::caption, body)).pointSizeF();
    for (const char* name : {"date", "separator", "category"}) {
        auto* piece = row->findChild<QLabel*>(name);
        ASSERT_NE(piece, nullptr) << name;
        const QFontInfo shown(piece->font());
        EXPECT_DOUBLE_EQ(shown.pointSizeF(), caption) << name;
        EXPECT_TRUE(shown.fixedPitch()) << name << ": " << shown.family().toStdString();
        // Every character as wide as the next.
        const QFontMetricsF metrics(piece->font());
        // A narrow and a wide letter are compared, since a proportional face would tell them apart
        // at once.
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W'))) << name;
    }
    EXPECT_EQ(row->findChild<QLabel*>("separator")->text(), QStringLiteral("\u00B7"));
}

// The row's date is the locale's numeric month and day and its clock's time
// with seconds, as the locale data writes them (the C locale is POSIX's).
TEST_F(EventListTest, ARowsDateIsTheLocalesMonthDayAndTimeWithSeconds) {
    // A default-constructed QLocale is a copy of the current default. The default is shared by the
    // whole process, so it is put back at the end; the check in the loop is an EXPECT, which lets
    // a failure still reach that line.
    const QLocale previous;
    // The one-digit month, day, minute and second show where zeros are padded, and an hour past
    // noon tells the clocks apart: 13 becomes 1 with PM in one locale and stays 13 in the other.
    const QDateTime date(QDate(2031, 3, 4), QTime(13, 5, 9));
    for (const auto& [locale, expected] :
         {std::pair{QLocale::c(), QStringLiteral("3/4, 1:05:09\u202fPM")},
          std::pair{QLocale(QLocale::German, QLocale::Germany), QStringLiteral("4.3., 13:05:09")}}) {
        QLocale::setDefault(locale);
        AppEvent shown = event("Show loaded.");
        shown.date = date;
        // The event goes in after the locale is set, so the top row is built under that locale.
        store.insertEvent(shown);
        EXPECT_EQ(page.rows()[0]->findChild<QLabel*>("date")->text(), expected) << locale.name().toStdString();
    }
    QLocale::setDefault(previous);
}

// The row shows its severity's symbol filled; the severity picker shows the
// plain one, uncoloured.
TEST_F(EventListTest, ARowsSeveritySymbolIsTheFilledOneAndThePickersThePlainOne) {
    auto* picker = header.severityPicker();
    // A point between the shape's edge and its sign: ink when filled, none in lines.
    const struct {
        AppEventSeverity severity;
        QPointF between;
    } cases[] = {
        {AppEventSeverity::info, {0.22, 0.5}},
        {AppEventSeverity::warning, {0.33, 0.65}},
        {AppEventSeverity::error, {0.22, 0.5}},
    };
    for (const auto& c : cases) {
        // With the store emptied first, row 0 is the event of this case.
        store.clear();
        store.insertEvent(event("x", c.severity));
        const QImage row = page.rows()[0]
                               ->findChild<QLabel*>("severity")
                               ->pixmap(Qt::ReturnByValue)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(row.isNull());
        const std::string plainName = systemName(eventSymbol(c.severity));
        const int index = picker->findData(static_cast<int>(c.severity));
        ASSERT_GE(index, 0);
        const QImage plain = picker->itemIcon(index).pixmap(row.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        // The fractions become a pixel of this image: at 16 by 16, 0.22 and 0.5 give column 3 and
        // row 8. The picker's icon is requested at the same size, so one point serves both.
        const QPoint at(int(c.between.x() * row.width()), int(c.between.y() * row.height()));
        EXPECT_GT(qAlpha(row.pixel(at)), 100) << plainName << ": the row's symbol is filled";
        EXPECT_LT(qAlpha(plain.pixel(at)), 40) << plainName << ": the picker's is in lines";
        EXPECT_EQ(plain, ConnectionStatusStyle::symbol(eventSymbol(c.severity),
                                                       picker->palette().color(QPalette::WindowText), row.size())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32))
            << plainName;
    }
}

TEST_F(EventListTest, CopyPutsTheEventsOneLineOnTheClipboard) {
    store.insertEvent(event("one"));
    store.insertEvent(event("two", AppEventSeverity::warning));
    auto* clipboard = QApplication::clipboard();
    // A known text goes in first, so that whatever the clipboard held earlier cannot satisfy the
    // check.
    clipboard->setText("before");
    page.rows()[1]->copyToClipboard();
    EXPECT_EQ(clipboard->text(), store.events()[1].copyText());
    page.rows()[0]->copyToClipboard();
    EXPECT_EQ(clipboard->text(), store.events()[0].copyText());
    EXPECT_TRUE(clipboard->text().contains("two"));
}

TEST_F(EventListTest, CueTextFromAPeerIsShownAsPlainText) {
    // QLabel's default format guesses from the text, and these tags would make it rich text: a
    // bold x and a picture read from a local path.
    const QString hostile = "<b>x</b><img src=\"/etc/hostname\">";
    store.insertEvent(event(hostile, AppEventSeverity::warning, AppEventCategory::connection));
    auto* message = page.rows()[0]->findChild<QLabel*>("message");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), hostile);
    // Labels with no text, such as one that holds only a pixmap, have nothing to interpret and are
    // passed over.
    for (auto* label : page.rows()[0]->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
}

} // namespace
} // namespace kestrin
