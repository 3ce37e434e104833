// The support window opened from the main window's Export Logs item, with
// the real coordinator: it lists what a fixture log says and writes a bundle
// that unzips to the logs.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/SupportRoot.h"
#include "models/device/DeviceSettings.h"
#include "models/settings/support/SupportLogAnalysis.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/support/SupportHome.h"
#include "views/ViewsTexts.h"
#include "views/common/TextStyle.h"
#include "views/about/AboutWindow.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Opens the support window through the main window's menu item and checks what it lists, what it
// exports and how it draws its text; the last test does the same for the About window. The fixture
// log is written before the coordinator and the windows are built, and open() returns after the
// log analysis has ended, so tests can read the lists at once. Answers for the file picker are
// queued before an export is triggered. Tests hold the support window in a QPointer, because
// closing may delete it.
class SupportHomeTest : public test::SupportRootTest {
protected:
    void SetUp() override {
        SupportRootTest::SetUp();
        // This folder is apart from the support root. It holds the scene's file and the export
        // targets, so a bundle never lands among the logs it is made from.
        ASSERT_TRUE(home_.isValid());
        const fs::path logs = supportRootDirectory() / "Support" / "Logs";
        fs::create_directories(logs);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it. The first line yields the one launch entry, "Uptime
        // 7 hours", and the second the one storage entry, "Free Disk Space 900 MB left"; later
        // tests rely on there being one of each.
        std::ofstream(logs / "KestrinLog9.log")
            << "2024-05-01 09:00:00.000 [Info] [System] Device OS: Debian 12, System Uptime: 7 hours\n"
               "2024-05-01 09:30:00.000 [Error] [Recording] Stopped: low disk space 900 MB left\n";
        // Made after the root was emptied: the show's folder is its own.
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene_ = std::make_unique<SceneViewModel>(fs::path(home_.path().toStdString()) / "Nav.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
    }
    void TearDown() override {
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_.reset();
        SupportRootTest::TearDown();
    }
    // The cast gives null both for no window and for a window of another type. The EXPECT lines
    // record a failure but do not stop the test, so callers must assert the returned pointer
    // before using it.
    SupportHome* open() {
        auto* item = window_->menus()->exportLogsAction();
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        auto* support = qobject_cast<SupportHome*>(window_->supportWindow());
        EXPECT_NE(support, nullptr);
        if (!support) return nullptr;
        EXPECT_TRUE(support->isVisible());
        EXPECT_TRUE(test::spinUntil([&] { return !support->support().analysisInProgress(); }));
        return support;
    }
    // Compares the whole text of column 1, the entry; column 0 holds the date and is not looked
    // at.
    static bool lists(QTreeWidget* tree, const QString& entry) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->text(1) == entry) return true;
        }
        return false;
    }

    QTemporaryDir home_;
    std::unique_ptr<AppCoordinator> coordinator_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SceneViewModel> scene_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(SupportHomeTest, ExportLogsListsTheFindingsAndWritesABundleThatUnzipsToTheLogs) {
    QPointer<SupportHome> support = open();
    ASSERT_TRUE(support);
    EXPECT_TRUE(lists(support->bootTimes(), QStringLiteral("Uptime 7 hours")));
    EXPECT_TRUE(lists(support->diskSpaces(), QStringLiteral("Free Disk Space 900 MB left")));
    ASSERT_TRUE(support->exportButton()->isEnabled());
    support->grab().save(QStringLiteral("/tmp/kestrin-support-window.png"));

    const fs::path chosen = fs::path(home_.path().toStdString()) / "Out";
    fs::create_directories(chosen);
    picker_.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(chosen.string()))}));
    QTest::mouseClick(support->exportButton(), Qt::LeftButton);
    // A closed window is either hidden or already deleted. The QPointer reads null once it is
    // deleted, so that is tested before isVisible is called.
    ASSERT_TRUE(test::spinUntil([&] { return !support || !support->isVisible(); })) << "the window closes";

    std::vector<fs::path> bundles;
    for (const auto& entry : fs::directory_iterator(chosen)) bundles.push_back(entry.path());
    // Exactly one entry also means that no working file or folder is left beside the bundle.
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_TRUE(bundles[0].filename().string().starts_with("KestrinLogs-"));
    EXPECT_EQ(bundles[0].extension(), ".KestrinLog");
    // Python's zipfile reads the bundle, so the archive is checked by a reader other than the
    // application. It prints one name per line, and an archive it cannot open ends in a nonzero
    // exit code. The searches below match anywhere in that output, so a folder in front of a name
    // makes no difference.
    const auto listed = test::runProgram(
        {"python3", "-c", "import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))",
         bundles[0].string()});
    ASSERT_EQ(listed.exitCode, 0);
    for (const char* name : {"KestrinLog9.log", "PortableSettings.kestrin"}) {
        EXPECT_NE(listed.output.find(name), std::string::npos) << name << " in " << listed.output;
    }
    // Only what support asked for: no event list, no machine description.
    for (const char* name : {"Machine.txt", "Events.txt"}) {
        EXPECT_EQ(listed.output.find(name), std::string::npos) << name << " in " << listed.output;
    }
    // The settings go into the bundle, but no copy of them may stay behind in the log folder.
    EXPECT_FALSE(fs::exists(supportRootDirectory() / "Support" / "Logs" / "PortableSettings.kestrin"));
}

