// The active-composition picker over a real show document, and the one in the
// main window's tool bar over the coordinator's: its rows and their letters,
// the operator's choice activating a composition, and an activation made
// elsewhere moving it without a second activation.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionPicker.h"
#include "views/forms/ElidingComboBox.h"
#include "models/device/DeviceSettings.h"
#include "views/main/MainWindow.h"

#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <algorithm>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

TEST(CompositionPickerLabels, LettersCountInBijectiveBase26) {
    const std::vector<std::pair<std::size_t, QString>> cases{
        {0, "a"}, {1, "b"}, {25, "z"}, {26, "aa"}, {27, "ab"}, {52, "ba"}, {701, "zz"}, {702, "aaa"},
    };
    for (const auto& [n, letters] : cases) EXPECT_EQ(CompositionPicker::letterSuffix(n), letters) << n;
}

TEST(CompositionPickerLabels, OnlyRepeatedLabelsGetLettersInListOrder) {
    EXPECT_EQ(CompositionPicker::disambiguatedLabels({"A (1080p)", "B (1080p)", "A (1080p)", "A (4K)"}),
              (QStringList{"A (1080p) (a)", "B (1080p)", "A (1080p) (b)", "A (4K)"}));
    const QStringList many(28, QStringLiteral("Stage"));
    const QStringList labelled = CompositionPicker::disambiguatedLabels(many);
    EXPECT_EQ(labelled.at(0), "Stage (a)");
    EXPECT_EQ(labelled.at(25), "Stage (z)");
    EXPECT_EQ(labelled.at(26), "Stage (aa)");
    EXPECT_EQ(labelled.at(27), "Stage (ab)");
}

// The list row's name and caption stand the style's vertical spacing apart.
TEST(CompositionListRow, TheNameAndCaptionHaveTheStylesSpacing) {
    PortableSettings document;
    const auto composition = document.composition(document.addComposition(Resolution(1920, 1080)));
    CompositionListItem row(*composition, document);
    row.resize(300, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const int gap = row.captionLabel()->geometry().top() - row.nameLabel()->geometry().bottom() - 1;
    EXPECT_EQ(gap, row.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &row));
}

std::size_t activationLines() {
    const auto lines = test::appLines();
    return std::size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("ctivated composition") != std::string::npos;
    }));
}

class CompositionPickerTest : public ::testing::Test {
protected:
    std::shared_ptr<Composition> add(int width, int height, const QString& name) {
        auto composition = document.composition(document.addComposition(Resolution(width, height)));
        composition->setName(name);
        return composition;
    }
    QStringList rows() const {
        QStringList list;
        for (int row = 0; row < picker->comboBox()->count(); ++row) list << picker->comboBox()->itemText(row);
        return list;
    }
    void choose(int row) {
        picker->comboBox()->setCurrentIndex(row);
        Q_EMIT picker->comboBox()->activated(row);
    }

    PortableSettings document;
    std::unique_ptr<CompositionPicker> picker;
};

TEST_F(CompositionPickerTest, RowsAreNoneADividerAndTheCompositionsToldApartByLetters) {
    picker = std::make_unique<CompositionPicker>(document);
    EXPECT_EQ(rows(), (QStringList{localized("COMPOSITION_UNASSIGNED_LABEL"), QString()}));
    EXPECT_EQ(picker->comboBox()->currentIndex(), 0);
    EXPECT_EQ(picker->selection(), PortableSettings::placeholderCompositionId());

    const QString hd = title(ResolutionPreset::hd1080p).resolved();
    const auto first = add(1920, 1080, "Stage");
    const auto second = add(1920, 1080, "Stage");
    add(3840, 2160, "Stage");
    EXPECT_EQ(rows().mid(2), (QStringList{"Stage (" + hd + ") (a)", "Stage (" + hd + ") (b)",
                                           "Stage (" + title(ResolutionPreset::hd4k).resolved() + ")"}));
    // Renaming one of the pair drops both letters at once.
    second->setName("Lobby");
    EXPECT_EQ(rows().mid(2, 2), (QStringList{"Stage (" + hd + ")", "Lobby (" + hd + ")"}));
    (void)first;
}

