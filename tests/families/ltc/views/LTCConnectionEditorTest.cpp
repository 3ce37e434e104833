// The linear-timecode connection editor driven through QTest: the audio
// input rows over a recording view model the test fills, the freewheel and
// gate rows, and the connection made from the settings window's add menu.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCTexts.h"
#include "families/ltc/views/LTCConnectionEditor.h"
#include "families/ltc/views/LTCListedSources.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingModelState.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/common/TabularDigitsLabel.h"
#include "views/common/TextStyle.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsMenus.h"
#include "views/settings/connections/SettingsConnections.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <limits>

namespace kestrin {
namespace ltc_connection_editor_test {
namespace {

using namespace std::chrono_literals;

// A sound-server source with empty options. The tests use it as the plain entry, the one for which
// neither the information button nor the options button appears.
DiscoveredAudioDevice microphone() {
    DiscoveredAudioDevice entry;
    entry.device = {CaptureFramework::avFoundation, QStringLiteral("alsa_input.usb"), false, {}};
    entry.name = QStringLiteral("USB Audio");
    return entry;
}
using LTCListedSources::card;
using LTCListedSources::sender;

// Enters text as an operator would: selecting all first makes the keys replace what is there, so
// typing 3 over 2 gives 3 and not 23. Return then ends the edit, which is what hands the text on
// to the connection.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// One editor over one connection and one recording view model. The tests change either model
// directly and read the widgets, or work the widgets and read the connection.
class LTCEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sources are listed before the editor is built, so its picker can show all three from
        // the start and a test need not wait for them.
        recording.setAudioCaptureDevicesList({microphone(), card(), sender()});
        // Drops whatever the debouncer still holds from setting up the connection, so that no
        // delayed step runs in the middle of a test.
        connection->interactionDebouncer().cancel();
        editor = std::make_unique<LTCConnectionEditor>(*connection, &recording);
        editor->resize(560, 560);
        editor->show();
    }
    // Sets the source on the connection itself, past the picker, so the editor has to follow a
    // change it did not make. The debouncer is cancelled for the same reason as in SetUp.
    void choose(const AudioCaptureDevice& device) {
        connection->setAudioCaptureDevice(device);
        connection->interactionDebouncer().cancel();
    }
    LTCAudioCaptureDeviceEditor& input() { return *editor->audioInput(); }