// A folder the bundle cannot be written into: the window closes as after any
// export, and shows nothing of its own.
TEST_F(SupportHomeTest, AnExportThatWritesNothingClosesTheWindowWithoutAnAlert) {
    QPointer<SupportHome> support = open();
    ASSERT_TRUE(support);
    // A click on a disabled button does nothing, and the wait for the window to close would then
    // run out.
    ASSERT_TRUE(test::spinUntil([&] { return support->exportButton()->isEnabled(); }));
    // Neither of the two levels is created, so the folder's parent is missing as well.
    const fs::path chosen = fs::path(home_.path().toStdString()) / "Missing" / "Folder";
    // The optional tells two cases apart: without a value the callback never ran, and with an
    // empty string it ran and reported no failure.
    std::optional<QString> error;
    support->exported = [&error](const fs::path&, const QString& failure) { error = failure; };
    picker_.responses.push_back(ScriptedFilePicker::confirm({QUrl::fromLocalFile(QString::fromStdString(chosen.string()))}));
    QTest::mouseClick(support->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return !support || !support->isVisible(); })) << "the window closes";
    // There is no further wait here, so the callback must have run by the time the window is seen
    // closed.
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty()) << "nothing was written";
    // An alert could still be queued when the window closes, so the event loop gets time to show
    // it. The loop then looks for a visible message box of any owner, and the last check for one
    // under the main window, even hidden.
    test::spinFor(std::chrono::milliseconds(200));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QMessageBox*>(top) && top->isVisible()) << top->windowTitle().toStdString();
    }
    EXPECT_TRUE(window_->findChildren<QMessageBox*>().empty());
}

// Return presses Export, whatever has the focus; the cancelled panel writes nothing.
TEST_F(SupportHomeTest, ReturnExportsAndACancelledPanelWritesNothingAndClosesTheWindow) {
    QPointer<SupportHome> support = open();
    ASSERT_TRUE(support);
    picker_.responses.push_back(ScriptedFilePicker::cancel());
    // Cancel gets the focus on purpose: if Return pressed the focused button, the window would
    // close just the same. The picker's request count tells the two apart, one for Export and none
    // for Cancel.
    support->cancelButton()->setFocus();
    QTest::keyClick(support->cancelButton(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return !support || !support->isVisible(); }));
    EXPECT_EQ(picker_.requests.size(), 1u);
}

// The percentage counts up in digits of one width, also where the window's
// font has digits of their own widths.
TEST_F(SupportHomeTest, TheProgressLabelsDigitsAreOfEqualWidth) {
    // Measures 1 to 9 against 0 and stops at the first difference, so a 1 narrower than the 0 is
    // enough to return true.
    const auto unequal = [](const QFont& font) {
        const QFontMetricsF metrics(font);
        for (char digit = '1'; digit <= '9'; ++digit) {
            if (metrics.horizontalAdvance(QLatin1Char(digit)) != metrics.horizontalAdvance(QLatin1Char('0'))) return true;
        }
        return false;
    };
    const QFont before = QApplication::font();
    std::optional<QFont> proportional;
    for (const char* family : {"Gillius ADF", "TeX Gyre Adventor", "URW Gothic", "C059", "P052", "Z003"}) {
        QFont font(QString::fromLatin1(family), 11);
        // Qt substitutes another font for a family that is not installed. QFontInfo names the font
        // really used, so comparing names rejects a substitute whose digits happen to differ in
        // width.
        if (QFontInfo(font).family() == QString::fromLatin1(family) && unequal(font)) {
            proportional = font;
            break;
        }
    }
    ASSERT_TRUE(proportional) << "no installed font with digits of their own widths";
    QApplication::setFont(*proportional);
    QPointer<SupportHome> support = open();
    // The font has to be in force while the window is built, and is put back before the next
    // assertion, so a failure there cannot leave it set for later tests.
    QApplication::setFont(before);
    ASSERT_TRUE(support);
    EXPECT_FALSE(unequal(support->progressLabel()->font())) << support->progressLabel()->font().family().toStdString();
}