TEST_F(CompositionPickerTest, ANarrowPickerEndsTheNameInAnEllipsis) {
    const auto stage = add(1920, 1080, "Main stage with a long name");
    document.activateComposition(stage->id(), std::nullopt);
    picker = std::make_unique<CompositionPicker>(document);
    auto* box = qobject_cast<ElidingComboBox*>(picker->comboBox());
    ASSERT_NE(box, nullptr);
    picker->show();
    const QString full = box->currentText();
    picker->resize(picker->sizeHint());
    QApplication::processEvents();
    EXPECT_EQ(box->shownText(), full);
    picker->resize(picker->minimumSizeHint());
    QApplication::processEvents();
    ASSERT_LT(box->width(), box->fontMetrics().horizontalAdvance(full));
    const QString shown = box->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(box->currentText(), full); // only the drawing is shortened
}

// The pop-up's rows show their names whole and have no hover texts.
TEST_F(CompositionPickerTest, ThePopUpRowsHaveNoHoverText) {
    const auto stage = add(1920, 1080, "Main stage");
    picker = std::make_unique<CompositionPicker>(document);
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    auto* box = picker->comboBox();
    box->showPopup();
    ASSERT_TRUE(test::spinUntil([&] { return box->view()->isVisible(); }, 2000ms));
    QToolTip::hideText();
    auto* viewport = box->view()->viewport();
    const QPoint at = box->view()->visualRect(box->model()->index(picker->rowOf(stage->id()), 0)).center();
    QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &hover);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << QToolTip::text().toStdString();
    box->hidePopup();
}

TEST_F(CompositionPickerTest, TheOperatorsChoiceActivatesAndAnOutsideChangeMovesThePickerOnly) {
    const auto a = add(1920, 1080, "A");
    const auto b = add(1280, 720, "B");
    picker = std::make_unique<CompositionPicker>(document, QUuid::createUuid());
    EXPECT_EQ(picker->selection(), PortableSettings::placeholderCompositionId()) << "the document's from the start";

    std::size_t before = activationLines();
    choose(picker->rowOf(b->id()));
    EXPECT_EQ(document.activeCompositionId(), b->id());
    EXPECT_EQ(activationLines(), before + 1);
    EXPECT_TRUE(test::lastLineEndingWith(
        test::appLines(), b->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + " (user selection)"));

    // Elsewhere (an OSC action, an opened show): the picker follows, nothing more.
    before = activationLines();
    document.activateComposition(a->id(), std::nullopt);
    EXPECT_EQ(picker->comboBox()->currentIndex(), picker->rowOf(a->id()));
    EXPECT_EQ(picker->selection(), a->id());
    EXPECT_EQ(activationLines(), before + 1);

    // The first row deactivates; choosing a composition again reactivates it.
    choose(0);
    EXPECT_EQ(document.activeCompositionId(), PortableSettings::placeholderCompositionId());
    choose(picker->rowOf(a->id()));
    EXPECT_EQ(document.activeCompositionId(), a->id());

    // The active one deleted: the document has none active, the picker the first row.
    document.removeCompositions({a->id()});
    EXPECT_EQ(picker->comboBox()->currentIndex(), 0);
    EXPECT_EQ(picker->rowOf(a->id()), -1);
}

class MainWindowCompositionPickerTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->loadDeviceSettings();
        // Past the introduction: the window opens on its working face.
        coordinator->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands = std::make_unique<SettingsDocumentCommands>(*coordinator, filePicker);
        window = std::make_unique<MainWindow>(*coordinator, *scene, *commands);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        commands.reset();
        scene.reset();
        coordinator->stop(true);
        test::spinFor(20ms);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }

    ScriptedFilePicker filePicker;
    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsDocumentCommands> commands;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowCompositionPickerTest, TheToolBarPickerSwitchesTheDocumentsActiveComposition) {
    auto& document = *coordinator->portableSettings();
    const auto added = document.composition(document.addComposition(Resolution(1280, 720)));
    added->setName("Picked");
    auto* picker = window->findChild<CompositionPicker*>();
    ASSERT_NE(picker, nullptr);
    const int row = picker->rowOf(added->id());
    ASSERT_GE(row, 2);
    EXPECT_EQ(picker->comboBox()->itemText(row),
              "Picked (" + title(ResolutionPreset::hd720p).resolved() + ")");

    // The operator picks it from the pop-up with the keyboard.
    auto* box = picker->comboBox();
    box->setFocus();
    box->showPopup();
    ASSERT_TRUE(test::spinUntil([&] { return box->view()->isVisible(); }, 2000ms));
    box->view()->setCurrentIndex(box->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    ASSERT_TRUE(test::spinUntil([&] { return document.activeCompositionId() == added->id(); }, 2000ms));
    EXPECT_EQ(document.activeComposition(), added.get());
}

} // namespace
} // namespace kestrin