    // The editor is given references to both objects above it. Members are destroyed in reverse
    // order, so it has to stay declared last to go first.
    RecordingViewModel recording{RecordingModelConfig{}};
    std::shared_ptr<LTCConnection> connection = makeLTCConnection();
    std::unique_ptr<LTCConnectionEditor> editor;
};

TEST_F(LTCEditorTest, ANewConnectionShowsItsMissingSourceNoButtonsAndTheDefaults) {
    EXPECT_EQ(input().devicePicker()->currentText(), localized("SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_MISSING_LABEL"));
    EXPECT_FALSE(input().infoButton()->isVisible());
    EXPECT_FALSE(input().optionsButton()->isVisible());
    // No channel count has been observed yet, so the caption says it is unknown. An unknown count
    // is no error: the row must still be valid.
    EXPECT_EQ(input().channelRow()->captionLabel()->text(), localized("CONNECTION_LTC_AUDIO_CHANNEL_UNKNOWN_INFO"));
    EXPECT_TRUE(input().channelRow()->isValid());
    EXPECT_FALSE(editor->freewheelRow()->toggle()->isChecked());
    // With freewheel off the frames row is disabled, yet it keeps showing the stored number
    // instead of going blank.
    EXPECT_FALSE(editor->framesRow()->isEnabled());
    EXPECT_EQ(editor->framesRow()->field()->lineEdit()->text(), QStringLiteral("5"));
    // The slider works in whole numbers, hundredths of a decibel, so -60 dB is position -6000.
    EXPECT_EQ(editor->gateSlider()->value(), -60 * LTCConnectionEditor::gateSliderScale);
    EXPECT_EQ(editor->gateLabel()->text(), Texts::connectionLTCAudioGateLabel(QStringLiteral("-60 dB")).resolved());
}

TEST_F(LTCEditorTest, TheButtonsFollowTheListedSource) {
    struct Case {
        DiscoveredAudioDevice entry;
        bool info;
        bool options;
    };
    auto unlisted = card();
    unlisted.device.options.channelsPerFrame = 4; // options that no entry has
    const Case cases[] = {{microphone(), false, false}, {card(), false, true}, {sender(), true, false}};
    for (const auto& c : cases) {
        choose(c.entry.device);
        EXPECT_EQ(input().devicePicker()->currentText(), c.entry.name);
        EXPECT_EQ(input().infoButton()->isVisible(), c.info) << c.entry.name.toStdString();
        EXPECT_EQ(input().optionsButton()->isVisible(), c.options) << c.entry.name.toStdString();
    }
    // The source is matched with its options included: the same card with 4 channels per frame is
    // none of the listed entries, so the picker calls it missing and the options button goes away
    // with it.
    choose(unlisted.device);
    EXPECT_EQ(input().devicePicker()->currentText(), localized("SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_MISSING_LABEL"));
    EXPECT_FALSE(input().optionsButton()->isVisible());

    // The information circle and the gear, both in the accent colour.
    const QColor accent = input().palette().color(QPalette::Highlight);
    // Pairs each button with the symbol it should carry. The symbol is checked twice, by the name
    // kept in a dynamic property and by the pixels drawn.
    const struct {
        QToolButton* button;
        AppSymbol symbol;
    } symbols[] = {{input().infoButton(), AppSymbol::recordingCaptureDeviceInfo},
                   {input().optionsButton(), AppSymbol::commonGeneral}};
    for (const auto& b : symbols) {
        EXPECT_EQ(b.button->property("kestrinSymbol").toString(), QString::fromLatin1(systemName(b.symbol)));
        // Both images are asked for at 16 by 16 and converted to one pixel format, because images
        // in different formats do not compare as equal.
        const QImage shown = b.button->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn =
            recordingSymbol(b.symbol, accent, QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, drawn) << systemName(b.symbol);
    }
    EXPECT_STREQ(systemName(AppSymbol::recordingCaptureDeviceInfo), "info.circle");
    EXPECT_STREQ(systemName(AppSymbol::commonGeneral), "gearshape");
}

// A source found while the operator has the device list open: the open list
// stays as it was, and it lists the source once it closes.
TEST_F(LTCEditorTest, ASourceFoundWhileTheListIsOpenIsListedOnceItCloses) {
    choose(microphone().device);
    auto* picker = input().devicePicker();
    // The count of the list as opened is the reference for the check that nothing was added under
    // the operator's pointer.
    const int shown = picker->count();
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(picker->view()->isVisible());
    auto another = microphone();
    another.device.uniqueId = QStringLiteral("alsa_input.pci");
    another.name = QStringLiteral("Built-in Audio");
    recording.setAudioCaptureDevicesList({microphone(), another, card(), sender()});
    // Lets queued updates arrive now. Without this a rebuild of the open list could still be
    // pending and the two checks below would pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->count(), shown) << "the open list stays";
    EXPECT_EQ(picker->findText(another.name), -1);
    QTest::keyClick(picker->view(), Qt::Key_Escape);
    // Closing is waited for, and so is the new entry: the list may be filled a turn of the event
    // loop after the popup has gone.
    ASSERT_TRUE(test::spinUntil([&] { return !picker->view()->isVisible(); }, 2000ms));
    EXPECT_TRUE(test::spinUntil([&] { return picker->findText(another.name) >= 0; }, 2000ms));
    // Escape chooses nothing, and filling the list again must not choose anything either: the
    // picker and the connection both stay at the microphone.
    EXPECT_EQ(picker->currentText(), microphone().name);
    EXPECT_EQ(connection->audioCaptureDevice(), microphone().device);

    // Closed by choosing: the entry clicked is the one stored, though the
    // list moved under it meanwhile.
    QTest::mouseClick(picker, Qt::LeftButton);
    ASSERT_TRUE(picker->view()->isVisible());
    // The recording's list goes from microphone, built-in, card, sender to card, sender, built-in.
    // The card moves from index 2 to index 0, and index 2 now holds the built-in source, so
    // storing by position in the new list would pick the wrong one.
    recording.setAudioCaptureDevicesList({card(), sender(), another});
    // The row is looked up in the list still on screen, which is the one the operator clicks in.
    const QModelIndex shownCard = picker->model()->index(picker->findText(card().name), 0);
    // A release this soon after the opening press would count as that click's.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // An item view takes mouse events on its viewport, and visualRect gives its rectangle in the
    // viewport's coordinates, so the click has to go there and not to the view.
    QTest::mouseClick(picker->view()->viewport(), Qt::LeftButton, {}, picker->view()->visualRect(shownCard).center());
    ASSERT_TRUE(test::spinUntil([&] { return !picker->view()->isVisible(); }, 2000ms));
    EXPECT_EQ(connection->audioCaptureDevice(), card().device);
    // The microphone left the sources while the list was open; its row goes only after the list
    // has closed.
    EXPECT_TRUE(test::spinUntil([&] { return picker->findText(microphone().name) < 0; }, 2000ms));
    EXPECT_EQ(picker->currentText(), card().name);
}

// Checks the buttons in two ways, by the auto-raise setting and by the pixels along their edges,
// since a style could draw a frame in spite of the setting.
TEST_F(LTCEditorTest, BothDeviceButtonsAreDrawnWithoutAFrame) {
    // The NDI sender shows the information button, the card the options button.
    const struct {
        DiscoveredAudioDevice entry;
        QToolButton* button;
    } cases[] = {{sender(), input().infoButton()}, {card(), input().optionsButton()}};
    for (const auto& c : cases) {
        // Each button is visible for its own source alone, so the source is chosen first; the grab
        // needs a button that is laid out and shown.
        choose(c.entry.device);
        ASSERT_TRUE(c.button->isVisible()) << c.button->objectName().toStdString();
        EXPECT_TRUE(c.button->autoRaise()) << c.button->objectName().toStdString();
        // Not hovered, a plain button draws nothing at its edges but the background.
        const QImage shown = c.button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The colour comes from the button's own palette, so the comparison holds under a light or
        // a dark theme.
        const QRgb background = c.button->palette().color(QPalette::Window).rgb();
        // Counts the pixels of the top and bottom rows and of the left and right columns that
        // differ from the background. Corners are counted twice, which does no harm as the only
        // accepted sum is zero.
        int framed = 0;
        for (int x = 0; x < shown.width(); ++x)
            for (int y : {0, shown.height() - 1}) framed += shown.pixel(x, y) != background;
        for (int y = 0; y < shown.height(); ++y)
            for (int x : {0, shown.width() - 1}) framed += shown.pixel(x, y) != background;
        EXPECT_EQ(framed, 0) << c.button->objectName().toStdString();
    }
}

TEST_F(LTCEditorTest, TheGateLabelKeepsItsDigitsInEqualCellsInTheBodyFont) {
    // The accessor returns a more general label type, so the cast is what proves that the digits
    // label is in use.
    auto* label = dynamic_cast<TabularDigitsLabel*>(editor->gateLabel());
    ASSERT_NE(label, nullptr) << "the gate's digits in equal cells";
    EXPECT_TRUE(label->isVisible());
    // Compared with the editor's font and not with fixed values, as the platform's default font
    // differs between machines.
    EXPECT_EQ(label->font().family(), editor->font().family());
    EXPECT_EQ(label->font().pointSizeF(), editor->font().pointSizeF());
    // The label column takes it like any row label.
    EXPECT_GE(label->width(), label->sizeHint().width());
}

TEST_F(LTCEditorTest, PickingASourceStoresItsEntryOptionsIncluded) {
    const int row = input().devicePicker()->findText(card().name);
    ASSERT_GE(row, 0);
    // Changing the index from code does not emit activated, which Qt keeps for a choice by the
    // user. The test therefore emits it by hand after setting the row.
    input().devicePicker()->setCurrentIndex(row);
    Q_EMIT input().devicePicker()->activated(row);
    // The whole device is compared, so the entry's options must have been stored along with its
    // id.
    EXPECT_EQ(connection->audioCaptureDevice(), card().device);
}

TEST_F(LTCEditorTest, TheChannelIsHeldToOneTo999AndCheckedAgainstTheChannelsSeen) {
    struct Typed {
        const char* text;
        int stored;
    };
    // The rows run in this order on one connection. 0 and -3 are raised to 1 and 1500 is lowered
    // to 999, while x is no number and leaves what the row before it stored, 2.
    for (const Typed& t : {Typed{"0", 1}, Typed{"1500", 999}, Typed{"-3", 1}, Typed{"2", 2}, Typed{"x", 2}}) {
        typeInto(input().channelField(), QString::fromLatin1(t.text));
        EXPECT_EQ(connection->audioChannel(), t.stored) << t.text;
        // What is held or refused gives way to the stored channel.
        EXPECT_EQ(input().channelField()->text(), QString::number(t.stored)) << t.text;
    }
    choose(microphone().device);
    // A count is reported together with the device it was seen on; here that is the source the
    // connection has chosen, so it applies to this row.
    recording.setObservedAudioChannelCount(2, microphone().device);
    EXPECT_EQ(input().channelRow()->captionLabel()->text(), Texts::connectionLTCAudioChannelCountInfo(2).resolved());
    EXPECT_TRUE(input().channelRow()->isValid());
    typeInto(input().channelField(), QStringLiteral("3"));
    // A channel beyond the observed count is stored all the same: 3 of 2 gives an invalid row and
    // another caption, but the connection keeps the 3. Holding to a range applies to 1 and 999,
    // not to the count.
    EXPECT_EQ(connection->audioChannel(), 3);
    EXPECT_EQ(input().channelRow()->captionLabel()->text(),
              Texts::connectionLTCAudioChannelOutOfRangeInfo(3, 2).resolved());
    EXPECT_FALSE(input().channelRow()->isValid());
}

TEST_F(LTCEditorTest, TheCardsOptionsArePickedOnlyWhereTheRecordingDoesNotUseTheCard) {
    // Who else uses the card, and which controls may then be changed. The warning is expected as
    // soon as the recording uses the card for either sound or picture.
    struct Case {
        const char* what;
        bool recordingAudio;
        bool recordingVideo;
        bool connectionPicker;
        bool channelsPicker;
        bool warning;
    };
    // Recording video from the card fixes its connection but leaves the channel count open;
    // recording audio from it fixes both.
    const Case cases[] = {
        {"used by nothing else", false, false, true, true, false},
        {"the recording's video", false, true, false, true, true},
        {"the recording's audio", true, false, false, false, true},
    };
    for (const auto& c : cases) {
        // The recording's audio is put on the microphone when the case does not want it on the
        // card, so nothing carries over from the case before.
        recording.setAudioCaptureDevice(c.recordingAudio ? card().device : microphone().device);
        recording.setVideoCaptureDevice(c.recordingVideo ? VideoCaptureDevice{CaptureFramework::blackmagic, "1234567", false, {}}
                                                         : VideoCaptureDevice{});
        choose(card().device);
        // Built anew for each case, after the recording's devices and the connection's source are
        // set, so each case tests the state the options start in.
        LTCAudioCaptureDeviceOptions options(*connection, &recording);
        options.show();
        EXPECT_EQ(options.connectionPicker()->isVisible(), c.connectionPicker) << c.what;
        // The picker and the plain text take turns: where the connection cannot be picked, its
        // value is still shown as text.
        EXPECT_EQ(options.connectionText()->isVisible(), !c.connectionPicker) << c.what;
        EXPECT_EQ(options.channelsPicker()->isVisible(), c.channelsPicker) << c.what;
        EXPECT_EQ(options.warning()->isVisible(), c.warning) << c.what;
        // The text holds the card's channel count in every case, also where the picker is shown in
        // its stead, so this is checked without regard to visibility.
        EXPECT_EQ(options.channelsText()->text(), QStringLiteral("2"));
    }
    // The card the recording uses warns even with options no entry lists.
    auto unlisted = card();
    unlisted.device.options.channelsPerFrame = 4;
    // The recording and the connection share the same device, options included. The warning must
    // come from comparing those two, as looking the device up in the list would find no entry.
    recording.setAudioCaptureDevice(unlisted.device);
    choose(unlisted.device);
    LTCAudioCaptureDeviceOptions options(*connection, &recording);
    options.show();
    EXPECT_TRUE(options.warning()->isVisible());
    EXPECT_FALSE(options.channelsPicker()->isVisible());
}

// The card the recording records from: the options popover opened from its
// button warns in the caption font and the secondary colour, centred.
TEST_F(LTCEditorTest, TheSharedCardWarningIsACentredCaption) {
    recording.setAudioCaptureDevice(card().device);
    choose(card().device);
    // Opened through the button, not built directly as in the other options tests, so the warning
    // is checked with the fonts and palette it inherits inside the popup.
    QTest::mouseClick(input().optionsButton(), Qt::LeftButton);
    ASSERT_NE(input().optionsPopup(), nullptr);
    auto* warning = input().optionsPopup()->findChild<QLabel*>(QStringLiteral("recordingDeviceWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), localized("CONNECTION_LTC_AUDIO_RECORDING_DEVICE_WARNING"));
    // The expected font is derived from the editor's, the same base the form uses, so the check
    // does not depend on a point size.
    const QFont caption = TextStyle::font(TextStyle::Style::caption, editor->font());
    EXPECT_EQ(warning->font().pointSizeF(), caption.pointSizeF());
    EXPECT_EQ(warning->font().bold(), caption.bold());
    // The secondary colour is the application palette's placeholder text role. It is read from the
    // active group, so the window's focus has no say in the result.
    EXPECT_EQ(warning->palette().color(QPalette::Active, QPalette::WindowText),
              QPalette().color(QPalette::PlaceholderText));
    EXPECT_TRUE(warning->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(warning->wordWrap());
    input().optionsPopup()->close();
}

TEST_F(LTCEditorTest, OptionsOfTheCardAreWrittenIntoTheConnectionsSource) {
    choose(card().device);
    LTCAudioCaptureDeviceOptions options(*connection, &recording);
    options.show();
    // activated carries the row, so the handler is given the row of 8 although the picker's
    // current index was not moved.
    Q_EMIT options.channelsPicker()->activated(options.channelsPicker()->findText(QStringLiteral("8")));
    EXPECT_EQ(connection->audioCaptureDevice().options.channelsPerFrame, 8);
    Q_EMIT options.connectionPicker()->activated(options.connectionPicker()->findText(QStringLiteral("AES/EBU")));
    EXPECT_EQ(connection->audioCaptureDevice().options.connection, QStringLiteral("AES/EBU"));
    // Both picks change fields inside the options; the device id must come through untouched, or
    // the connection would point at another card.
    EXPECT_EQ(connection->audioCaptureDevice().uniqueId, card().device.uniqueId);
}

TEST_F(LTCEditorTest, APopupOpensButItsContentWaitsWhileARecordingRuns) {
    choose(card().device);
    // The recording state is set before the click: the lock must act on a popup that does not
    // exist yet, not just on one already open.
    recording.setRecordingButtonState(RecordButtonState::started);
    QTest::mouseClick(input().optionsButton(), Qt::LeftButton);
    ASSERT_NE(input().optionsPopup(), nullptr);
    EXPECT_TRUE(input().optionsPopup()->isVisible());
    EXPECT_FALSE(input().optionsPopup()->isEnabled());
    input().optionsPopup()->close();
    // The information button is hidden for the card, so the source is switched to the sender
    // before that button can be clicked.
    choose(sender().device);
    QTest::mouseClick(input().infoButton(), Qt::LeftButton);
    ASSERT_NE(input().infoPopup(), nullptr);
    EXPECT_TRUE(input().infoPopup()->isVisible());
    EXPECT_FALSE(input().infoPopup()->isEnabled());
    input().infoPopup()->close();
    // Back to the card, since its options button is hidden for the sender. The popup opened after
    // the recording has stopped must be enabled again.
    choose(card().device);
    recording.setRecordingButtonState(RecordButtonState::stopped);
    QTest::mouseClick(input().optionsButton(), Qt::LeftButton);
    ASSERT_NE(input().optionsPopup(), nullptr);
    EXPECT_TRUE(input().optionsPopup()->isEnabled());
    input().optionsPopup()->close();
}

// Whether any pixel of the button's symbol is drawn in the colour.
bool drawnIn(const QToolButton* button, const QColor& colour) {
    const QImage image = button->icon().pixmap(16, 16).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Symbols have soft edges, so nearly transparent pixels are skipped and each colour
            // channel may be off by up to 7. Against a red of 100, 107 still matches and 108 does
            // not.
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) < 8 &&
                std::abs(pixel.green() - colour.green()) < 8 && std::abs(pixel.blue() - colour.blue()) < 8)
                return true;
        }
    }
    return false;
}

