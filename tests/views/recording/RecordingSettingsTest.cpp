// The recording settings page driven through the settings window over the
// coordinator's own models: a camera, a size or a rate chosen in the page
// reaches the per-computer settings, the show document and the recording
// model; the file-name chips and the folders store what the operator chose;
// showing the page writes nothing; a source that refuses shows why.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "app/ui/SettingsItemsCoding.h"
#include "app/ui/SettingsViewAlert.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingTexts.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/capture/CaptureDeviceEditors.h"
#include "views/capture/CaptureDeviceLists.h"
#include "views/forms/CustomComponentEditorHorizontal.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"
#include "views/main/CaptureActiveDeviceSummary.h"
#include "views/main/MainMenus.h"
#include "views/main/MainWindow.h"
#include "views/recording/RecordingNameEditor.h"
#include "views/recording/SettingsRecording.h"
#include "views/recording/SettingsRecordingOutput.h"
#include "views/recording/SettingsRecordingVideoCapture.h"
#include "views/settings/SettingsHome.h"

#include "support/AccentPixels.h"
#include "support/FakeCaptureFrameworks.h"
#include "support/Fixtures.h"
#include "support/HandClock.h"
#include "support/InkBox.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

FrameRateRange fixedRange(std::int32_t rate, std::int64_t value = 1) {
    return FrameRateRange{MediaTime{value, rate}, MediaTime{value, rate}, std::nullopt};
}
const FrameRateRange oneToThirty{MediaTime{1, 30}, MediaTime{1, 1}, std::nullopt};

DiscoveredVideoDevice camera(const QString& id, const QString& name, CaptureFramework framework = CaptureFramework::avFoundation) {
    DiscoveredVideoDevice device;
    device.device = VideoCaptureDevice{framework, id, false, {}};
    device.name = name;
    device.resolutions = std::vector<VideoDimensions>{{1280, 720}, {1920, 1080}};
    device.formats = std::vector<VideoDeviceFormat>{
        {{1280, 720}, {fixedRange(25), fixedRange(30)}, false},
        {{1920, 1080}, {fixedRange(25), oneToThirty}, true},
    };
    return device;
}

// ---- The lists and pickers as pure functions ----

TEST(CaptureDeviceListTest, GroupsByFrameworkAndKeepsAStoredSourceTheFrameworksDoNotList) {
    using Kind = VideoCaptureDeviceListItem::Kind;
    const auto avf = camera("cam", "Cam");
    const auto avf2 = camera("cam2", "Cam 2");
    const auto card = camera("card", "Card", CaptureFramework::blackmagic);
    const auto ndi = camera("ndi", "Stage (Cam 1)", CaptureFramework::ndi);
    VideoCaptureDevice otherOptions = avf.device;
    otherOptions.hasOptions = true;
    otherOptions.options.connection = "HDMI";
    struct Case {
        const char* name;
        std::vector<DiscoveredVideoDevice> discovered;
        VideoCaptureDevice stored;
        std::vector<std::pair<Kind, QString>> expected;
    };
    const QString missing = localized("SETTINGS_RECORDING_VIDEO_CAPTURE_DEVICE_MISSING_LABEL");
    const std::vector<Case> cases{
        {"nothing discovered", {}, avf.device, {{Kind::missing, missing}}},
        {"stored is listed", {avf, avf2}, avf2.device, {{Kind::device, "Cam"}, {Kind::device, "Cam 2"}}},
        {"frameworks in fixed order",
         {ndi, card, avf},
         avf.device,
         {{Kind::device, "Cam"},
          {Kind::separator, {}},
          {Kind::heading, localized("CAPTURE_FRAMEWORK_BLACKMAGIC_HEADING")},
          {Kind::device, "Card"},
          {Kind::separator, {}},
          {Kind::heading, localized("CAPTURE_FRAMEWORK_NDI_HEADING")},
          {Kind::device, "Stage (Cam 1)"}}},
        {"only NDI", {ndi}, ndi.device, {{Kind::heading, localized("CAPTURE_FRAMEWORK_NDI_HEADING")}, {Kind::device, "Stage (Cam 1)"}}},
        {"same source with other options",
         {avf},
         otherOptions,
         {{Kind::missing, missing}, {Kind::separator, {}}, {Kind::device, "Cam"}}},
    };
    for (const auto& c : cases) {
        const auto items = videoCaptureDeviceList(c.discovered, c.stored);
        std::vector<std::pair<Kind, QString>> got;
        for (const auto& item : items) got.emplace_back(item.kind, item.text);
        EXPECT_EQ(got, c.expected) << c.name;
        // The picker shows the stored source as current, whatever the case.
        QComboBox picker;
        const int current = fillCaptureDevicePicker(picker, items, c.stored, true);
        ASSERT_GE(current, 0) << c.name;
        EXPECT_EQ(items[std::size_t(picker.itemData(current).toInt())].value, c.stored) << c.name;
        // Each source shows its framework's icon, 21 wide; a camera the plain camera.
        EXPECT_EQ(picker.iconSize(), QSize(21, 21)) << c.name;
        for (int row = 0; row < picker.count(); ++row) {
            if (picker.itemText(row) != QLatin1String("Cam")) continue;
            const QImage shown = picker.itemIcon(row).pixmap(QSize(21, 21)).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage camera = recordingSymbol(AppSymbol::recordingFrameworkAVFVideo,
                                                  picker.palette().color(QPalette::Text), QSize(21, 21))
                                      .toImage()
                                      .convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(shown, camera) << c.name;
        }
    }
    EXPECT_STREQ(systemName(AppSymbol::recordingFrameworkAVFVideo), "camera");
}

TEST(FormatPickerEntriesTest, StandardSizesAndCommonRatesComeFirstTheRestInASection) {
    const auto sizes = resolutionPickerEntries({{640, 480}, {1920, 1080}, {1280, 720}, {1920, 1440}}, Resolution(1280, 720));
    std::vector<std::optional<Resolution>> values;
    for (const auto& e : sizes) values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<std::optional<Resolution>>{Resolution(1280, 720), Resolution(1920, 1080), std::nullopt,
                                                              Resolution(640, 480), Resolution(1920, 1440)}));
    // A selection the source does not offer stands first; 0 x 0 reads unknown.
    const auto unknown = resolutionPickerEntries({{1280, 720}}, Resolution(0, 0));
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(unknown[0].text, localized("SETTINGS_RECORDING_RESOLUTION_UNKNOWN_LABEL"));

    const auto rates = frameRatePickerEntries({fixedRange(12), fixedRange(30000, 1001), oneToThirty, fixedRange(60)},
                                              fixedRange(24));
    std::vector<QString> texts;
    for (const auto& e : rates) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<QString>{"24 fps", "29.97 fps", "60 fps",
                                           localized("SETTINGS_RECORDING_FRAME_RATE_RANGE_OTHER_SECTION_TITLE"),
                                           "12 fps", "1-30 fps"}));
}

