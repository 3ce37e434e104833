// Video device and format application, the capture orientation and the
// camera controls; the audio side is in RecordingDeviceApplicationAudio.cpp.
#include "models/recording/RecordingDeviceApplication.h"

#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"

#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "models/capture/CaptureDeviceLiveValues.h"
#include "models/capture/CaptureDeviceRotation.h"
#include "models/capture/CaptureEvent.h"
#include "models/capture/CaptureLog.h"
#include "models/capture/CaptureTexts.h"
#include "models/capture/RecordingFrameworkModel.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingSettingsStore.h"

#include <QTimer>

namespace kestrin {

namespace {

bool sameDevice(const VideoCaptureDevice& a, const VideoCaptureDevice& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

QString uniqueIdOf(const RecordingFrameworkDevice& device) {
    if (const auto* camera = device.avFoundation()) return camera->uniqueID;
    if (const auto* card = device.deckLink()) return QString::number(card->persistantID);
    if (const auto* sender = device.ndi()) return sender->uniqueId;
    return {};
}

// The rotation follower tells the device application of each new capture angle.
class RotationRelay : public CaptureDeviceRotationDelegate {
public:
    explicit RotationRelay(RecordingDeviceApplication& application) : application_(&application) {}
    void captureRotationAngleDidChange(double angle) override {
        // The follower may call from its coordinator's thread.
        postToMain(application_, [application = application_, angle] {
            if (application) application->captureRotationAngleDidChange(angle);
        });
    }

private:
    QPointer<RecordingDeviceApplication> application_;
};

// What the automatic exposure corrects through: the camera controls and the
// operator's adjustments. Owned by the device application; the loop holds it weakly.
class ExposureRelay : public AutoExposureTarget {
public:
    ExposureRelay(RecordingDeviceApplication& application, RecordingModel& model)
        : application_(application), model_(model) {}
    const VideoCaptureDeviceConfiguration* videoCaptureDeviceConfiguration() const override {
        auto* settings = model_.deviceSettings();
        return settings ? &settings->videoCaptureDeviceConfiguration() : nullptr;
    }
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override {
        return application_.exposureCapabilities();
    }
    void setShutterDurationAndISO(float seconds, float iso) override {
        application_.setShutterDurationAndISO(seconds, iso);
    }

private:
    RecordingDeviceApplication& application_;
    RecordingModel& model_;
};

} // namespace

RecordingDeviceApplication::RecordingDeviceApplication(RecordingModel& model)
    : model_(model),
      captureDeviceRotation_(std::make_unique<CaptureDeviceRotation>(fixedRotationCoordinatorFactory(0))),
      rotationDelegate_(std::make_unique<RotationRelay>(*this)) {
    captureDeviceRotation_->setDelegate(rotationDelegate_.get());
    exposureTarget_ = std::make_shared<ExposureRelay>(*this, model);
}

RecordingDeviceApplication::~RecordingDeviceApplication() = default;

void RecordingDeviceApplication::refreshRecordingTimeEstimate() { model_.refreshRecordingTimeEstimate(); }

void RecordingDeviceApplication::setUserAudioOffset(std::optional<double> offset) {
    model_.modifyState([offset](RecordingModelState& state) { state.userAudioOffset = offset; });
}

void RecordingDeviceApplication::setFrameworkModel(CaptureFramework framework, RecordingFrameworkModel* model) {
    if (model) {
        frameworkModels_[framework] = model;
    } else {
        frameworkModels_.erase(framework);
    }
}

RecordingFrameworkModel* RecordingDeviceApplication::frameworkModel(CaptureFramework framework) const {
    const auto found = frameworkModels_.find(framework);
    return found == frameworkModels_.end() ? nullptr : found->second;
}

VideoFormat RecordingDeviceApplication::requestedVideoFormat() const {
    VideoFormat format;
    format.resolution = model_.recordingSettings().resolution;
    if (model_.recordingSettings().frameRate) format.frameRate = model_.recordingSettings().frameRate->frameRate();
    return format;
}

void RecordingDeviceApplication::finishVideoChanges() {
    // The screen lowers its flag a moment after the change ended.
    if (model_.view().videoChangesInProgress()) model_.view().finishVideoChanges();
}

void RecordingDeviceApplication::reportActiveVideoCaptureDevice(const VideoCaptureDevice& device) {
    model_.view().setActiveVideoCaptureDevice(device);
    Q_EMIT activeVideoCaptureDeviceReported(device);
}

void RecordingDeviceApplication::storeVideoCaptureDevice(const VideoCaptureDevice& device) {
    // Values read from the last camera are not this one's; its first frame may correct exposure at once.
    liveValues_.reset();
    autoExposureLoop_ = AutoExposureLoop{};
    if (model_.screenMirror().videoCaptureDevice() == device) return;
    // The locks and modes stored for the camera chosen before do not fit
    // another one; the same camera found again (a relaunch, a replug) keeps them.
    const bool otherCamera =
        model_.deviceSettings() && !model_.deviceSettings()->videoCaptureDevice().uniqueId.isEmpty() &&
        !device.uniqueId.isEmpty() && !sameDevice(model_.deviceSettings()->videoCaptureDevice(), device);
    model_.screenMirror().setVideoCaptureDevice(device);
    if (otherCamera) model_.deviceSettings()->videoCaptureDeviceConfiguration().resetToDefaults();
    Q_EMIT videoCaptureDeviceChanged();
}

void RecordingDeviceApplication::applyVideoCaptureDevice(const VideoCaptureDevice& device, bool frameworkForce,
                                                         bool force) {
    if (sameDevice(device, model_.screenMirror().videoCaptureDevice()) && !force) return finishVideoChanges();
    model_.modifyState([](RecordingModelState& state) { state.videoSwitching = true; });
    model_.modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });

