// The ranges of the timecode actions editor in its two layouts, over the
// coordinator's show: regular, the add button closes the header and each
// range is edited inline with its own delete button; compact, the add button
// is the section's first row, each range is a link reading "start - end"
// that opens the range's editor as a page, whose commits show in the link
// at once, and a range goes through its row's menu.
#include "app/AppCoordinator.h"
#include "app/ui/MainInspectorPage.h"
#include "foundation/LocalizedStringResource.h"
#include "models/actions/ActionsSettings.h"
#include "models/device/DeviceSettings.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/TimecodeActionsEditor.h"
#include "views/connections/ConnectionEditorPages.h"

#include "support/Fixtures.h"
#include "support/SymbolImages.h"
#include "views/ApplicationRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class TimecodeRangesLayoutTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        test::emptySupportRoot();
        coordinator_ = std::make_unique<AppCoordinator>();
        editor_ = std::make_unique<TimecodeActionsEditor>(document());
        editor_->resize(640, 720);
        editor_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor_.get()));
    }
    void TearDown() override {
        editor_.reset();
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    PortableSettings& document() const { return *coordinator_->portableSettings(); }
    const std::vector<TimecodeActionsRange>& ranges() const { return document().actions().timecodeRanges; }
    static void commit(QLineEdit& field, const QString& text) {
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Return);
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<TimecodeActionsEditor> editor_;
};