TEST(AudioCodecAdvisoryTest, NamesWhatTheCodecCannotTakeOfTheSource) {
    struct Case {
        RecordingAudioCodec codec;
        std::optional<bool> rate;
        std::int64_t channels;
        std::optional<std::string> key;
        bool valid;
    };
    const std::vector<Case> cases{
        {RecordingAudioCodec::aac, true, 2, std::nullopt, true},
        {RecordingAudioCodec::aac, std::nullopt, 6, "SETTINGS_RECORDING_AUDIO_CHANNEL_AAC_BAND_LIMITED_ADVISORY", true},
        {RecordingAudioCodec::aac, true, 8, "SETTINGS_RECORDING_AUDIO_CHANNEL_AAC_BAND_LIMITED_ADVISORY", true},
        {RecordingAudioCodec::aac, true, 9, "SETTINGS_RECORDING_AUDIO_CHANNEL_UNSUPPORTED_ADVISORY", false},
        {RecordingAudioCodec::linearPCM, true, 256, std::nullopt, true},
        {RecordingAudioCodec::linearPCM, true, 257, "SETTINGS_RECORDING_AUDIO_CHANNEL_UNSUPPORTED_ADVISORY", false},
        {RecordingAudioCodec::aac, false, 2, "SETTINGS_RECORDING_AUDIO_FORMAT_CODEC_INCOMPATIBLE_WARNING", false},
        {RecordingAudioCodec::aac, false, 9, "SETTINGS_RECORDING_AUDIO_MULTIPLE_ISSUES_WARNING", false},
    };
    for (const auto& c : cases) {
        const auto advisory = audioCodecAdvisory(c.codec, c.rate, c.channels);
        ASSERT_EQ(advisory.has_value(), c.key.has_value()) << c.channels;
        if (!advisory) continue;
        EXPECT_EQ(advisory->text.key, *c.key) << c.channels;
        EXPECT_EQ(advisory->isValid, c.valid) << c.channels;
    }
    const auto unsupported = audioCodecAdvisory(RecordingAudioCodec::aac, true, 9);
    EXPECT_TRUE(unsupported->text.resolved().contains("AAC"));
    EXPECT_TRUE(unsupported->text.resolved().contains("8"));
}

// How many pixels of the check box's mark are in the accent colour (the
// style shades it a little darker).
int accentPixels(QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    const QImage image = box.grab(indicator).toImage();
    const QColor accent = box.palette().color(QPalette::Active, QPalette::Highlight);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.hsvSaturation() > 80 && std::abs(pixel.hsvHue() - accent.hsvHue()) < 12) ++count;
        }
    }
    return count;
}

// ---- The page in the settings window ----

class RecordingSettingsTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        ASSERT_NE(coordinator_->recordingModel(), nullptr);
        ASSERT_NE(coordinator_->deviceSettings(), nullptr);
        model().deviceApplication().setDeviceChangeDelay(20ms);
        // What a new show and a new computer start with.
        Recording fresh = document().recording();
        fresh.videoCodec = RecordingVideoCodec::h264;
        fresh.quality = RecordingQuality::high;
        fresh.audioCodec = RecordingAudioCodec::aac;
        fresh.stopWhenLowStorage = true;
        document().setRecording(fresh);
        device().setRecentDirectories({});
        device().videoCaptureDeviceConfiguration().setMirrorH(false);
        device().videoCaptureDeviceConfiguration().setMirrorV(false);
        for (const auto location : {FileArchive::Location::recording, FileArchive::Location::snapshot,
                                    FileArchive::Location::cueSnapshot})
            device().setArchive(location, FileArchive::defaultArchive());
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        commands_ = std::make_unique<SettingsDocumentCommands>(*coordinator_, picker_);
        window_ = std::make_unique<MainWindow>(*coordinator_, *scene_, *commands_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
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

    PortableSettings& document() const { return *coordinator_->portableSettings(); }
    RecordingModel& model() const { return *coordinator_->recordingModel(); }
    RecordingViewModel& view() const { return model().view(); }
    DeviceSettings& device() const { return *coordinator_->deviceSettings(); }

    SettingsRecordingDetail* open(SettingsRecordingItem item) {
        scene_->setSettingsSidebarItem(SettingsRootItem::recording);
        scene_->setSettingsRecordingItem(item);
        window_->menus()->settingsAction()->trigger();
        auto* settings = window_->settingsWindow();
        if (!settings || !QTest::qWaitForWindowExposed(settings)) return nullptr;
        return qobject_cast<SettingsRecordingDetail*>(settings->pageViews(SettingsRootItem::recording).detail);
    }

    // A sound interface of 48 and 96 kHz at 24 bits, capturing at 48 kHz.
    void captureFromInterfaceAt48k() {
        DiscoveredAudioDevice source;
        source.device = AudioCaptureDevice{CaptureFramework::avFoundation, "interface", false, {}};
        source.name = "Interface";
        source.supportsFormats = true;
        source.sampleRates = std::vector<SampleRate>{{48000}, {96000}};
        const BitDepth twentyFour{24, false};
        source.formats = std::vector<AudioDeviceFormat>{{{48000}, twentyFour, {}}, {{96000}, twentyFour, {}}};
        view().setAudioCaptureDevicesList({source});
        view().setActiveAudioCaptureDeviceEntry(source);
        view().setActiveAudioCaptureSampleRate(SampleRate{48000});
        view().setActiveAudioCaptureBitDepth(twentyFour);
    }

    // Two cameras the capture frameworks report, the first one capturing.
    void discoverCameras() {
        const auto first = camera("cam-a", "Camera A");
        view().setVideoCaptureDevicesList({first, camera("cam-b", "Camera B")});
        view().setActiveVideoCaptureDeviceEntry(first);
        select(first.device);
        Recording recording = document().recording();
        recording.resolution = VideoDimensions{1920, 1080};
        recording.frameRate.reset();
        document().setRecording(recording);
        view().setVideoSelectedResolution(Resolution(1920, 1080));
    }

    // Stores the source and waits until the recording model has switched to
    // it: the screen shows the change under way until it has ended.
    void select(const VideoCaptureDevice& source) {
        if (device().videoCaptureDevice() == source) return;
        device().setVideoCaptureDevice(source);
        ASSERT_TRUE(test::spinUntil([&] { return view().videoChangesInProgress(); }, 3000ms));
        ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    }

    static void pick(QComboBox* picker, const QString& text) {
        ASSERT_NE(picker, nullptr);
        const int row = picker->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        picker->setCurrentIndex(row);
        Q_EMIT picker->activated(row);
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    ScriptedFilePicker picker_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    std::unique_ptr<MainWindow> window_;
};

// The capture row shows a display with an arrow pointing down in its
// screen; the general page's device row shows the display alone.
TEST_F(RecordingSettingsTest, TheCaptureRowShowsADisplayWithAnArrowDown) {
    ASSERT_NE(open(SettingsRecordingItem::general), nullptr);
    auto* list = window_->settingsWindow()->findChild<SettingsRecording*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(1)->text(), localized("COMMON_SETTINGS_RECORDING_CAPTURE_TITLE"));
    const QImage icon = list->item(1)->icon().pixmap(QSize(18, 18)).toImage();
    ASSERT_FALSE(icon.isNull());
    // Down the middle column: the screen's top edge, then the arrow's shaft
    // inside the screen.
    const int x = icon.width() / 2;
    int inked = 0;
    for (int y = icon.height() / 4; y <= icon.height() / 2; ++y)
        if (qAlpha(icon.pixel(x, y)) > 128) ++inked;
    EXPECT_GE(inked, 4);
}