TEST_F(LTCEditorTest, TheFramesFieldTakesOneTo30OnlyWhileFreewheelIsOn) {
    QTest::mouseClick(editor->freewheelRow()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(connection->freewheel());
    EXPECT_TRUE(editor->framesRow()->isEnabled());
    QLineEdit* field = editor->framesRow()->field()->lineEdit();
    // The editor is 560 wide in this fixture, far more than the field needs, so the width shows
    // the limit at work.
    EXPECT_EQ(field->width(), 80) << "at most 80 wide, however wide the form";
    // Both reset buttons show the reset symbol in the accent colour.
    const QColor accent = editor->palette().color(QPalette::Highlight);
    EXPECT_TRUE(drawnIn(editor->framesReset(), accent));
    EXPECT_TRUE(drawnIn(editor->gateReset(), accent));
    // The advanced section's warning carries the warning symbol.
    auto* warning = editor->findChild<QLabel*>(QStringLiteral("advancedWarningSymbol"));
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->property("kestrinSymbol").toString(), "exclamationmark.triangle.fill");
    // Numbers outside 1 to 30 are refused and not moved to the nearest limit, unlike the channel
    // field: 31 leaves the stored 5 and does not become 30.
    for (const char* refused : {"0", "31", "-4"}) {
        typeInto(field, QString::fromLatin1(refused));
        EXPECT_EQ(connection->numberFramesToFreewheel(), 5u) << refused;
    }
    // A number other than the default, so the reset that follows has something to undo.
    typeInto(field, QStringLiteral("12"));
    EXPECT_EQ(connection->numberFramesToFreewheel(), 12u);
    QTest::mouseClick(editor->framesReset(), Qt::LeftButton);
    EXPECT_EQ(connection->numberFramesToFreewheel(), 5u);
    // 9 is neither the default 5 nor the earlier 12, so the last check can tell a kept number from
    // one that was reset.
    typeInto(field, QStringLiteral("9"));
    // Off again: the row waits, the number stays.
    QTest::mouseClick(editor->freewheelRow()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(connection->freewheel());
    EXPECT_FALSE(editor->framesRow()->isEnabled());
    EXPECT_EQ(connection->numberFramesToFreewheel(), 9u);
}

TEST_F(LTCEditorTest, TheSliderSwitchesTheGateOffBelowItsMinimumAndTheResetBringsItBack) {
    // A slider position with the gate it must store and the label it must show. Off is stored as
    // the lowest float, not as a separate flag.
    struct Case {
        int position; // hundredths of a decibel
        float gate;
        QString text;
    };
    // Positions round to whole decibels, halves away from zero: -6050 is -60.5 and gives -61,
    // while -6049 gives -60. Off is decided before rounding: -12030 is -120.3, which would round
    // to -120, but it lies below -12000 and so switches the gate off.
    const Case cases[] = {
        {-12100, std::numeric_limits<float>::lowest(), QStringLiteral("-∞ dB")},
        {-12030, std::numeric_limits<float>::lowest(), QStringLiteral("-∞ dB")},
        {-12000, -120, QStringLiteral("-120 dB")},
        {-6050, -61, QStringLiteral("-61 dB")},
        {-6049, -60, QStringLiteral("-60 dB")},
        {-500, -5, QStringLiteral("-5 dB")},
    };
    for (const auto& c : cases) {
        editor->gateSlider()->setValue(c.position);
        EXPECT_EQ(connection->gateValueInDecibels(), c.gate) << c.position;
        EXPECT_EQ(editor->gateLabel()->text(), Texts::connectionLTCAudioGateLabel(c.text).resolved()) << c.position;
    }
    // The last row left the gate at -5 dB. The reset must move the slider's value, the gate in use
    // and the widget together, so all three are checked.
    QTest::mouseClick(editor->gateReset(), Qt::LeftButton);
    EXPECT_EQ(connection->gateValueInDecibelsSlider(), -60.0f);
    EXPECT_EQ(connection->gateValueInDecibels(), -60.0f);
    EXPECT_EQ(editor->gateSlider()->value(), -6000);
}

using test::GrantedAccess;

// An operator adds the connection in the settings window and picks the
// sound server's source and the channel: the show keeps both.
class LTCSettingsWindowTest : public test::DesktopHomeTest {
protected:
    // Brings up the program as an operator has it. The permissions model goes in before start,
    // since starting is what sets the capture source running, and the window comes last because it
    // is built on the coordinator, the scene and the commands.
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        // The capture source lists the sound server's sources once it runs.
        coordinator_->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator_->start(false);
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        // Clicks and visibility checks need a window that is really on screen, so the setup stops
        // here if it does not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // Empties the connections so that a test can count on the one it adds being the first and
        // only one.
        coordinator_->portableSettings()->setConnections({});
    }
    // Takes things down against the order of setup: the window first, as it refers to the three
    // others. The coordinator is stopped and given a short turn of the event loop before it is
    // destroyed, so events queued by stopping still find it.
    void TearDown() override {
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(LTCSettingsWindowTest, AnAddedConnectionTakesTheChosenSourceAndChannel) {
    auto& view = coordinator_->recordingModel()->view();
    // The sound server's sources, as the capture source lists them.
    ASSERT_TRUE(test::spinUntil([&] { return !view.audioCaptureDevicesList().empty(); }, 5s))
        << "no sound server source listed (scripts/test-services starts one)";
    // The page is selected before the settings window opens, so it comes up on the connections.
    scene_->setSettingsSidebarItem(SettingsRootItem::connections);
    window_->menus()->settingsAction()->trigger();
    SettingsHome* settings = window_->settingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    auto& list = *qobject_cast<SettingsConnections*>(settings->pageViews(SettingsRootItem::connections).content);
    QAction* add = list.addButton()->addMenu()->action(ConnectionKind::linearTimecode);
    ASSERT_NE(add, nullptr);
    add->trigger();
    auto& document = *coordinator_->portableSettings();
    // The menu action adds the connection at once, without waiting. The cast below then makes sure
    // it is of the LTC kind.
    ASSERT_EQ(document.connections().size(), 1u);
    auto made = std::dynamic_pointer_cast<LTCConnection>(document.connections().front().connection);
    ASSERT_NE(made, nullptr);

    auto& detail = *qobject_cast<SettingsConnectionsDetail*>(settings->pageViews(SettingsRootItem::connections).detail);
    ASSERT_NE(detail.editor(), nullptr);
    auto* editor = qobject_cast<LTCConnectionEditor*>(detail.editor()->form());
    ASSERT_NE(editor, nullptr);
    // A copy, not a reference: the list can be replaced while the test waits, and the later checks
    // need the entry that was chosen.
    const DiscoveredAudioDevice source = view.audioCaptureDevicesList().front();
    QComboBox* picker = editor->audioInput()->devicePicker();
    const int row = picker->findText(source.name);
    ASSERT_GE(row, 0) << source.name.toStdString();
    picker->setCurrentIndex(row);
    Q_EMIT picker->activated(row);
    // The channel is entered twice, and the second one, 2, must reach the connection and the file.
    typeInto(editor->audioInput()->channelField(), QStringLiteral("1"));
    typeInto(editor->audioInput()->channelField(), QStringLiteral("2"));
    EXPECT_EQ(made->audioCaptureDevice(), source.device);
    EXPECT_EQ(made->audioChannel(), 2);
    // The running handler follows the edit and reads the source.
    EXPECT_TRUE(test::spinUntil([&] { return made->info().status() == ConnectionStatus::listening(); }, 5s))
        << plainText(made->info().status());
    // The show written to disk holds them.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            // Loaded afresh from disk on every round. A file not yet there or without connections
            // means try again, and the source and channel must both match, as an earlier save may
            // hold just one of the edits.
            const auto saved = PortableSettings::loadShared(document.supportDirectory());
            if (!saved || saved->connections().empty()) return false;
            auto stored = std::dynamic_pointer_cast<LTCConnection>(saved->connections().front().connection);
            return stored && stored->audioChannel() == 2 && stored->audioCaptureDevice() == source.device;
        },
        5s));
}

