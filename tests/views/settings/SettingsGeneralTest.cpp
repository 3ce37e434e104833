// The general page over a real show document: each field writes only what
// the operator typed or stepped, follows edits made elsewhere and a show
// taken over, and captions the show name by the file-name rules.
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/settings/DeviceInfo.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/SettingsTexts.h"
#include "views/settings/general/SettingsGeneral.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"

#include "support/Fixtures.h"
#include "support/InkBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Fixture with one document and one scene shared by both halves of the page. The list and the
// detail never refer to each other here: both are given the same scene, and the selected item
// travels through it. The detail also gets the document, so a test can edit through the widgets
// and check the document, or change the document and check the widgets.
class SettingsGeneralTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        list = std::make_unique<SettingsGeneral>(*scene);
        detail = std::make_unique<SettingsGeneralDetail>(*scene, document);
        detail->resize(600, 400);
        detail->show();
        // The tests click and type into real widgets, so the window has to be on screen first. A
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(detail.get()));
    }

    SettingsGeneralShow& show() const { return *detail->showEditor(); }
    QString caption() const { return show().nameRow()->captionLabel()->text(); }

    // Changes the document without touching a widget, which is how the tests play an edit made
    // elsewhere. The whole recording is read, changed and written back, so whatever the callback
    // leaves alone keeps its value.
    void setRecording(const std::function<void(Recording&)>& change) {
        Recording recording = document.recording();
        change(recording);
        document.setRecording(recording);
    }

    // Types at the end of a field as the operator does: focus, End, keys.
    static void type(QWidget* field, const QString& text) {
        field->setFocus();
        // End drops any selection and puts the cursor last, so the keys append: "/2" typed after
        // "Gala" gives "Gala/2".
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, text);
    }
    static void erase(QLineEdit* field) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    static QString shown(StepperRow* row) { return row->field()->lineEdit()->text(); }
    static void step(StepperRow* row, bool up) {
        auto* stepper = row->stepper()->stepper();
        QTest::mouseClick(up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
    }
    // WindowText is the role a label draws its text with, so this is the colour the operator sees.
    QColor captionColour() const { return show().nameRow()->captionLabel()->palette().color(QPalette::WindowText); }

    // Declared first and so destroyed last: the detail, built on the document and the scene, goes
    // before either of them.
    PortableSettings document;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<SettingsGeneral> list;
    std::unique_ptr<SettingsGeneralDetail> detail;
};

TEST_F(SettingsGeneralTest, ListAndDetailFollowTheSelectedItem) {
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(detail->currentEditor(), detail->showEditor());
    EXPECT_EQ(detail->titleLabel()->text(), localized("COMMON_SETTINGS_GENERAL_SHOW_TITLE"));
    // An item view takes its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates. Row 2 is the device item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(scene->settingsGeneralItem(), SettingsGeneralItem::device);
    EXPECT_EQ(detail->currentEditor(), detail->deviceEditor());
    // The other direction: the scene changes and both widgets follow. With nothing selected, a
    // plain hint label takes the place of an editor.
    scene->setSettingsGeneralItem(std::nullopt);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(detail->titleLabel()->text(), localized("SETTINGS_GENERAL_NONE_INFO"));
    auto* hint = qobject_cast<QLabel*>(detail->currentEditor());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), localized("SETTINGS_GENERAL_NONE_INFO"));
    // A plain row of the form: at its top, at the leading edge.
    const QRect ink = test::inkBox(*hint);
    // An empty rectangle starts near zero and would pass both limits below without any text being
    // drawn.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.left(), 30);
    EXPECT_LT(ink.top(), 30);
}

// The Show row's "info" is the letter i in a circle that About shows, not the
// theme's light bulb.
TEST_F(SettingsGeneralTest, TheShowRowShowsTheInfoSymbolOfAbout) {
    const QSize size(18, 18);
    // The expected symbol is drawn with the list's own text colour, size and pixel format, so the
    // images can differ only in the drawing itself.
    const QColor tint = list->palette().color(QPalette::Text);
    const QImage shown = list->item(0)->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(list->item(0)->text(), localized("COMMON_SETTINGS_GENERAL_SHOW_TITLE"));
    EXPECT_EQ(shown, ConnectionStatusStyle::symbol(AppSymbol::commonAbout, tint, size)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32));
}

TEST_F(SettingsGeneralTest, ShowNameCaptionWarnsOfFileNameCharactersAndIsRedOnlyWhenNamesUseIt) {
    // The new show's own name is erased first.
    erase(show().nameField());
    type(show().nameField(), "Gala");
    EXPECT_EQ(document.recording().showName, "Gala");
    EXPECT_EQ(caption(), localized("SETTINGS_GENERAL_SHOW_NAME_INFO"));
    EXPECT_TRUE(show().nameRow()->isValid());

    type(show().nameField(), "/2");
    // The slash is stored as typed. The field warns but neither refuses nor replaces the
    // character.
    EXPECT_EQ(document.recording().showName, "Gala/2");
    // The warning names both characters, although only the slash was typed.
    const QString warning = Texts::settingsGeneralShowNameWarning("'/', ':'").resolved();
    EXPECT_EQ(caption(), warning);
    EXPECT_FALSE(show().nameRow()->isValid());
    const QColor secondary = QPalette().color(QPalette::PlaceholderText);
    // Checks only that the caption has left the secondary colour, not which colour it took.
    EXPECT_NE(captionColour(), secondary);

    // File names without the show name: the same warning, not an error.
    setRecording([](Recording& r) { r.fileNameComponents = {FileNameComponent::dateTime}; });
    EXPECT_EQ(caption(), warning);
    EXPECT_TRUE(show().nameRow()->isValid());
    EXPECT_EQ(captionColour(), secondary);
    EXPECT_EQ(show().nameRow()->captionLabel()->textFormat(), Qt::PlainText);
}

