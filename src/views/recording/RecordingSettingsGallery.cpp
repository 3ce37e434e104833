// The recording settings page in the gallery: each sub-page over fixture
// sources (the synthetic camera, a capture card with forty formats, a stored
// source that is not connected), the fixture put back when the window closes.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/recording/SettingsRecording.h"
#include "views/recording/SettingsRecordingVideoCapture.h"
#include "views/settings/SettingsHome.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace kestrin {
namespace {

FrameRateRange fixed(std::int32_t rate, std::int64_t value = 1) {
    return FrameRateRange{MediaTime{value, rate}, MediaTime{value, rate}, std::nullopt};
}

DiscoveredVideoDevice syntheticCamera() {
    DiscoveredVideoDevice camera;
    camera.device = VideoCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("kestrin.synthetic-camera"), false, {}};
    camera.name = QStringLiteral("Synthetic camera");
    camera.resolutions = std::vector<VideoDimensions>{{1280, 720}, {1920, 1080}, {640, 360}};
    std::vector<VideoDeviceFormat> formats;
    for (const auto& size : *camera.resolutions) formats.push_back({size, {fixed(25), fixed(30)}, size.width == 1920});
    camera.formats = formats;
    return camera;
}

// A capture card: eight sizes, each at four fixed rates and a variable range.
DiscoveredVideoDevice fortyFormatCard() {
    DiscoveredVideoDevice card;
    card.device = VideoCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("usb-0000:00:14.0-2"), false, {}};
    card.name = QStringLiteral("USB Capture HDMI 4K+ (video4linux2)");
    const std::vector<VideoDimensions> sizes{{640, 480},   {720, 576},   {1024, 768},  {1280, 720},
                                             {1600, 1200}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    card.resolutions = sizes;
    std::vector<VideoDeviceFormat> formats;
    for (const auto& size : sizes) {
        formats.push_back({size, {fixed(30000, 1001)}, false});
        formats.push_back({size, {fixed(25)}, false});
        formats.push_back({size, {fixed(50)}, false});
        formats.push_back({size, {fixed(60), fixed(12)}, size.width == 1920});
        formats.push_back({size, {FrameRateRange{MediaTime{1, 30}, MediaTime{1, 1}, std::nullopt}}, false});
    }
    card.formats = formats;
    return card;
}

DiscoveredVideoDevice deckLinkInput() {
    DiscoveredVideoDevice input;
    input.device = VideoCaptureDevice{CaptureFramework::blackmagic, QStringLiteral("decklink-1"), true, {QStringLiteral("SDI")}};
    input.name = QStringLiteral("DeckLink Mini Recorder 4K");
    input.connections = {QStringLiteral("SDI"), QStringLiteral("HDMI")};
    input.allowsExternalFormatChanges = true;
    return input;
}

DiscoveredVideoDevice ndiSource() {
    DiscoveredVideoDevice source;
    source.device = VideoCaptureDevice{CaptureFramework::ndi, QStringLiteral("STAGE-PC (Cam 2)"), false, {}};
    source.name = QStringLiteral("STAGE-PC (Cam 2)");
    return source;
}

std::vector<DiscoveredAudioDevice> microphones() {
    DiscoveredAudioDevice stereo;
    stereo.device = AudioCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"), false, {}};
    stereo.name = QStringLiteral("Built-in Audio Analog Stereo");
    DiscoveredAudioDevice interface;
    interface.device = AudioCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("alsa_input.usb-MOTU_16A"), true, {QString(), 0}};
    interface.name = QStringLiteral("MOTU 16A Multichannel (16 channels)");
    interface.selectableChannelCounts = {2, 8, 16};
    interface.supportsFormats = true;
    interface.sampleRates = std::vector<SampleRate>{{44100}, {48000}, {96000}};
    interface.formats = std::vector<AudioDeviceFormat>{{{48000}, {24, false}, {RecordingAudioCodec::aac}},
                                                       {{96000}, {24, false}, {}}, {{96000}, {32, true}, {}}};
    return {stereo, interface};
}

struct State {
    QString name;
    std::optional<SettingsRecordingItem> item;
    // Which camera fixture: 0 synthetic, 1 forty formats, 2 missing.
    int camera = 0;
    bool editing = false;
};

const std::vector<State>& states() {
    static const std::vector<State> all{
        {QStringLiteral("general"), SettingsRecordingItem::general},
        {QStringLiteral("capture-synthetic"), SettingsRecordingItem::capture, 0},
        {QStringLiteral("capture-forty-formats"), SettingsRecordingItem::capture, 1},
        {QStringLiteral("capture-forty-formats-editing"), SettingsRecordingItem::capture, 1, true},
        {QStringLiteral("capture-missing-source"), SettingsRecordingItem::capture, 2},
        {QStringLiteral("output"), SettingsRecordingItem::output},
        {QStringLiteral("none"), std::nullopt},
    };
    return all;
}

std::vector<QString> stateNames() {
    std::vector<QString> names;
    for (const auto& state : states()) names.push_back(state.name);
    return names;
}