    // The new device is looked up before the old one is let go: releasing a
    // network or card source stops its capture, and a device that is not
    // there must leave the running one alone.
    RecordingFrameworkModel* model = frameworkModel(device.framework);
    const auto frameworkDevice = model ? model->discoveredVideoDevice(device) : std::nullopt;
    if (!frameworkDevice) {
        model_.modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
        return finishVideoChanges();
    }
    if (device.framework != model_.screenMirror().videoCaptureDevice().framework) {
        if (auto* old = frameworkModel(model_.screenMirror().videoCaptureDevice().framework))
            old->deselectVideoDevice();
    }

    const VideoFormat requested = requestedVideoFormat();
    // A card captures from the connector chosen with the device.
    auto* connections = capability<RecordingFrameworkConnection>(model);
    const auto result =
        connections && device.hasOptions && !device.options.connection.isEmpty()
            ? connections->updateVideoDevice(*frameworkDevice, requested, device.options.connection, frameworkForce)
            : model->updateVideoDevice(*frameworkDevice, requested, frameworkForce);
    if (const auto* update = std::get_if<CaptureVideoDeviceUpdate>(&result)) {
        if (const auto* camera = update->device.avFoundation()) {
            captureDeviceRotation_->configure(camera->uniqueID);
        } else {
            captureDeviceRotation_->reset();
        }
        if (model->enableOnSwitch()) model->configureVideoCapture();
        VideoCaptureDevice applied;
        applied.framework = device.framework;
        applied.uniqueId = uniqueIdOf(update->device);
        applied.hasOptions = update->connection.has_value();
        applied.options.connection = update->connection.value_or(QString());
        if (model->replaceOnSwitch()) reportActiveVideoCaptureDevice(applied);
        storeVideoCaptureDevice(applied);
        model_.screenMirror().setActiveVideoCaptureFrameRate(update->format ? update->format->frameRate : std::nullopt);
        if (model_.deviceSettings() && !sameDevice(model_.deviceSettings()->videoCaptureDevice(), applied)) {
            model_.deviceSettings()->setVideoCaptureDevice(applied);
        }
        if (settingsStore_) settingsStore_->reconcileVideoFormat(update->format, requested);
        if (auto* zoom = capability<RecordingFrameworkZoom>(model); zoom && model_.deviceSettings()) {
            auto& configuration = model_.deviceSettings()->videoCaptureDeviceConfiguration();
            const auto clamped = zoom->clampToDeviceRange(configuration.zoom(), device.uniqueId);
            if (clamped && *clamped != configuration.zoom()) configuration.setZoom(*clamped);
        }
    } else if (std::get<CaptureDeviceError>(result) == CaptureDeviceError::failedToChangeDevice) {
        storeVideoCaptureDevice(VideoCaptureDevice{});
        model_.screenMirror().setActiveVideoCaptureResolution(std::nullopt);
        model_.screenMirror().setActiveVideoCaptureFrameRate(std::nullopt);
        if (model_.deviceSettings()) {
            const auto stored = model_.deviceSettings()->videoCaptureDevice();
            if (!(stored.framework == CaptureFramework::avFoundation && stored.uniqueId.isEmpty())) {
                model_.deviceSettings()->setVideoCaptureDevice(VideoCaptureDevice{});
            }
        }
        if ((model_.recordingSettings().resolution.width != 0 || model_.recordingSettings().resolution.height != 0) &&
            settingsStore_) {
            settingsStore_->clearVideoFormat();
        }
        captureDeviceRotation_->reset();
    }
    // Any other failure: the framework has reported it; nothing changes here.
    model_.modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
    model_.preview().startPreview();
    finishVideoChanges();
}