// The output row shows the filled record circle: a disc whose centre dot a
// clear ring parts from its rim, along the row through the middle.
TEST_F(RecordingSettingsTest, TheOutputRowShowsTheFilledRecordCircle) {
    ASSERT_NE(open(SettingsRecordingItem::general), nullptr);
    auto* list = window_->settingsWindow()->findChild<SettingsRecording*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), localized("COMMON_SETTINGS_RECORDING_OUTPUT_TITLE"));
    const QImage icon = list->item(2)->icon().pixmap(QSize(18, 18)).toImage();
    ASSERT_FALSE(icon.isNull());
    const int middle = icon.height() / 2;
    const auto inked = [&](int x) { return qAlpha(icon.pixel(x, middle)) > 128; };
    const int centre = icon.width() / 2;
    int x = centre;
    ASSERT_TRUE(inked(x)) << "the dot";
    while (x < icon.width() && inked(x)) ++x;
    const int ringStart = x;
    while (x < icon.width() && !inked(x)) ++x;
    EXPECT_GT(ringStart, centre);
    EXPECT_LT(x, icon.width()) << "a rim past the clear ring";
    EXPECT_GT(x, ringStart) << "a clear ring between dot and rim";
}

// Control-clicking the selected sub-page empties the selection: the detail
// takes the none text as its title and shows it as a plain row at its top.
TEST_F(RecordingSettingsTest, DeselectingTheSubPageShowsTheNoneTextAsAPlainRow) {
    auto* detail = open(SettingsRecordingItem::general);
    ASSERT_NE(detail, nullptr);
    auto* list = window_->settingsWindow()->findChild<SettingsRecording*>();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(scene_->settingsRecordingItem(), std::nullopt);
    EXPECT_EQ(detail->titleLabel()->text(), localized("SETTINGS_RECORDING_NONE_INFO"));
    auto* none = detail->findChild<QLabel*>("settingsRecordingNone");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), localized("SETTINGS_RECORDING_NONE_INFO"));
    const QRect ink = test::inkBox(*none);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.left(), 30);
    EXPECT_LT(ink.top(), 30);
}

TEST_F(RecordingSettingsTest, ShowingEverySubPageWritesNothing) {
    discoverCameras();
    const Recording before = document().recording();
    const VideoCaptureDevice video = device().videoCaptureDevice();
    const AudioCaptureDevice audio = device().audioCaptureDevice();
    QSignalSpy documentWrites(&document(), &PortableSettings::recordingChanged);
    QSignalSpy videoWrites(&device(), &DeviceSettings::videoCaptureDeviceChanged);
    QSignalSpy archiveWrites(&device(), &DeviceSettings::recordingArchiveChanged);
    auto* detail = open(SettingsRecordingItem::general);
    ASSERT_NE(detail, nullptr);
    // A new window opens the page on its general sub-page.
    EXPECT_NE(detail->generalPage(), nullptr);
    for (const auto item : {SettingsRecordingItem::capture, SettingsRecordingItem::output, SettingsRecordingItem::general}) {
        scene_->setSettingsRecordingItem(item);
        test::spinFor(30ms);
        EXPECT_EQ(detail->titleLabel()->text(), SettingsItems::title(item));
    }
    scene_->setSettingsRecordingItem(std::nullopt);
    EXPECT_EQ(detail->titleLabel()->text(), localized("SETTINGS_RECORDING_NONE_INFO"));
    test::spinFor(300ms);
    EXPECT_EQ(documentWrites.count(), 0);
    EXPECT_EQ(videoWrites.count(), 0);
    EXPECT_EQ(archiveWrites.count(), 0);
    EXPECT_EQ(document().recording().encode(), before.encode());
    EXPECT_EQ(device().videoCaptureDevice(), video);
    EXPECT_EQ(device().audioCaptureDevice(), audio);
    EXPECT_FALSE(view().videoChangesInProgress());
}

TEST_F(RecordingSettingsTest, ChoosingACameraStoresItAndHasTheRecordingModelSwitch) {
    discoverCameras();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* page = detail->capturePage();
    ASSERT_NE(page, nullptr);
    auto* editor = page->videoSection()->deviceEditor();
    EXPECT_EQ(editor->picker()->currentText(), "Camera A");

    QSignalSpy inProgress(&view(), &RecordingViewModel::videoChangesInProgressChanged);
    pick(editor->picker(), "Camera B");
    EXPECT_EQ(device().videoCaptureDevice().uniqueId, "cam-b");
    // The model marks the switch, during which the section takes no change.
    ASSERT_TRUE(test::spinUntil([&] { return view().videoChangesInProgress(); }, 2000ms));
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_TRUE(page->videoSection()->progressInfo()->isVisibleTo(page));
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    EXPECT_TRUE(editor->isEnabled());

    // A flip writes the camera's configuration at once.
    auto* section = page->videoSection();
    ASSERT_FALSE(device().videoCaptureDeviceConfiguration().mirrorH());
    QTest::mouseClick(section->flipHorizontal(), Qt::LeftButton);
    EXPECT_TRUE(device().videoCaptureDeviceConfiguration().mirrorH());
    EXPECT_FALSE(device().videoCaptureDeviceConfiguration().mirrorV());
    section->edit();
    EXPECT_FALSE(section->flipVertical()->isEnabled());
    section->cancel();

    // The stored source gone from the frameworks: the missing entry stands first and is current.
    view().setVideoCaptureDevicesList({camera("cam-a", "Camera A")});
    test::spinFor(30ms);
    EXPECT_EQ(editor->picker()->currentText(), localized("SETTINGS_RECORDING_VIDEO_CAPTURE_DEVICE_MISSING_LABEL"));
    EXPECT_FALSE(editor->optionsButton()->isVisibleTo(editor));
}

TEST_F(RecordingSettingsTest, AResolutionPickedWhileViewingReachesTheShowDocumentAtTheDevicesOwnRate) {
    discoverCameras();
    Recording withRate = document().recording();
    withRate.frameRate = RecordingFrameRate{fixedRange(25), 25, 1};
    document().setRecording(withRate);
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* section = detail->capturePage()->videoSection();
    EXPECT_EQ(section->frameRateRow()->valueLabel()->text().right(1), "*");
    pick(section->resolutionRow()->picker(), Resolution::displayName(1280, 720));
    EXPECT_TRUE(view().videoChangesInProgress());
    ASSERT_TRUE(test::spinUntil([&] { return document().recording().resolution == VideoDimensions{1280, 720}; }, 2000ms));
    EXPECT_FALSE(document().recording().frameRate.has_value());
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
}