TEST_F(SettingsGeneralTest, NumbersArePaddedStepWithinTheirRangesAndAreNeverWrittenByBeingShown) {
    setRecording([](Recording& r) {
        // Seven at length 3 gets two leading zeros. The length is a minimum width, so at length 1
        // the number stands alone.
        r.showNumber = 7;
        r.showNumberLength = 3;
    });
    EXPECT_EQ(shown(show().numberRow()), "007");
    setRecording([](Recording& r) { r.showNumberLength = 1; });
    EXPECT_EQ(shown(show().numberRow()), "7");

    // The length written by its stepper pads the number at once.
    step(show().lengthRow(), true);
    EXPECT_EQ(document.recording().showNumberLength, 2);
    EXPECT_EQ(shown(show().numberRow()), "07");
    EXPECT_EQ(shown(show().lengthRow()), "2");

    // A typed number is written when the edit ends, and shown padded.
    auto* number = show().numberRow()->field()->lineEdit();
    number->setFocus();
    // Selecting all makes the 3 replace "07" instead of being added to it. The document still
    // holds 7 until Return ends the edit.
    number->selectAll();
    QTest::keyClicks(number, "3");
    EXPECT_EQ(document.recording().showNumber, 7);
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(document.recording().showNumber, 3);
    EXPECT_EQ(number->text(), "03");

    // The ends hold.
    setRecording([](Recording& r) {
        // Each value sits at one end of its range: 1 is the lowest number and 10 the greatest
        // length, so a step outward must leave it alone.
        r.showNumber = 1;
        r.showNumberLength = 10;
    });
    step(show().numberRow(), false);
    EXPECT_EQ(document.recording().showNumber, 1);
    step(show().lengthRow(), true);
    EXPECT_EQ(document.recording().showNumberLength, 10);
    setRecording([](Recording& r) { r.showNumber = 100000; });
    step(show().numberRow(), true);
    EXPECT_EQ(document.recording().showNumber, 100000);
    // Six digits at length 10 get four leading zeros.
    EXPECT_EQ(shown(show().numberRow()), "0000100000");

    // A stored number beyond the steps stays as stored while it is shown and
    // while another field is edited.
    setRecording([](Recording& r) {
        // Above the 100000 where stepping stops, and six digits long against a length of 3.
        // Neither limit may clamp or cut the stored value.
        r.showNumber = 250000;
        r.showNumberLength = 3;
    });
    scene->setSettingsGeneralItem(SettingsGeneralItem::device);
    scene->setSettingsGeneralItem(SettingsGeneralItem::show);
    show().numberRow()->field()->lineEdit()->setFocus();
    // Moving the focus on ends the number's edit without a key typed, which must not count as a
    // change.
    show().nameField()->setFocus();
    erase(show().nameField());
    type(show().nameField(), "X");
    EXPECT_EQ(document.recording().showNumber, 250000);
    EXPECT_EQ(document.recording().showNumberLength, 3);
    EXPECT_EQ(document.recording().showName, "X");
}

TEST_F(SettingsGeneralTest, FieldsShowEditsMadeElsewhereAndAShowTakenOver) {
    setRecording([](Recording& r) { r.showName = "From OSC"; });
    EXPECT_EQ(show().nameField()->text(), "From OSC");

    PortableSettings other;
    Recording recording = other.recording();
    // The tags must come through as literal characters.
    recording.showName = "Other <b>Show</b>";
    recording.showNumber = 42;
    other.setRecording(recording);
    other.deviceInfoModel().setName("Booth");
    document.setLoadingShow(true);
    document.apply(other);
    document.setLoadingShow(false);
    EXPECT_EQ(show().nameField()->text(), "Other <b>Show</b>");
    // Only the number was set, so the leading zero comes from a show number length of 3 that the
    // test never touched.
    EXPECT_EQ(shown(show().numberRow()), "042");
    EXPECT_EQ(detail->deviceEditor()->nameField()->text(), "Booth");
    // The taken-over device information is the one edited now.
    type(detail->deviceEditor()->nameField(), "2");
    EXPECT_EQ(document.deviceInfoModel().name(), "Booth2");
}

TEST_F(SettingsGeneralTest, DeviceNameCaptionNamesWhatOthersSee) {
    scene->setSettingsGeneralItem(SettingsGeneralItem::device);
    auto& device = *detail->deviceEditor();
    EXPECT_EQ(device.nameField()->text(), document.deviceInfoModel().name());
    // Emptied elsewhere: the application's title stands in.
    document.deviceInfoModel().setName("");
    EXPECT_EQ(device.nameField()->text(), "");
    EXPECT_EQ(device.nameRow()->captionLabel()->text(),
              Texts::settingsGeneralDeviceNameInfo(localized("COMMON_APP_TITLE")).resolved());
    // Created after the name was emptied, so that change is not counted.
    QSignalSpy changes(&document.deviceInfoModel(), &DeviceInfoModel::nameChanged);
    type(device.nameField(), "Stage Left");
    EXPECT_EQ(document.deviceInfoModel().name(), "Stage Left");
    EXPECT_EQ(device.nameRow()->captionLabel()->text(),
              Texts::settingsGeneralDeviceNameInfo("Stage Left").resolved());
    // Shown without being edited: nothing written.
    const int written = changes.count();
    scene->setSettingsGeneralItem(SettingsGeneralItem::show);
    scene->setSettingsGeneralItem(SettingsGeneralItem::device);
    EXPECT_EQ(changes.count(), written);
}

} // namespace
} // namespace kestrin