bool RecordingDeviceApplication::applyVideoFormat(const VideoFormat& format) {
    if (model_.screenMirror().activeVideoCaptureResolution() &&
        *model_.screenMirror().activeVideoCaptureResolution() == format.resolution &&
        format.frameRate == model_.screenMirror().activeVideoCaptureFrameRate()) {
        finishVideoChanges();
        return false;
    }
    model_.modifyState([](RecordingModelState& state) { state.videoSwitching = true; });
    auto* formats =
        capability<RecordingFrameworkFormat>(frameworkModel(model_.screenMirror().videoCaptureDevice().framework));
    if (!formats) {
        model_.modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
        finishVideoChanges();
        return false;
    }
    const auto result = formats->applyVideoFormat(format);
    if (const auto* update = std::get_if<CaptureVideoFormatUpdate>(&result)) {
        model_.modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });
        const VideoFormat applied{update->resolution, update->frameRate};
        adoptVideoFormat(applied, format);
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::cameraFormatSwitched;
        event.videoFormat = applied;
        event.requestedVideoFormat = format;
        RecordingModel::reportCaptureEvent(event);
    } else {
        const auto& error = std::get<VideoCaptureDeviceFormatError>(result);
        switch (error.code) {
        case VideoCaptureDeviceFormatError::Code::formatAlreadySelected:
            if (error.formatInUse) adoptVideoFormat(*error.formatInUse, format);
            break;
        case VideoCaptureDeviceFormatError::Code::noDeviceSelected: break;
        case VideoCaptureDeviceFormatError::Code::failedToChangeFormat: {
            model_.modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });
            model_.screenMirror().setActiveVideoCaptureResolution(std::nullopt);
            model_.screenMirror().setActiveVideoCaptureFrameRate(std::nullopt);
            if ((model_.recordingSettings().resolution.width != 0 ||
                 model_.recordingSettings().resolution.height != 0) &&
                settingsStore_) {
                settingsStore_->clearVideoFormat();
            }
            CaptureEvent event;
            event.kind = CaptureEvent::Kind::cameraFormatSwitchFailed;
            event.requestedVideoFormat = format;
            RecordingModel::reportCaptureEvent(event);
            break;
        }
        }
    }
    model_.modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
    finishVideoChanges();
    return true;
}

void RecordingDeviceApplication::adoptVideoFormat(const VideoFormat& applied,
                                                  const std::optional<VideoFormat>& requested) {
    model_.screenMirror().setActiveVideoCaptureFrameRate(applied.frameRate);
    if (settingsStore_) settingsStore_->reconcileVideoFormat(applied, requested ? *requested : requestedVideoFormat());
}

void RecordingDeviceApplication::changeVideoCaptureDevice(const QString& connection) {
    auto* connections =
        capability<RecordingFrameworkConnection>(frameworkModel(model_.screenMirror().videoCaptureDevice().framework));
    if (!connections) return;
    const auto result = connections->updateVideoConnection(connection);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) {
        // The stored choice goes back to what the device still uses.
        if (*error == CaptureDeviceConnectionError::failedToChangeConnection && model_.deviceSettings() &&
            model_.deviceSettings()->videoCaptureDevice() != model_.screenMirror().videoCaptureDevice()) {
            model_.deviceSettings()->setVideoCaptureDevice(model_.screenMirror().videoCaptureDevice());
        }
        return;
    }
    const auto& update = std::get<CaptureVideoConnectionUpdate>(result);
    const VideoCaptureDevice applied{model_.screenMirror().videoCaptureDevice().framework,
                                     model_.screenMirror().videoCaptureDevice().uniqueId,
                                     true,
                                     {update.connection}};
    reportActiveVideoCaptureDevice(applied);
    storeVideoCaptureDevice(applied);
    if (model_.deviceSettings() && model_.deviceSettings()->videoCaptureDevice() != applied)
        model_.deviceSettings()->setVideoCaptureDevice(applied);
    // The same card's embedded audio is renamed after the new connector and
    // may bring another channel count.
    if (update.audio) {
        const AudioCaptureDevice audio{model_.screenMirror().audioCaptureDevice().framework,
                                       model_.screenMirror().audioCaptureDevice().uniqueId,
                                       true,
                                       {update.audio->connection, update.audio->channelsPerFrame}};
        storeAudioCaptureDevice(audio);
        if (model_.deviceSettings() && model_.deviceSettings()->audioCaptureDevice() != audio)
            model_.deviceSettings()->setAudioCaptureDevice(audio);
    }
    if (update.timecode) {
        model_.timecodeTap().updateAudioTimecodeObservers(
            AudioCaptureDevice{model_.screenMirror().videoCaptureDevice().framework,
                               uniqueIdOf(update.device),
                               true,
                               {update.timecode->connection, update.timecode->channelsPerFrame}});
    }
}