TEST_F(RecordingSettingsTest, AdvancedEditAppliesSizeAndRateTogetherAndCancelWritesNothing) {
    discoverCameras();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* section = detail->capturePage()->videoSection();
    ASSERT_TRUE(section->editButton()->isEnabled());

    // Cancel: a size picked in edit mode goes back, nothing is stored.
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    ASSERT_TRUE(section->isEditing());
    pick(section->resolutionRow()->picker(), Resolution::displayName(1280, 720));
    test::spinFor(350ms);
    EXPECT_EQ(document().recording().resolution, (VideoDimensions{1920, 1080}));
    QTest::mouseClick(section->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(section->isEditing());
    EXPECT_EQ(view().videoSelectedResolution(), Resolution(1920, 1080));
    test::spinFor(350ms);
    EXPECT_EQ(document().recording().resolution, (VideoDimensions{1920, 1080}));
    EXPECT_FALSE(document().recording().frameRate.has_value());

    // Escape cancels wherever the focus is in the window.
    QWidget* elsewhere = detail->capturePage()->audioSection()->editButton();
    ASSERT_FALSE(section->isAncestorOf(elsewhere));
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    ASSERT_TRUE(section->isEditing());
    pick(section->resolutionRow()->picker(), Resolution::displayName(1280, 720));
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    EXPECT_FALSE(section->isEditing());
    EXPECT_EQ(view().videoSelectedResolution(), Resolution(1920, 1080));

    // A variable range at an exact rate typed as numerator and denominator.
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    ASSERT_TRUE(section->isEditing());
    auto* rates = section->frameRateRow();
    pick(rates->rangePicker(), "1-30 fps");
    EXPECT_EQ(view().videoSelectedNumerator(), 30);
    EXPECT_EQ(view().videoSelectedDenominator(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return rates->numeratorRow()->isVisibleTo(rates); }, 1000ms));
    EXPECT_EQ(rates->rateText()->text(), "30");
    EXPECT_EQ(rates->intervalText()->text(), "0.0333");
    // One grid of two columns: the five labels, and the five values, each
    // stand at the trailing edge of their column.
    const auto rightEdge = [rates](const QWidget* widget) { return widget->mapTo(rates, QPoint(widget->width(), 0)).x(); };
    std::vector<int> labelEdges;
    for (const char* key : {"SETTINGS_RECORDING_FRAME_RATE_RANGE_LABEL", "SETTINGS_RECORDING_FRAME_RATE_NUMERATOR_LABEL",
                            "SETTINGS_RECORDING_FRAME_RATE_DENOMINATOR_LABEL", "SETTINGS_RECORDING_FRAME_RATE_FPS_LABEL",
                            "SETTINGS_RECORDING_FRAME_RATE_INTERVAL_LABEL"}) {
        for (const QLabel* label : rates->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == localized(key)) labelEdges.push_back(rightEdge(label));
    }
    ASSERT_EQ(labelEdges.size(), 5u);
    EXPECT_EQ(std::count(labelEdges.begin(), labelEdges.end(), labelEdges.front()), 5) << "labels at one trailing edge";
    const std::vector<int> valueEdges{rightEdge(rates->rangePicker()), rightEdge(rates->numeratorRow()->stepper()),
                                      rightEdge(rates->denominatorRow()->stepper()), rightEdge(rates->rateText()),
                                      rightEdge(rates->intervalText())};
    EXPECT_EQ(std::count(valueEdges.begin(), valueEdges.end(), valueEdges.front()), 5) << "values at one trailing edge";
    EXPECT_LT(labelEdges.front(), rates->rangePicker()->mapTo(rates, QPoint(0, 0)).x());
    QLineEdit* numerator = rates->numeratorRow()->field()->lineEdit();
    EXPECT_EQ(numerator->width(), 100);
    EXPECT_EQ(rates->denominatorRow()->field()->lineEdit()->width(), 100);
    numerator->setFocus();
    numerator->selectAll();
    QTest::keyClicks(numerator, "31");
    QTest::keyClick(numerator, Qt::Key_Return);
    EXPECT_EQ(view().videoSelectedNumerator(), 31);
    // Outside the range: Apply stays disabled, and Return applies nothing.
    EXPECT_FALSE(section->editButton()->isEnabled());
    EXPECT_TRUE(section->isEditing());
    numerator->selectAll();
    QTest::keyClicks(numerator, "24");
    // Return takes the number, then applies.
    QTest::keyClick(numerator, Qt::Key_Return);
    EXPECT_EQ(view().videoSelectedNumerator(), 24);
    EXPECT_FALSE(section->isEditing());
    ASSERT_TRUE(test::spinUntil([&] { return document().recording().frameRate.has_value(); }, 2000ms));
    const RecordingFrameRate stored = *document().recording().frameRate;
    EXPECT_EQ(stored.range, oneToThirty);
    EXPECT_EQ(stored.numerator, 24);
    EXPECT_EQ(stored.denominator, 1);
    EXPECT_EQ(document().recording().resolution, (VideoDimensions{1920, 1080}));
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));

    // Reset returns the rate to the device's own choice.
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    QTest::mouseClick(section->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(section->isEditing());
    EXPECT_FALSE(document().recording().frameRate.has_value());
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    // With no rate stored, Reset still saves the document.
    device().setNeedsSave(false);
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    QTest::mouseClick(section->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(section->isEditing());
    EXPECT_TRUE(device().needsSave());
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));

    // Return applies wherever the focus is in the window, too.
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    ASSERT_TRUE(section->isEditing());
    pick(rates->rangePicker(), "1-30 fps");
    ASSERT_TRUE(section->editButton()->isEnabled());
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_FALSE(section->isEditing());
    ASSERT_TRUE(test::spinUntil([&] { return document().recording().frameRate.has_value(); }, 2000ms));
    EXPECT_EQ(document().recording().frameRate->range, oneToThirty);
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    // Outside edit mode the keys are the other controls' own.
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_FALSE(section->isEditing());
    EXPECT_TRUE(document().recording().frameRate.has_value());
}

TEST_F(RecordingSettingsTest, ASourceThatRefusesIsReportedAsACaptureEventOnly) {
    // The cameras answer through the recording model as a device would; this
    // one refuses every other format.
    std::vector<std::string> log;
    test::FakeCameras cameras(log);
    cameras.present = {"cam-a", "cam-b"};
    RecordingFrameworkModel* own = model().deviceApplication().frameworkModel(CaptureFramework::avFoundation);
    model().deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, &cameras);
    // From another source, so that the model switches to the first camera.
    select(VideoCaptureDevice{CaptureFramework::avFoundation, "none", false, {}});
    discoverCameras();
    ASSERT_TRUE(
        test::spinUntil([&] { return model().screenMirror().videoCaptureDevice().uniqueId == "cam-a"; }, 3000ms))
        << testing::PrintToString(log);
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    // What the device now reports, after the switch.
    view().setActiveVideoCaptureDeviceEntry(camera("cam-a", "Camera A"));
    Recording recording = document().recording();
    recording.resolution = VideoDimensions{1920, 1080};
    document().setRecording(recording);
    view().setVideoSelectedResolution(Resolution(1920, 1080));
    cameras.videoFormatAnswer = VideoCaptureDeviceFormatError{VideoCaptureDeviceFormatError::Code::failedToChangeFormat, {}};

    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* section = detail->capturePage()->videoSection();
    ASSERT_NE(coordinator_->eventStore(), nullptr);
    const auto& events = coordinator_->eventStore()->events();
    const std::size_t before = events.size();
    pick(section->resolutionRow()->picker(), Resolution::displayName(1280, 720));
    ASSERT_TRUE(test::spinUntil([&] { return events.size() > before; }, 4000ms)) << testing::PrintToString(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "camera.applyVideoFormat(1280)"), log.end());
    EXPECT_EQ(events.front().category, AppEventCategory::capture);
    EXPECT_EQ(events.front().severity, AppEventSeverity::error);
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    // The section itself says nothing of it: no line of it shows the answer.
    const QString answer = events.front().message.resolved();
    for (auto* label : section->findChildren<QLabel*>()) {
        if (label->isVisibleTo(section)) {
            EXPECT_NE(label->text(), answer) << label->objectName().toStdString();
        }
    }
    EXPECT_FALSE(section->progressInfo()->isVisibleTo(section));
    model().deviceApplication().setFrameworkModel(CaptureFramework::avFoundation, own);
}