// The heading in the headline font, both counts in the subheadline font; an
// entry's cell has no hover text of its own.
TEST_F(SupportHomeTest, TheHeadingAndCountsUseTheirTextStylesAndEntriesHaveNoHoverText) {
    QPointer<SupportHome> support = open();
    ASSERT_TRUE(support);
    // Finds a label by its exact text, so a wrong count or wording shows up as null.
    const auto labelShowing = [&](const QString& shown) -> QLabel* {
        for (auto* label : support->findChildren<QLabel*>())
            if (label->text() == shown) return label;
        return nullptr;
    };
    const QFont body = QApplication::font();
    // Both counts are 1 because the fixture log holds one launch and one storage report.
    const struct {
        QString shown;
        TextStyle::Style style;
    } cases[] = {
        {localized("EXPORT_LOGS_HEADING"), TextStyle::Style::headline},
        {Texts::exportLogsSystemBootTimeInfo(1).resolved(), TextStyle::Style::subheadline},
        {Texts::exportLogsStorageInfo(1).resolved(), TextStyle::Style::subheadline},
    };
    for (const auto& c : cases) {
        QLabel* label = labelShowing(c.shown);
        ASSERT_NE(label, nullptr) << c.shown.toStdString();
        const QFont expected = TextStyle::font(c.style, body);
        const QFontInfo shown(label->font());
        // Sizes are compared through QFontInfo, which gives the point size of the font in use even
        // where a QFont was set in pixels and has no point size of its own.
        EXPECT_DOUBLE_EQ(shown.pointSizeF(), QFontInfo(expected).pointSizeF()) << c.shown.toStdString();
        EXPECT_EQ(shown.bold(), QFontInfo(expected).bold()) << c.shown.toStdString();
    }

    for (QTreeWidget* tree : {support->bootTimes(), support->diskSpaces()}) {
        ASSERT_GT(tree->topLevelItemCount(), 0);
        QTreeWidgetItem* item = tree->topLevelItem(0);
        for (int column = 0; column < 2; ++column) {
            const QPoint at = tree->visualItemRect(item).center();
            // The row's centre gives only the height. The x is taken 10 pixels inside each
            // column's left edge, so that both cells are hovered and not the same one twice.
            const QPoint cell(tree->header()->sectionViewportPosition(column) + 10, at.y());
            // A tip left from the previous cell would still be reported by text(), so it is hidden
            // first. The event is then sent straight to the viewport, which skips the hover delay.
            QToolTip::hideText();
            QHelpEvent hover(QEvent::ToolTip, cell, tree->viewport()->mapToGlobal(cell));
            QApplication::sendEvent(tree->viewport(), &hover);
            EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
            EXPECT_TRUE(item->toolTip(column).isEmpty());
        }
    }
}

// In a compact window the storage reports show in one combined column, the
// date, a space and the entry in the caption font; the launches keep two.
TEST_F(SupportHomeTest, ACompactWindowCombinesTheStorageColumns) {
    QPointer<SupportHome> support = open();
    ASSERT_TRUE(support);
    QTreeWidget* disks = support->diskSpaces();
    ASSERT_EQ(disks->columnCount(), 2);
    ASSERT_EQ(disks->topLevelItemCount(), 1);
    // Both texts are read while there are two columns, as the expected combined text is built from
    // them. Items are fetched from the tree again after each switch, not kept, since a switch may
    // rebuild them.
    const QString date = disks->topLevelItem(0)->text(0);
    const QString entry = disks->topLevelItem(0)->text(1);
    EXPECT_EQ(entry, QStringLiteral("Free Disk Space 900 MB left"));

    support->setHorizontalSizeClass(HorizontalSizeClass::compact);
    ASSERT_EQ(disks->columnCount(), 1);
    EXPECT_EQ(disks->headerItem()->text(0), localized("EXPORT_LOGS_COMBINED_COLUMN_TITLE"));
    ASSERT_EQ(disks->topLevelItemCount(), 1);
    EXPECT_EQ(disks->topLevelItem(0)->text(0), date + QStringLiteral(" ") + entry);
    EXPECT_DOUBLE_EQ(QFontInfo(disks->topLevelItem(0)->font(0)).pointSizeF(),
                     QFontInfo(TextStyle::font(TextStyle::Style::caption, disks->font())).pointSizeF());
    EXPECT_EQ(support->bootTimes()->columnCount(), 2);
    EXPECT_EQ(support->bootTimes()->headerItem()->text(0), localized("EXPORT_LOGS_DATE_COLUMN_TITLE"));

    // Going back must split the text again, with the entry in column 1 as before.
    support->setHorizontalSizeClass(HorizontalSizeClass::regular);
    EXPECT_EQ(disks->columnCount(), 2);
    EXPECT_EQ(disks->topLevelItem(0)->text(1), entry);
}

// The About item sits in the same menu.
TEST_F(SupportHomeTest, TheAboutItemOpensTheAboutWindowWithTheBuildsAcknowledgements) {
    ASSERT_NE(window_->aboutAction(), nullptr);
    window_->aboutAction()->trigger();
    auto* about = qobject_cast<AboutWindow*>(window_->aboutWindow());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->showsAcknowledgements());
    QTest::mouseClick(about->acknowledgementsButton(), Qt::LeftButton);
    ASSERT_EQ(about->rows().size(), Acknowledgements::list().size());
    // Equal sizes would also hold for two empty lists; this floor rules that out before the first
    // row is used.
    EXPECT_GT(about->rows().size(), 10u);
    // The build's notices are its own: each row opens to its text.
    AcknowledgementRow* first = about->rows().front();
    ASSERT_EQ(first->form(), AcknowledgementRow::Form::expandable);
    // The notice is fetched after the row is expanded, so the row may create it only then.
    first->setExpanded(true);
    ASSERT_NE(first->notice(), nullptr);
    EXPECT_FALSE(first->notice()->text().isEmpty());
}

} // namespace
} // namespace kestrin