// The window over the fixture sources. The device settings do not ask the
// recording model to switch while it is shown, and get their sources back.
class GalleryRecordingWindow : public SettingsHome {
public:
    GalleryRecordingWindow(AppCoordinator& coordinator, SceneViewModel& scene)
        : SettingsHome(coordinator, scene), coordinator_(coordinator),
          recording_(coordinator.portableSettings()->recording()) {}
    ~GalleryRecordingWindow() override {
        coordinator_.portableSettings()->setRecording(recording_);
        if (auto* model = coordinator_.recordingModel()) {
            auto& view = model->view();
            view.setVideoCaptureDevicesList(videoList_);
            view.setAudioCaptureDevicesList(audioList_);
            view.setActiveVideoCaptureDeviceEntry(activeVideo_);
            view.setActiveAudioCaptureDeviceEntry(activeAudio_);
        }
        if (auto* device = coordinator_.deviceSettings()) {
            device->setVideoCaptureDevice(video_);
            device->setAudioCaptureDevice(audio_);
            device->setCaptureControl(control_);
        }
    }

    // Before the window is made: the stored state the fixture replaces.
    static void remember(AppCoordinator& coordinator, GalleryRecordingWindow* window) {
        if (auto* model = coordinator.recordingModel()) {
            window->videoList_ = model->view().videoCaptureDevicesList();
            window->audioList_ = model->view().audioCaptureDevicesList();
            window->activeVideo_ = model->view().activeVideoCaptureDevice();
            window->activeAudio_ = model->view().activeAudioCaptureDevice();
        }
        if (auto* device = coordinator.deviceSettings()) {
            window->video_ = device->videoCaptureDevice();
            window->audio_ = device->audioCaptureDevice();
            window->control_ = device->captureControl();
        }
    }

private:
    AppCoordinator& coordinator_;
    Recording recording_;
    std::vector<DiscoveredVideoDevice> videoList_;
    std::vector<DiscoveredAudioDevice> audioList_;
    std::optional<DiscoveredVideoDevice> activeVideo_;
    std::optional<DiscoveredAudioDevice> activeAudio_;
    VideoCaptureDevice video_;
    AudioCaptureDevice audio_;
    CaptureControl* control_ = nullptr;
};

const GalleryRegistration recordingSettings{GalleryScreen{
    QStringLiteral("recording-settings"),
    stateNames(),
    [](GalleryContext& context, const QString& name) -> std::unique_ptr<QWidget> {
        const auto found = std::find_if(states().begin(), states().end(), [&](const State& s) { return s.name == name; });
        const State state = found != states().end() ? *found : states().front();
        auto& coordinator = context.coordinator();
        auto& scene = context.scene();
        auto* model = coordinator.recordingModel();
        auto* device = coordinator.deviceSettings();
        auto window = std::make_unique<GalleryRecordingWindow>(coordinator, scene);
        GalleryRecordingWindow::remember(coordinator, window.get());
        if (model && device) {
            device->setCaptureControl(nullptr);
            auto& view = model->view();
            const auto camera = state.camera == 1 ? fortyFormatCard() : syntheticCamera();
            std::vector<DiscoveredVideoDevice> cameras{syntheticCamera(), deckLinkInput(), ndiSource()};
            if (state.camera == 1) cameras.insert(cameras.begin() + 1, fortyFormatCard());
            view.setVideoCaptureDevicesList(cameras);
            view.setAudioCaptureDevicesList(microphones());
            if (state.camera == 2) {
                device->setVideoCaptureDevice(
                    VideoCaptureDevice{CaptureFramework::avFoundation, QStringLiteral("usb-046d_HD_Pro_Webcam_C920"), false, {}});
                view.setActiveVideoCaptureDeviceEntry(std::nullopt);
            } else {
                device->setVideoCaptureDevice(camera.device);
                view.setActiveVideoCaptureDeviceEntry(camera);
                view.setActiveVideoCaptureFrameRate(FrameRate{fixed(25), MediaTime{1, 25}, MediaTime{1, 25}});
            }
            device->setAudioCaptureDevice(microphones().back().device);
            view.setActiveAudioCaptureDeviceEntry(microphones().back());
            view.setActiveAudioCaptureSampleRate(SampleRate{48000});
            view.setActiveAudioCaptureBitDepth(BitDepth{24, false});
            Recording recording = coordinator.portableSettings()->recording();
            recording.showName = QStringLiteral("Spring Gala");
            recording.resolution = VideoDimensions{1920, 1080};
            recording.fileNameComponents = {FileNameComponent::showName, FileNameComponent::delimiterHyphen,
                                            FileNameComponent::showNumber, FileNameComponent::delimiterPeriod,
                                            FileNameComponent::dateTime};
            coordinator.portableSettings()->setRecording(recording);
            view.setVideoSelectedResolution(Resolution(1920, 1080));
        }
        scene.setSettingsSidebarItem(SettingsRootItem::recording);
        scene.setSettingsRecordingItem(state.item);
        if (state.editing) {
            auto* detail = qobject_cast<SettingsRecordingDetail*>(window->pageViews(SettingsRootItem::recording).detail);
            if (auto* page = detail ? detail->capturePage() : nullptr) {
                page->videoSection()->edit();
                if (model) {
                    model->view().setVideoSelectedFrameRateRange(
                        FrameRateRange{MediaTime{1, 30}, MediaTime{1, 1}, std::nullopt});
                }
            }
        }
        return window;
    },
    QSize(1100, 760),
}};

} // namespace
} // namespace kestrin