TEST_F(RecordingSettingsTest, TheAudioFormatIsEditedOnTheSelectionAndAppliedTogether) {
    DiscoveredAudioDevice source;
    source.device = AudioCaptureDevice{CaptureFramework::avFoundation, "interface", false, {}};
    source.name = "Interface";
    source.supportsFormats = true;
    source.sampleRates = std::vector<SampleRate>{{44100}, {48000}, {96000}};
    const BitDepth sixteen{16, false};
    const BitDepth twentyFour{24, false};
    source.formats = std::vector<AudioDeviceFormat>{
        {{48000}, sixteen, {RecordingAudioCodec::aac}}, {{48000}, twentyFour, {}}, {{96000}, twentyFour, {}}};
    view().setAudioCaptureDevicesList({source});
    view().setActiveAudioCaptureDeviceEntry(source);
    view().setActiveAudioCaptureSampleRate(SampleRate{48000});
    view().setActiveAudioCaptureBitDepth(sixteen);
    Recording recording = document().recording();
    recording.audioFormat.reset();
    document().setRecording(recording);

    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* audio = detail->capturePage()->audioSection();
    EXPECT_EQ(audio->sampleRateValue()->text(), SampleRate{48000}.label());
    EXPECT_EQ(audio->bitDepthValue()->text(), sixteen.label());
    ASSERT_TRUE(audio->editButton()->isEnabled());

    // Escape leaves edit mode with nothing written.
    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    ASSERT_TRUE(audio->isEditing());
    EXPECT_EQ(view().audioSelectedSampleRate(), SampleRate{48000});
    QTest::keyClick(audio, Qt::Key_Escape);
    EXPECT_FALSE(audio->isEditing());

    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    pick(audio->sampleRatePicker(), SampleRate{96000}.label());
    // 16 bits are not offered at 96 kHz: shown as missing, and Apply waits.
    EXPECT_EQ(audio->bitDepthPicker()->itemText(0),
              Texts::settingsRecordingCommonSelectionMissingLabel(sixteen.label()).resolved());
    EXPECT_FALSE(audio->editButton()->isEnabled());
    pick(audio->bitDepthPicker(), twentyFour.label());
    ASSERT_TRUE(audio->editButton()->isEnabled());
    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    EXPECT_FALSE(audio->isEditing());
    ASSERT_TRUE(test::spinUntil([&] { return document().recording().audioFormat.has_value(); }, 2000ms));
    EXPECT_EQ(*document().recording().audioFormat, (RecordingAudioFormat{SampleRate{96000}, twentyFour}));
    EXPECT_TRUE(audio->sampleRateValue()->text().endsWith("*"));

    // The layout switch writes at once, also while the change runs.
    QTest::mouseClick(audio->channelLayoutSwitch(), Qt::LeftButton);
    EXPECT_EQ(document().recording().assignAudioChannelLayout, audio->channelLayoutSwitch()->isChecked());

    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    QTest::mouseClick(audio->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(document().recording().audioFormat.has_value());
    EXPECT_FALSE(audio->sampleRateValue()->text().endsWith("*"));
    // With no format stored, Reset still saves the document.
    device().setNeedsSave(false);
    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    QTest::mouseClick(audio->resetButton(), Qt::LeftButton);
    EXPECT_FALSE(audio->isEditing());
    EXPECT_TRUE(device().needsSave());
}

// In edit mode the audio section's Return applies and Escape cancels
// wherever the focus is in the window, as the video section's do.
TEST_F(RecordingSettingsTest, TheAudioSectionsReturnAndEscapeWorkFromAnywhereInTheWindow) {
    captureFromInterfaceAt48k();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* audio = detail->capturePage()->audioSection();
    QWidget* elsewhere = window_->settingsWindow()->sidebar();
    ASSERT_FALSE(audio->isAncestorOf(elsewhere));

    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    ASSERT_TRUE(audio->isEditing());
    elsewhere->setFocus();
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    EXPECT_FALSE(audio->isEditing());
    EXPECT_FALSE(document().recording().audioFormat.has_value());

    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    pick(audio->sampleRatePicker(), SampleRate{96000}.label());
    elsewhere->setFocus();
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_FALSE(audio->isEditing());
    ASSERT_TRUE(test::spinUntil([&] { return document().recording().audioFormat.has_value(); }, 2000ms));
    EXPECT_EQ(document().recording().audioFormat->sampleRate, SampleRate{96000});
}

// How much of a label's text shows in its section: the greatest distance of
// a pixel from the corner's background, in grey levels.
int inkOf(QWidget* section, QWidget* label) {
    const QImage picture = section->grab(QRect(label->mapTo(section, QPoint(0, 0)), label->size())).toImage();
    const int background = qGray(picture.pixel(0, 0));
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            most = std::max(most, std::abs(qGray(picture.pixel(x, y)) - background));
    return most;
}

// The ink of an in-progress text at the start, half-way and past the end of
// the 0.2 s ease-in that the change made at the start shows it with; the
// text must be on screen from the change on.
std::vector<int> inkWhileEasingIn(QWidget* section, QLabel* progress, const std::function<void()>& change,
                                  const std::function<bool()>& inProgress) {
    std::vector<int> ink;
    test::HandClock clock;
    change();
    EXPECT_TRUE(inProgress());
    EXPECT_TRUE(progress->isVisibleTo(section));
    for (auto step : {0ms, 100ms, 120ms}) {
        clock.step(step);
        ink.push_back(inkOf(section, progress));
    }
    return ink;
}

void expectEasedIn(const std::vector<int>& ink) {
    ASSERT_EQ(ink.size(), 3u);
    ASSERT_GT(ink[2], 40) << "the text in full";
    EXPECT_LE(ink[0], 3) << "not yet at the start";
    EXPECT_NEAR(double(ink[1]) / ink[2], test::cubicAt(0.42, 0, 1, 1, 0.5), 0.08) << "half-way along the ease-in";
}

// Applied, the change shows its in-progress text with the published ease-in
// of 0.2 s, and the text goes once the change is over.
TEST_F(RecordingSettingsTest, TheAudioChangesTextEasesInOverAFifthOfASecond) {
    captureFromInterfaceAt48k();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* audio = detail->capturePage()->audioSection();
    QLabel* progress = audio->progressInfo();
    EXPECT_FALSE(progress->isVisibleTo(audio));

    QTest::mouseClick(audio->editButton(), Qt::LeftButton);
    pick(audio->sampleRatePicker(), SampleRate{96000}.label());
    ASSERT_TRUE(audio->editButton()->isEnabled());
    expectEasedIn(inkWhileEasingIn(
        audio, progress, [&] { QTest::mouseClick(audio->editButton(), Qt::LeftButton); },
        [&] { return view().audioChangesInProgress(); }));
    ASSERT_TRUE(test::spinUntil([&] { return !view().audioChangesInProgress(); }, 3000ms));
    EXPECT_FALSE(progress->isVisibleTo(audio));
}

// A size picked while viewing: the video section's in-progress text comes
// in with the same ease-in of 0.2 s, and goes once the change is over.
TEST_F(RecordingSettingsTest, TheVideoChangesTextEasesInOverAFifthOfASecond) {
    discoverCameras();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* video = detail->capturePage()->videoSection();
    QLabel* progress = video->progressInfo();
    EXPECT_FALSE(progress->isVisibleTo(video));
    expectEasedIn(inkWhileEasingIn(
        video, progress, [&] { pick(video->resolutionRow()->picker(), Resolution::displayName(1280, 720)); },
        [&] { return view().videoChangesInProgress(); }));
    ASSERT_TRUE(test::spinUntil([&] { return !view().videoChangesInProgress(); }, 3000ms));
    EXPECT_FALSE(progress->isVisibleTo(video));
}

TEST_F(RecordingSettingsTest, SourceOptionsChangeTheStoredSourceAndTakeNoInputWhileRecording) {
    DiscoveredAudioDevice source;
    source.device = AudioCaptureDevice{CaptureFramework::blackmagic, "card-1", true, {"Embedded", 0}};
    source.name = "DeckLink Duo";
    source.connections = {"Embedded", "Analog"};
    source.selectableChannelCounts = {8, 2, 8};
    view().setAudioCaptureDevicesList({source});
    // Stored by an earlier session: no card here would take the switch.
    CaptureControl* control = device().captureControl();
    device().setCaptureControl(nullptr);
    device().setAudioCaptureDevice(source.device);
    device().setCaptureControl(control);
    DiscoveredVideoDevice ndi = camera("STAGE (Cam 2)", "STAGE (Cam 2)", CaptureFramework::ndi);
    view().setVideoCaptureDevicesList({ndi});
    select(ndi.device);

    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* video = detail->capturePage()->videoSection()->deviceEditor();
    EXPECT_TRUE(video->infoButton()->isVisibleTo(video));
    EXPECT_FALSE(video->optionsButton()->isVisibleTo(video));
    auto* audio = detail->capturePage()->audioSection()->deviceEditor();
    EXPECT_FALSE(audio->infoButton()->isVisibleTo(audio));
    ASSERT_TRUE(audio->optionsButton()->isVisibleTo(audio));

    QTest::mouseClick(audio->optionsButton(), Qt::LeftButton);
    ASSERT_NE(audio->optionsPopover(), nullptr);
    auto* options = qobject_cast<RecordingAudioCaptureDeviceOptions*>(audio->optionsPopover()->content());
    ASSERT_NE(options, nullptr);
    // Offered 8, 2, 8 with all channels stored: all, 2 and 8.
    EXPECT_EQ(options->channelChoices(), (std::vector<std::int64_t>{0, 2, 8}));
    EXPECT_EQ(options->channelsPicker()->currentText(), localized("RECORDING_COMMON_AUDIO_CHANNELS_ALL_LABEL"));
    EXPECT_TRUE(options->footer()->text().contains("AAC"));
    pick(options->channelsPicker(), "2");
    EXPECT_EQ(device().audioCaptureDevice().options.channelsPerFrame, 2);
    EXPECT_EQ(device().audioCaptureDevice().options.connection, "Embedded");
    // The stored source now differs from the listed one: no options, the missing entry first.
    ASSERT_TRUE(test::spinUntil([&] { return !audio->optionsButton()->isVisibleTo(audio); }, 1000ms));
    EXPECT_EQ(audio->picker()->currentText(), localized("SETTINGS_RECORDING_AUDIO_CAPTURE_DEVICE_MISSING_LABEL"));

    audio->optionsPopover()->close();
    ASSERT_TRUE(test::spinUntil([&] { return audio->optionsPopover() == nullptr; }, 1000ms));

    // Listed again with the new count, and a recording starts: the section
    // takes no input, but the options and the info still open, their
    // contents disabled.
    source.device.options.channelsPerFrame = 2;
    view().setAudioCaptureDevicesList({source});
    ASSERT_TRUE(test::spinUntil([&] { return audio->optionsButton()->isVisibleTo(audio); }, 1000ms));
    view().setRecordingButtonState(RecordButtonState::started);
    EXPECT_FALSE(audio->picker()->isEnabled());
    EXPECT_FALSE(video->picker()->isEnabled());
    EXPECT_FALSE(detail->capturePage()->audioSection()->editButton()->isEnabled());
    EXPECT_FALSE(detail->capturePage()->audioSection()->channelLayoutSwitch()->isEnabled());
    EXPECT_FALSE(detail->capturePage()->videoSection()->flipHorizontal()->isEnabled());
    QTest::mouseClick(audio->optionsButton(), Qt::LeftButton);
    ASSERT_NE(audio->optionsPopover(), nullptr) << "the options open while recording";
    EXPECT_TRUE(audio->optionsPopover()->isVisible());
    EXPECT_FALSE(audio->optionsPopover()->content()->isEnabled());
    audio->optionsPopover()->close();
    QTest::mouseClick(video->infoButton(), Qt::LeftButton);
    ASSERT_NE(video->infoPopover(), nullptr) << "the info opens while recording";
    EXPECT_FALSE(video->infoPopover()->content()->isEnabled());
    video->infoPopover()->close();
    ASSERT_TRUE(test::spinUntil([&] { return video->infoPopover() == nullptr; }, 1000ms));
    view().setRecordingButtonState(RecordButtonState::stopped);
    EXPECT_TRUE(audio->picker()->isEnabled());
    EXPECT_TRUE(detail->capturePage()->videoSection()->flipHorizontal()->isEnabled());

    // The NDI panel: 260 wide within a margin of 10 inside the frame.
    QTest::mouseClick(video->infoButton(), Qt::LeftButton);
    ASSERT_NE(video->infoPopover(), nullptr);
    const int frame = video->infoPopover()->frameWidth();
    EXPECT_EQ(video->infoPopover()->content()->width(), 260);
    EXPECT_EQ(video->infoPopover()->content()->geometry().topLeft(), QPoint(10 + frame, 10 + frame));
    EXPECT_EQ(video->infoPopover()->width(), 280 + 2 * frame);
    video->infoPopover()->close();
}

// Each panel stands beside its button, at the middle of the button's
// trailing edge; the info panel takes no input while a recording is busy.
TEST_F(RecordingSettingsTest, TheSourcePanelsOpenAtTheTrailingPointOfTheirButtons) {
    DiscoveredAudioDevice source;
    source.device = AudioCaptureDevice{CaptureFramework::blackmagic, "card-1", true, {"Embedded", 0}};
    source.name = "DeckLink Duo";
    source.connections = {"Embedded", "Analog"};
    view().setAudioCaptureDevicesList({source});
    CaptureControl* control = device().captureControl();
    device().setCaptureControl(nullptr);
    device().setAudioCaptureDevice(source.device);
    device().setCaptureControl(control);
    DiscoveredVideoDevice ndi = camera("STAGE (Cam 2)", "STAGE (Cam 2)", CaptureFramework::ndi);
    view().setVideoCaptureDevicesList({ndi});
    select(ndi.device);
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    // Where the screen leaves the panels room on the buttons' trailing side.
    auto* settings = window_->settingsWindow();
    settings->move(settings->screen()->availableGeometry().topLeft() - QPoint(650, 0));
    test::spinFor(30ms);
    auto* video = detail->capturePage()->videoSection()->deviceEditor();
    auto* audio = detail->capturePage()->audioSection()->deviceEditor();

    const auto expectBeside = [](QWidget* button, QWidget* popover) {
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->isVisible());
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        // Within the few points of frame the platform may add.
        const QRect shown = popover->frameGeometry();
        EXPECT_NEAR(shown.left(), at.right() + 1, 3);
        EXPECT_NEAR(shown.center().y(), at.center().y(), 3);
    };
    QTest::mouseClick(video->infoButton(), Qt::LeftButton);
    expectBeside(video->infoButton(), video->infoPopover());
    // Open while a recording starts and ends: disabled while it is busy.
    view().setRecordingButtonState(RecordButtonState::starting);
    EXPECT_FALSE(video->infoPopover()->content()->isEnabled());
    view().setRecordingButtonState(RecordButtonState::stopped);
    EXPECT_TRUE(video->infoPopover()->content()->isEnabled());
    video->infoPopover()->close();
    QTest::mouseClick(audio->optionsButton(), Qt::LeftButton);
    expectBeside(audio->optionsButton(), audio->optionsPopover());
    audio->optionsPopover()->close();
}