void RecordingDeviceApplication::scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) {
    model_.view().beginVideoChanges();
    QTimer::singleShot(deviceChangeDelay_, this, [this, device] { applyVideoCaptureDevice(device, false, false); });
}

// ---- Capture orientation ----

namespace {

// The orientation of a mirrored picture turned by the camera's rotation, as
// the resulting-orientation table has it (a vertical mirror turned right is
// left-mirrored).
ImageOrientation presentationOrientation(int mirror, double angle) {
    const auto mirrored = mirror >= 1 && mirror <= 8 ? static_cast<ImageOrientation>(mirror) : ImageOrientation::up;
    return combined(imageOrientation(angle), mirrored);
}

template <class Notify>
void storeOrientation(std::atomic<ImageOrientation>& slot, ImageOrientation value, Notify notify) {
    if (slot.exchange(value) != value) notify();
}

} // namespace

void RecordingDeviceApplication::updateCaptureOrientation(int orientation) {
    const ImageOrientation result =
        presentationOrientation(orientation, captureDeviceRotation_->captureRotationAngle());
    std::weak_ptr<int> alive = model_.alive_;
    videoCaptureQueue()->async([orientations = orientations_, alive, this, result] {
        storeOrientation(orientations->combined, result, [&] {
            postToMain(alive, [this] { Q_EMIT combinedPresentationOrientationChanged(); });
        });
    });
}

void RecordingDeviceApplication::applyCombinedPresentationOrientation(ImageOrientation orientation) {
    storeOrientation(orientations_->combined, orientation, [&] {
        postToMain(std::weak_ptr<int>(model_.alive_), [this] { Q_EMIT combinedPresentationOrientationChanged(); });
    });
}

void RecordingDeviceApplication::captureRotationAngleDidChange(double angle) {
    // The mirror setting lives in the device settings; without them there is
    // nothing to compose.
    if (!model_.deviceSettings()) return;
    const int mirror = model_.deviceSettings()->videoCaptureDeviceConfiguration().mirrorOrientation();
    const ImageOrientation result = presentationOrientation(mirror, angle);
    const ImageOrientation rotation = imageOrientation(angle);
    std::weak_ptr<int> alive = model_.alive_;
    videoCaptureQueue()->async([orientations = orientations_, alive, this, result, rotation] {
        storeOrientation(orientations->combined, result, [&] {
            postToMain(alive, [this] { Q_EMIT combinedPresentationOrientationChanged(); });
        });
        storeOrientation(orientations->capture, rotation, [&] {
            postToMain(alive, [this] { Q_EMIT captureDeviceCaptureOrientationChanged(); });
        });
    });
}

// ---- Camera controls ----
// Each control goes to the capture framework of the current camera, when
// that framework has it; otherwise it does nothing.

namespace {

template <class Capability>
Capability* cameraControl(const RecordingDeviceApplication& application, const RecordingModel& model) {
    return capability<Capability>(application.frameworkModel(model.screenMirror().videoCaptureDevice().framework));
}

} // namespace

void RecordingDeviceApplication::startCameraAdjustments() {
    if (model_.deviceSettings()) {
        auto& configuration = model_.deviceSettings()->videoCaptureDeviceConfiguration();
        // Only adjustments that reach this engine are fitted to the camera.
        if (auto* control = configuration.recordingModel(); control == this) {
            configuration.reconcileFocus(control);
            configuration.reconcileExposure(control);
            configuration.reconcileWhiteBalance(control);
        }
    }
    // The camera takes a zoom only once it delivers.
    QTimer::singleShot(zoomApplyDelay_, this, [this] { applyZoom(); });
}