// The settings window while a recording runs: of the LTC connection's
// detail only the sound source's information and options buttons take a
// click; their popovers open with their contents disabled.
class LTCRecordingLockTest : public test::DesktopHomeTest {
protected:
    // The coordinator is not started here and gets no permissions model: the test fills in the
    // sources and the recording state itself, so it needs no sound server.
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        coordinator_->deviceSettings()->setOnboarding(DeviceSettings::Onboarding{0});
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        coordinator_->portableSettings()->setConnections({});
    }
    void TearDown() override {
        window_.reset();
        commands_.reset();
        scene_.reset();
        coordinator_->stop(true);
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(LTCRecordingLockTest, BothPopoversOpenDuringARecordingWithTheirContentsDisabled) {
    auto& view = coordinator_->recordingModel()->view();
    // Put straight into the view model, so that the card and the sender, the two sources with a
    // button, are both listed.
    view.setAudioCaptureDevicesList({microphone(), card(), sender()});
    auto connection = std::dynamic_pointer_cast<LTCConnection>(
        coordinator_->portableSettings()->addConnection(ConnectionKind::linearTimecode));
    ASSERT_NE(connection, nullptr);
    connection->setAudioCaptureDevice(card().device);
    // The new connection is selected before the window opens, so its editor is there as soon as
    // the detail is shown.
    scene_->setSettingsConnectionsItems({SettingsConnectionsItem::connection(connection->id())});
    scene_->setSettingsSidebarItem(SettingsRootItem::connections);
    window_->menus()->settingsAction()->trigger();
    SettingsHome* settings = window_->settingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    auto& detail = *qobject_cast<SettingsConnectionsDetail*>(settings->pageViews(SettingsRootItem::connections).detail);
    ASSERT_NE(detail.editor(), nullptr);
    auto* editor = qobject_cast<LTCConnectionEditor*>(detail.editor()->form());
    ASSERT_NE(editor, nullptr);
    LTCAudioCaptureDeviceEditor& input = *editor->audioInput();

    // The recording starts with the editor already open, so the lock has to reach widgets that
    // exist. The return to this connection further down covers an editor opened under the lock.
    view.setRecordingButtonState(RecordButtonState::started);
    QTest::mouseClick(input.optionsButton(), Qt::LeftButton);
    ASSERT_NE(input.optionsPopup(), nullptr);
    EXPECT_TRUE(input.optionsPopup()->isVisible());
    EXPECT_FALSE(input.optionsPopup()->isEnabled());
    input.optionsPopup()->close();
    // Everything else takes no input.
    for (QWidget* control : std::initializer_list<QWidget*>{
             input.devicePicker(), input.channelField(), editor->freewheelRow()->toggle(), editor->gateSlider(),
             editor->gateReset(), detail.deleteButton(), detail.duplicateButton()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    // Set on the connection, as the picker is disabled during the recording. The editor must still
    // follow and swap the options button for the information button.
    connection->setAudioCaptureDevice(sender().device);
    ASSERT_TRUE(input.infoButton()->isVisible());
    QTest::mouseClick(input.infoButton(), Qt::LeftButton);
    ASSERT_NE(input.infoPopup(), nullptr);
    EXPECT_TRUE(input.infoPopup()->isVisible());
    EXPECT_FALSE(input.infoPopup()->isEnabled());
    input.infoPopup()->close();

    // Another kind's editor, chosen during the recording, is locked whole.
    auto other = coordinator_->portableSettings()->addConnection(ConnectionKind::customOSC);
    ASSERT_NE(other, nullptr);
    scene_->setSettingsConnectionsItems({SettingsConnectionsItem::connection(other->id())});
    ASSERT_NE(detail.editor(), nullptr);
    ASSERT_NE(detail.editor()->form(), nullptr);
    // This kind has no button to leave open, so its form is disabled as a whole, where the LTC
    // form disables its controls one by one.
    EXPECT_FALSE(detail.editor()->form()->isEnabled());
    scene_->setSettingsConnectionsItems({SettingsConnectionsItem::connection(connection->id())});
    // Selecting the other connection replaced the form, so editor is fetched again and the earlier
    // input reference is not used past this point.
    editor = qobject_cast<LTCConnectionEditor*>(detail.editor()->form());
    ASSERT_NE(editor, nullptr);
    LTCAudioCaptureDeviceEditor& again = *editor->audioInput();
    // An editor opened while the recording runs must start with the same split: the information
    // button takes a click, the picker does not.
    EXPECT_TRUE(again.infoButton()->isEnabled());
    EXPECT_FALSE(again.devicePicker()->isEnabled());

    // Stopped: all of it takes input again.
    view.setRecordingButtonState(RecordButtonState::stopped);
    for (QWidget* control : std::initializer_list<QWidget*>{
             again.devicePicker(), again.channelField(), editor->freewheelRow()->toggle(), editor->gateSlider(),
             detail.deleteButton(), detail.duplicateButton()})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // The same click as during the recording, now with the popup's contents enabled, which shows
    // that the lock was lifted from them as well.
    QTest::mouseClick(again.infoButton(), Qt::LeftButton);
    ASSERT_NE(again.infoPopup(), nullptr);
    EXPECT_TRUE(again.infoPopup()->isEnabled());
    again.infoPopup()->close();
}

} // namespace
} // namespace ltc_connection_editor_test
} // namespace kestrin