TEST_F(RecordingSettingsTest, TheFileNamePreviewFollowsTheChipsAndTheShowName) {
    Recording recording = document().recording();
    recording.showName = "Gala";
    recording.showNumber = 7;
    recording.showNumberLength = 3;
    recording.fileNameComponents = Recording::defaultFileNameComponents();
    document().setRecording(recording);
    auto* detail = open(SettingsRecordingItem::output);
    ASSERT_NE(detail, nullptr);
    auto* names = detail->outputPage()->nameEditor();
    EXPECT_TRUE(names->preview()->text().startsWith("Gala.")) << names->preview()->text().toStdString();
    // The only date and time cannot be removed; the others can.
    const auto& blocks = names->chips()->currentBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(names->chips()->isRemovable(blocks[0].customComponent));
    EXPECT_FALSE(names->chips()->isRemovable(blocks[2].customComponent));

    // Added from the menu: to the end, stored, and in the preview.
    QAction* number = nullptr;
    for (QAction* action : names->addMenu()->actions()) {
        if (action->text() == fullLabel(FileNameComponent::showNumber)) number = action;
    }
    ASSERT_NE(number, nullptr);
    number->trigger();
    EXPECT_EQ(document().recording().fileNameComponents.back(), FileNameComponent::showNumber);
    EXPECT_TRUE(names->preview()->text().endsWith("007")) << names->preview()->text().toStdString();
    EXPECT_EQ(names->chips()->currentBlocks().size(), 4u);

    // Removed with the chip's button: the show name goes.
    const auto first = names->chips()->currentBlocks().front();
    QWidget* canvas = names->chips()->widget();
    QTest::mouseClick(canvas, Qt::LeftButton, {},
                      names->chips()->removeButtonRect(first).center().toPoint() - canvas->pos());
    ASSERT_TRUE(test::spinUntil([&] { return document().recording().fileNameComponents.size() == 3; }, 1000ms));
    EXPECT_EQ(document().recording().fileNameComponents.front(), FileNameComponent::delimiterPeriod);
    EXPECT_FALSE(names->preview()->text().contains("Gala"));

    // The show name edited elsewhere, with a name the preview cannot hold.
    Recording renamed = document().recording();
    renamed.fileNameComponents.insert(renamed.fileNameComponents.begin(), FileNameComponent::showName);
    renamed.showName = "Act 1/2: Finale";
    document().setRecording(renamed);
    test::spinFor(20ms);
    EXPECT_TRUE(names->preview()->text().startsWith("Act 12 Finale.")) << names->preview()->text().toStdString();
    EXPECT_EQ(names->chips()->currentBlocks().size(), 4u);
}