TEST_F(TimecodeRangesLayoutTest, RegularRangesAreInlineEachWithItsDeleteButton) {
    EXPECT_FALSE(editor_->isCompact());
    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(ranges().size(), 2u);
    ASSERT_EQ(editor_->ranges().size(), 2u);
    EXPECT_TRUE(editor_->rangeLinks().empty());
    ASSERT_NE(editor_->ranges()[1]->deleteButton(), nullptr);
    QTest::mouseClick(editor_->ranges()[1]->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(ranges().size(), 1u);
    ASSERT_TRUE(test::spinUntil([&] { return editor_->ranges().size() == 1; }));
    // The button closes the header row, above the ranges; the timer leads the header.
    auto* symbol = editor_->findChild<QLabel*>("timecodeRangesSymbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->isVisible());
    EXPECT_TRUE(test::drawsSymbol(symbol->pixmap(), AppSymbol::actionsTimecodeRanges,
                                  editor_->palette().color(QPalette::WindowText)));
    QApplication::processEvents();
    EXPECT_LT(symbol->mapTo(editor_.get(), QPoint()).x(),
              editor_->addRangeButton()->mapTo(editor_.get(), QPoint()).x());
    EXPECT_LT(editor_->addRangeButton()->mapTo(editor_.get(), QPoint()).y() + editor_->addRangeButton()->height(),
              editor_->ranges()[0]->mapTo(editor_.get(), QPoint()).y() + 1);
}

TEST_F(TimecodeRangesLayoutTest, CompactRangesAreLinksToTheirPageAndGoThroughTheRowMenu) {
    editor_->setHorizontalSizeClass(HorizontalSizeClass::compact);
    ASSERT_TRUE(editor_->isCompact());
    auto* symbol = editor_->findChild<QLabel*>("timecodeRangesSymbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->isVisible());
    // The add button is the section's first row: below the header, above the list.
    QApplication::processEvents();
    const int header = symbol->mapTo(editor_.get(), QPoint(0, symbol->height())).y();
    const int button = editor_->addRangeButton()->mapTo(editor_.get(), QPoint()).y();
    EXPECT_GE(button, header);
    EXPECT_LT(button, editor_->rangesNoneLabel()->mapTo(editor_.get(), QPoint()).y());

    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(ranges().size(), 2u);
    EXPECT_TRUE(editor_->ranges().empty());
    ASSERT_EQ(editor_->rangeLinks().size(), 2u);
    // A new range reads as its stored texts.
    EXPECT_EQ(editor_->rangeLinks()[0]->text(), QStringLiteral("01:00:00 - 02:00:00"));
    QApplication::processEvents();
    EXPECT_GT(editor_->rangeLinks()[0]->mapTo(editor_.get(), QPoint()).y(), button);

    // The link opens the range's editor as a page: three rows, no delete.
    QTest::mouseClick(editor_->rangeLinks()[0], Qt::LeftButton);
    ASSERT_NE(editor_->pages()->topPage(), nullptr);
    EXPECT_EQ(editor_->pages()->topTitle()->text(), localized("ACTIONS_COMMON_TIMECODE_ACTIONS_RANGE_EDITOR_NAVIGATION_TITLE"));
    auto* page = editor_->pages()->topPage()->findChild<TimecodeActionsEditorRange*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->id(), ranges()[0].id);
    EXPECT_EQ(page->deleteButton(), nullptr);
    EXPECT_EQ(page->startField()->text(), QStringLiteral("01:00:00"));

    // A commit on the page shows in the list at once; the end turns red
    // when it no longer follows the start.
    commit(*page->startField(), QStringLiteral("1:2:3"));
    EXPECT_EQ(page->startField()->text(), QStringLiteral("01:02:03"));
    EXPECT_EQ(editor_->rangeLinks()[0]->text(), QStringLiteral("01:02:03 - 02:00:00"));
    commit(*page->endField(), QStringLiteral("0:30"));
    EXPECT_TRUE(page->endMarkedInvalid());
    EXPECT_EQ(editor_->rangeLinks()[0]->text(), QStringLiteral("01:02:03 - 00:30:00"));
    // An edit from elsewhere shows on the page.
    document().editActions([](ActionsSettings& a) { a.timecodeRanges[0].label = QStringLiteral("Act 1"); });
    EXPECT_EQ(page->labelField()->text(), QStringLiteral("Act 1"));
    editor_->pages()->pop();
    ASSERT_TRUE(test::spinUntil([&] { return editor_->pages()->topPage() == nullptr; }));

    // The second row's menu takes that range out, and only it.
    const QUuid kept = ranges()[0].id;
    std::unique_ptr<QMenu> menu(editor_->rangeLinks()[1]->makeMenu());
    QAction* remove = menu->findChild<QAction*>("timecodeRangeDeleteAction");
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    ASSERT_EQ(ranges().size(), 1u);
    EXPECT_EQ(ranges()[0].id, kept);
    ASSERT_TRUE(test::spinUntil([&] { return editor_->rangeLinks().size() == 1; }));

    // Back to the regular layout: the range inline again, the button in the header.
    editor_->setHorizontalSizeClass(std::nullopt);
    symbol = editor_->findChild<QLabel*>("timecodeRangesSymbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->isVisible()) << "the timer stays in both layouts";
    EXPECT_TRUE(editor_->rangeLinks().empty());
    ASSERT_EQ(editor_->ranges().size(), 1u);
    EXPECT_EQ(editor_->ranges()[0]->startField()->text(), QStringLiteral("01:02:03"));
}

// Typing a range's label, or a time not yet committed, only stores the text:
// nothing is saved and the show is not marked unsaved by the keystrokes; a
// committed time is saved.
TEST_F(TimecodeRangesLayoutTest, KeystrokesOnlyStoreTheTextAndACommitSaves) {
    coordinator_->loadDeviceSettings();
    ASSERT_NE(coordinator_->deviceSettings(), nullptr);
    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(editor_->ranges().size(), 1u);
    int saves = 0;
    document().setSaveHandler([&] { ++saves; });
    // The added range has been handed over and saved.
    test::spinFor(PortableSettings::actionsChangeInterval + PortableSettings::persistInterval + 200ms);
    saves = 0;
    DeviceSettings& device = *coordinator_->deviceSettings();
    device.setNeedsSave(false);

    TimecodeActionsEditorRange* row = editor_->ranges()[0];
    row->labelField()->setFocus();
    QTest::keyClicks(row->labelField(), QStringLiteral("Act 1"));
    EXPECT_EQ(ranges()[0].label, QStringLiteral("Act 1"));
    row->startField()->setFocus();
    row->startField()->selectAll();
    QTest::keyClicks(row->startField(), QStringLiteral("1:2"));
    EXPECT_EQ(ranges()[0].start, QStringLiteral("1:2")) << "the typed text is the range's";
    EXPECT_EQ(ranges()[0].startTimecode, (TimecodeObservation{1, 0, 0}));
    test::spinFor(PortableSettings::actionsChangeInterval + PortableSettings::persistInterval + 200ms);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(device.needsSave());

    QTest::keyClick(row->startField(), Qt::Key_Return);
    EXPECT_EQ(ranges()[0].start, QStringLiteral("01:02:00"));
    ASSERT_TRUE(test::spinUntil([&] { return saves > 0; }, 2s));
    EXPECT_TRUE(device.needsSave());
    document().setSaveHandler({});
}

// A commit that changes only a time's text (1:0:0 written back as 01:00:00,
// an invalid end put back) re-applies and saves too: the label typed before
// it reaches the disk, and the show is marked unsaved until then.
TEST_F(TimecodeRangesLayoutTest, ACommitThatChangesOnlyTheTextSavesTheLabelTypedBefore) {
    coordinator_->loadDeviceSettings();
    ASSERT_NE(coordinator_->deviceSettings(), nullptr);
    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(editor_->ranges().size(), 1u);
    std::vector<std::string> saved;
    document().setSaveHandler([&] { saved.push_back(document().actions().encode().dump()); });
    test::spinFor(PortableSettings::actionsChangeInterval + PortableSettings::persistInterval + 200ms);
    DeviceSettings& device = *coordinator_->deviceSettings();
    TimecodeActionsEditorRange* row = editor_->ranges()[0];

    const struct {
        const char* label;
        bool start;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"Act 1", true, "1:0:0", "01:00:00"},
        {"Act 2", false, "no time", "02:00:00"},
        {"Act 3", false, "1:2:3:4", "02:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        saved.clear();
        device.setNeedsSave(false);
        row->labelField()->setFocus();
        row->labelField()->selectAll();
        QTest::keyClicks(row->labelField(), QString::fromUtf8(c.label));
        QLineEdit& field = *(c.start ? row->startField() : row->endField());
        commit(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(ranges()[0].startTimecode, (TimecodeObservation{1, 0, 0}));
        EXPECT_EQ(ranges()[0].endTimecode, (TimecodeObservation{2, 0, 0}));
        EXPECT_TRUE(test::spinUntil([&] { return !saved.empty(); }, 2s));
        EXPECT_TRUE(!saved.empty() && saved.back().find(c.label) != std::string::npos) << "the label reaches the disk";
        EXPECT_TRUE(device.needsSave());
    }
    document().setSaveHandler({});
}

// A compact range's link reads "start - end" in the form's own font; the
// monospaced font is the fields' on the range's page.
TEST_F(TimecodeRangesLayoutTest, ACompactRangeLinkReadsInTheFormsOwnFont) {
    editor_->setHorizontalSizeClass(HorizontalSizeClass::compact);
    QTest::mouseClick(editor_->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(editor_->rangeLinks().size(), 1u);
    QPushButton* link = editor_->rangeLinks()[0];
    ASSERT_TRUE(test::spinUntil([&] { return link->isVisible(); }));
    EXPECT_FALSE(QFontInfo(link->font()).fixedPitch());
    EXPECT_EQ(QFontInfo(link->font()).family(), QFontInfo(editor_->font()).family());
    EXPECT_EQ(link->font().pointSizeF(), editor_->font().pointSizeF());
    QTest::mouseClick(link, Qt::LeftButton);
    auto* page = editor_->pages()->topPage()->findChild<TimecodeActionsEditorRange*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QFontInfo(page->startField()->font()).fixedPitch());
}

} // namespace
} // namespace kestrin