std::function<void()> RecordingDeviceApplication::cameraFrameFollower() {
    // The throttle is the capture queue's alone; the camera is read on the
    // main thread, where its controls live. A refresh rides on the next
    // preview picture; one still due a frame later goes on its own.
    return [this, alive = std::weak_ptr<int>(model_.alive_), last = std::make_shared<double>(0),
            due = cameraValuesDue_] {
        int owed = 1;
        if (due->compare_exchange_strong(owed, 2)) {
            postToMain(alive, [this, due] {
                if (due->exchange(0) != 0) refreshCameraValues();
            });
        }
        const double now = absoluteTimeNow();
        if (now - *last < CaptureDeviceLiveValues::refreshInterval) return;
        *last = now;
        due->store(1);
    };
}

void RecordingDeviceApplication::refreshDueCameraValues() {
    if (cameraValuesDue_->exchange(0) != 0) refreshCameraValues();
}

void RecordingDeviceApplication::refreshCameraValues() {
    const double now = absoluteTimeNow();
    const auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_);
    liveValues_.refreshControls(exposure, cameraControl<RecordingFrameworkFocus>(*this, model_),
                                cameraControl<RecordingFrameworkWhiteBalance>(*this, model_), now);
    autoExposureLoop_.processControls(exposure, exposureTarget_, now);
}

void RecordingDeviceApplication::applyZoom() {
    if (auto* zoom = cameraControl<RecordingFrameworkZoom>(*this, model_))
        zoom->applyZoom(model_.screenMirror().videoCaptureDevice().uniqueId);
}

void RecordingDeviceApplication::setExposureTargetBias(float bias) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_))
        exposure->setExposureTargetBias(bias);
}

void RecordingDeviceApplication::setExposureMode(CaptureDeviceExposure::Mode mode) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_)) exposure->setExposureMode(mode);
}

void RecordingDeviceApplication::setShutterDuration(float seconds) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_))
        exposure->setShutterDuration(seconds);
}

void RecordingDeviceApplication::setISO(float iso) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_)) exposure->setISO(iso);
}

void RecordingDeviceApplication::setShutterDurationAndISO(float seconds, float iso) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_))
        exposure->setShutterDurationAndISO(seconds, iso);
}

void RecordingDeviceApplication::setFocusMode(CaptureDeviceFocus::Mode mode) {
    if (auto* focus = cameraControl<RecordingFrameworkFocus>(*this, model_)) focus->setFocusMode(mode);
}

void RecordingDeviceApplication::setLensPosition(float position) {
    if (auto* focus = cameraControl<RecordingFrameworkFocus>(*this, model_)) focus->setLensPosition(position);
}

void RecordingDeviceApplication::setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) {
    if (auto* balance = cameraControl<RecordingFrameworkWhiteBalance>(*this, model_))
        balance->setWhiteBalanceMode(mode);
}

void RecordingDeviceApplication::setWhiteBalanceTemperatureAndTint(float temperature, float tint) {
    if (auto* balance = cameraControl<RecordingFrameworkWhiteBalance>(*this, model_))
        balance->setWhiteBalanceTemperatureAndTint(temperature, tint);
}

std::optional<CaptureDeviceFocus> RecordingDeviceApplication::focusCapabilities() const {
    auto* focus = cameraControl<RecordingFrameworkFocus>(*this, model_);
    return focus ? focus->focusCapabilities(model_.screenMirror().videoCaptureDevice()) : std::nullopt;
}

std::optional<CaptureDeviceExposure> RecordingDeviceApplication::exposureCapabilities() const {
    auto* exposure = cameraControl<RecordingFrameworkExposure>(*this, model_);
    return exposure ? exposure->exposureCapabilities(model_.screenMirror().videoCaptureDevice()) : std::nullopt;
}

std::optional<CaptureDeviceWhiteBalance> RecordingDeviceApplication::whiteBalanceCapabilities() const {
    auto* balance = cameraControl<RecordingFrameworkWhiteBalance>(*this, model_);
    return balance ? balance->whiteBalanceCapabilities(model_.screenMirror().videoCaptureDevice()) : std::nullopt;
}

} // namespace kestrin