TEST_F(RecordingSettingsTest, AChosenFolderBecomesTheDestinationAndIsOfferedByEveryRow) {
    auto* detail = open(SettingsRecordingItem::output);
    ASSERT_NE(detail, nullptr);
    detail->setFilePicker(&picker_);
    auto* output = detail->outputPage();
    auto* recordings = output->archiveRow(FileArchive::Location::recording);
    auto* snapshots = output->archiveRow(FileArchive::Location::snapshot);
    ASSERT_NE(recordings, nullptr);
    ASSERT_NE(snapshots, nullptr);
    EXPECT_EQ(recordings->picker()->count(), 1);
    EXPECT_EQ(recordings->picker()->currentText(), localized("FILE_ARCHIVE_LOCAL_LOCATION_DEFAULT"));

    const auto shows = this->folder() / "Shows";
    std::filesystem::create_directories(shows);
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(shows.string()));
    picker_.responses.push_back(PanelResponse{true, {folder}});
    QTest::mouseClick(recordings->chooseButton(), Qt::LeftButton);
    // The rows redraw on a scheduled refresh after the settings change.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return device().recordingArchive().directory.has_value() &&
                   recordings->picker()->currentText() == folder.toLocalFile() &&
                   snapshots->picker()->findText(folder.toLocalFile()) == 1;
        },
        2000ms));
    EXPECT_EQ(device().recordingArchive(), FileArchive::local(folder));
    ASSERT_EQ(picker_.requests.size(), 1u);
    EXPECT_EQ(picker_.requests.front().mode, PanelRequest::Mode::openFolder);
    EXPECT_EQ(recordings->picker()->currentText(), folder.toLocalFile());
    // Listed by the snapshot row too, but chosen there only when picked.
    EXPECT_EQ(snapshots->picker()->findText(folder.toLocalFile()), 1);
    EXPECT_EQ(snapshots->picker()->currentIndex(), 0);
    EXPECT_EQ(device().snapshotArchive(), FileArchive::defaultArchive());

    // Cancelled: nothing changes.
    QTest::mouseClick(snapshots->chooseButton(), Qt::LeftButton);
    test::spinFor(50ms);
    EXPECT_EQ(device().snapshotArchive(), FileArchive::defaultArchive());

    // The default again, the recent folder kept.
    pick(recordings->picker(), localized("FILE_ARCHIVE_LOCAL_LOCATION_DEFAULT"));
    EXPECT_EQ(device().recordingArchive(), FileArchive::local(std::nullopt));
    EXPECT_EQ(device().recentDirectories().size(), 1u);
}

// The new-folder buttons of the three rows show their symbol untinted.
TEST_F(RecordingSettingsTest, TheNewFolderButtonsAreUntinted) {
    auto* detail = open(SettingsRecordingItem::output);
    ASSERT_NE(detail, nullptr);
    for (const auto location :
         {FileArchive::Location::recording, FileArchive::Location::snapshot, FileArchive::Location::cueSnapshot}) {
        auto* row = detail->outputPage()->archiveRow(location);
        ASSERT_NE(row, nullptr);
        auto* choose = row->chooseButton();
        ASSERT_TRUE(choose->isVisible());
        EXPECT_FALSE(choose->icon().isNull());
        EXPECT_EQ(test::accentPixels(*choose), 0) << static_cast<int>(location);
    }
}

TEST_F(RecordingSettingsTest, CodecPickersStoreTheChoiceAndQualityShowsForH264AndHEVCOnly) {
    auto* detail = open(SettingsRecordingItem::output);
    ASSERT_NE(detail, nullptr);
    auto* output = detail->outputPage();
    EXPECT_EQ(output->videoCodecPicker()->currentText(), "H.264");
    EXPECT_EQ(output->audioCodecPicker()->currentText(), "AAC");
    pick(output->qualityPicker(), label(RecordingQuality::low).resolved());
    EXPECT_EQ(document().recording().quality, RecordingQuality::low);
    pick(output->videoCodecPicker(), "ProRes 422");
    EXPECT_EQ(document().recording().videoCodec, RecordingVideoCodec::proRes422);
    EXPECT_FALSE(output->qualityRow()->isVisibleTo(output));
    pick(output->videoCodecPicker(), "HEVC");
    EXPECT_TRUE(output->qualityRow()->isVisibleTo(output));
    EXPECT_EQ(output->qualityPicker()->currentText(), label(RecordingQuality::low).resolved());
    pick(output->audioCodecPicker(), "Linear PCM");
    EXPECT_EQ(document().recording().audioCodec, RecordingAudioCodec::linearPCM);
}

TEST_F(RecordingSettingsTest, DoubleClickingTheCaptureSummaryOpensTheCaptureSubPage) {
    auto* summary = window_->findChild<CaptureActiveDeviceSummary*>();
    ASSERT_NE(summary, nullptr);
    QTest::mouseDClick(summary, Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return window_->settingsWindow() && window_->settingsWindow()->isVisible(); }));
    EXPECT_EQ(scene_->settingsSidebarItem(), SettingsRootItem::recording);
    EXPECT_EQ(scene_->settingsRecordingItem(), SettingsRecordingItem::capture);
    auto* detail =
        qobject_cast<SettingsRecordingDetail*>(window_->settingsWindow()->pageViews(SettingsRootItem::recording).detail);
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(detail->capturePage(), nullptr);
}

TEST_F(RecordingSettingsTest, LeavingTheCaptureSubPageInEditModeDropsTheEdit) {
    discoverCameras();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    detail->capturePage()->videoSection()->edit();
    ASSERT_TRUE(detail->capturePage()->videoSection()->isEditing());
    scene_->setSettingsSidebarItem(SettingsRootItem::general);
    scene_->setSettingsSidebarItem(SettingsRootItem::recording);
    ASSERT_NE(detail->capturePage(), nullptr);
    EXPECT_FALSE(detail->capturePage()->videoSection()->isEditing());
}

// Another show brings its own recording settings: the sub-page is made
// anew on them, so an edit left open on the previous show's is gone.
TEST_F(RecordingSettingsTest, AnotherShowOpenedBuildsTheSubPageAnewOutOfEditMode) {
    discoverCameras();
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    auto* section = detail->capturePage()->videoSection();
    QTest::mouseClick(section->editButton(), Qt::LeftButton);
    ASSERT_TRUE(section->isEditing());
    pick(section->resolutionRow()->picker(), Resolution::displayName(1280, 720));

    ASSERT_TRUE(document().newSettingsFile());
    test::spinFor(30ms);
    ASSERT_NE(detail->capturePage(), nullptr);
    auto* shown = detail->capturePage()->videoSection();
    EXPECT_FALSE(shown->isEditing());
    EXPECT_EQ(shown->editButton()->text(), localized("SETTINGS_RECORDING_ADVANCED_EDIT_BUTTON_TITLE"));
}

TEST_F(RecordingSettingsTest, TurningTheLowStorageStopOffWarnsOnce) {
    auto* detail = open(SettingsRecordingItem::general);
    ASSERT_NE(detail, nullptr);
    auto* general = detail->generalPage();
    ASSERT_TRUE(document().recording().stopWhenLowStorage);
    EXPECT_FALSE(scene_->settingsViewAlert().has_value());
    QTest::mouseClick(general->stopWhenLowStorageSwitch(), Qt::LeftButton);
    EXPECT_FALSE(document().recording().stopWhenLowStorage);
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    EXPECT_EQ(scene_->settingsViewAlert()->kind, SettingsViewAlert::Case::stopWhenStorageLow);
    EXPECT_EQ(general->stopWhenLowStorageRow()->captionLabel()->text(),
              localized("SETTINGS_RECORDING_STOP_LOW_STORAGE_WARNING"));
    QTest::mouseClick(general->preventSleepToggle(), Qt::LeftButton);
    EXPECT_EQ(document().recording().preventSleepAlways, general->preventSleepToggle()->isChecked());
}

// Opening a show whose stop is already off is no edit: no warning then, none
// when the settings window shows again, and the opened show keeps its stop
// off. The operator's own switch still warns.
TEST_F(RecordingSettingsTest, AShowOpenedWithTheLowStorageStopOffRaisesNoWarning) {
    Recording off = document().recording();
    off.stopWhenLowStorage = false;
    document().setRecording(off);
    const auto file = folder() / "Shows" / "No stop.kestrin";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(document().exportSettingsFile(file, false));
    Recording on = document().recording();
    on.stopWhenLowStorage = true;
    document().setRecording(on);
    scene_->setSettingsViewAlert(std::nullopt);

    // The page has been shown, and its window closed again.
    auto* detail = open(SettingsRecordingItem::general);
    ASSERT_NE(detail, nullptr);
    auto* settings = window_->settingsWindow();
    settings->close();
    ASSERT_TRUE(document().recording().stopWhenLowStorage);

    ASSERT_TRUE(document().importSettingsFile(file));
    EXPECT_FALSE(document().recording().stopWhenLowStorage);
    test::spinFor(50ms);
    EXPECT_FALSE(scene_->settingsViewAlert().has_value());

    // The window is made anew at each opening.
    detail = open(SettingsRecordingItem::general);
    ASSERT_NE(detail, nullptr);
    settings = window_->settingsWindow();
    ASSERT_NE(settings, nullptr);
    test::spinFor(50ms);
    EXPECT_FALSE(scene_->settingsViewAlert().has_value());
    const auto cancel = settings->findChild<QAbstractButton*>("alertCancelButton");
    EXPECT_TRUE(!cancel || !cancel->isVisible());
    EXPECT_FALSE(document().recording().stopWhenLowStorage);
    auto* general = detail->generalPage();
    EXPECT_FALSE(general->stopWhenLowStorageSwitch()->isChecked());

    // The operator turns it on (no warning), then off again.
    QTest::mouseClick(general->stopWhenLowStorageSwitch(), Qt::LeftButton);
    EXPECT_TRUE(document().recording().stopWhenLowStorage);
    EXPECT_FALSE(scene_->settingsViewAlert().has_value());
    QTest::mouseClick(general->stopWhenLowStorageSwitch(), Qt::LeftButton);
    EXPECT_FALSE(document().recording().stopWhenLowStorage);
    ASSERT_TRUE(scene_->settingsViewAlert().has_value());
    EXPECT_EQ(scene_->settingsViewAlert()->kind, SettingsViewAlert::Case::stopWhenStorageLow);
}

// The flip toggles and the display toggles draw their marks in the accent
// colour, as the switches do.
TEST_F(RecordingSettingsTest, TheToggleMarksAreDrawnInTheAccentColour) {
    discoverCameras();
    device().videoCaptureDeviceConfiguration().setMirrorH(true);
    device().videoCaptureDeviceConfiguration().setMirrorV(true);
    Recording recording = document().recording();
    recording.preventSleepAlways = true;
    recording.dimDisplay = true;
    document().setRecording(recording);
    auto* detail = open(SettingsRecordingItem::capture);
    ASSERT_NE(detail, nullptr);
    const auto expectAccent = [](std::vector<QCheckBox*> toggles) {
        for (QCheckBox* toggle : toggles) {
            ASSERT_TRUE(toggle->isChecked()) << toggle->objectName().toStdString();
            EXPECT_GT(accentPixels(*toggle), 4) << toggle->objectName().toStdString();
        }
    };
    auto* section = detail->capturePage()->videoSection();
    expectAccent({section->flipHorizontal(), section->flipVertical()});
    scene_->setSettingsRecordingItem(SettingsRecordingItem::general);
    ASSERT_NE(detail->generalPage(), nullptr);
    expectAccent({detail->generalPage()->preventSleepToggle(), detail->generalPage()->dimDisplayToggle()});
}

} // namespace
} // namespace kestrin
