// Video device and format application, the capture orientation and the
// camera-control relay of the recording model.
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
#include "models/capture/V4L2CameraControls.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingSettingsStore.h"

#include <QTimer>

namespace kestrin {

namespace {

// The connection is left out: the same card on another connector is still the same camera.
bool sameDevice(const VideoCaptureDevice& a, const VideoCaptureDevice& b) {
    return a.framework == b.framework && a.uniqueId == b.uniqueId;
}

// Reads the id from the device the framework returned. A card's number is written in decimal to
// fit the text ids used elsewhere; a device of none of the three kinds gives an empty id.
QString uniqueIdOf(const RecordingFrameworkDevice& device) {
    if (const auto* camera = device.avFoundation()) return camera->uniqueID;
    if (const auto* card = device.deckLink()) return QString::number(card->persistantID);
    if (const auto* sender = device.ndi()) return sender->uniqueId;
    return {};
}

// The rotation follower tells the model of each new capture angle.
class RotationRelay : public CaptureDeviceRotationDelegate {
public:
    explicit RotationRelay(RecordingModel& model) : model_(&model) {}
    // The posted task carries its own copy of the QPointer and tests it on the main thread,
    // because the model may be destroyed between posting and running.
    void captureRotationAngleDidChange(double angle) override {
        // The follower may call from its coordinator's thread.
        postToMain(model_, [model = model_, angle] {
            if (model) model->captureRotationAngleDidChange(angle);
        });
    }

private:
    QPointer<RecordingModel> model_;
};

// What the automatic exposure corrects through: the model's camera controls
// and the operator's adjustments. Owned by the model; the loop holds it weakly.
class ExposureRelay : public AutoExposureTarget {
public:
    // A plain reference, so the relay must not be used after the model is gone.
    explicit ExposureRelay(RecordingModel& model) : model_(model) {}
    // Asked anew on each call, so device settings set or replaced later are seen; null while the
    // model has none.
    const VideoCaptureDeviceConfiguration* videoCaptureDeviceConfiguration() const override {
        auto* settings = model_.deviceSettings();
        return settings ? &settings->videoCaptureDeviceConfiguration() : nullptr;
    }
    std::optional<CaptureDeviceExposure> exposureCapabilities() const override { return model_.exposureCapabilities(); }
    void setShutterDurationAndISO(float seconds, float iso) override { model_.setShutterDurationAndISO(seconds, iso); }

private:
    RecordingModel& model_;
};

} // namespace

// Must run before a device or an orientation is applied, since those functions use
// captureDeviceRotation_ without testing it. The follower gets the relay as a plain pointer, which
// is why the model keeps the relay in a member.
void RecordingModel::initializeDeviceApplication() {
    captureDeviceRotation_ = std::make_unique<CaptureDeviceRotation>(fixedRotationCoordinatorFactory(0));
    rotationDelegate_ = std::make_unique<RotationRelay>(*this);
    captureDeviceRotation_->setDelegate(rotationDelegate_.get());
    exposureTarget_ = std::make_shared<ExposureRelay>(*this);
}

// The table does not own the framework model: it has to be taken out again, by passing null,
// before the object is destroyed.
void RecordingModel::setFrameworkModel(CaptureFramework framework, RecordingFrameworkModel* model) {
    if (model) {
        frameworkModels_[framework] = model;
    } else {
        frameworkModels_.erase(framework);
    }
}

// Null for a framework that was never set or was taken out; callers have to test for it.
RecordingFrameworkModel* RecordingModel::frameworkModel(CaptureFramework framework) const {
    const auto found = frameworkModels_.find(framework);
    return found == frameworkModels_.end() ? nullptr : found->second;
}

// Unlike the framework models, the controls are shared, so the table keeps them alive until they
// are replaced or erased by a null.
void RecordingModel::setCameraControls(CaptureFramework framework, std::shared_ptr<CameraControlSource> controls) {
    if (controls) {
        cameraControls_[framework] = std::move(controls);
    } else {
        cameraControls_.erase(framework);
    }
}

// The pointer is borrowed and stays valid only as long as something, such as the table entry,
// still holds the controls.
CameraControlSource* RecordingModel::cameraControls(CaptureFramework framework) const {
    const auto found = cameraControls_.find(framework);
    return found == cameraControls_.end() ? nullptr : found->second.get();
}

// The format the recording settings ask for. Without a chosen frame rate the field keeps its
// default, and a resolution of 0 x 0 is passed on as it is.
VideoFormat RecordingModel::requestedVideoFormat() const {
    VideoFormat format;
    format.resolution = recording_.resolution;
    if (recording_.frameRate) format.frameRate = recording_.frameRate->frameRate();
    return format;
}

// The ways out of applyVideoCaptureDevice and applyVideoFormat all pass through here, so the flag
// raised by scheduleVideoCaptureDeviceChange comes down even if nothing was changed.
void RecordingModel::finishVideoChanges() {
    // The screen lowers its flag a moment after the change ended.
    if (view_->videoChangesInProgress()) view_->finishVideoChanges();
}

// Tells the view and the signal's listeners which device is in use. It stores nothing; that is
// left to storeVideoCaptureDevice.
void RecordingModel::reportActiveVideoCaptureDevice(const VideoCaptureDevice& device) {
    view_->setActiveVideoCaptureDevice(device);
    Q_EMIT activeVideoCaptureDeviceReported(device);
}

// Call this before writing the new device to the device settings: the comparison below needs the
// previous camera there. With the new one already written, both would look the same and the old
// camera's locks would stay.
void RecordingModel::storeVideoCaptureDevice(const VideoCaptureDevice& device) {
    // Values read from the last camera are not this one's; its first frame may correct exposure at once.
    liveValues_.reset();
    autoExposureLoop_ = AutoExposureLoop{};
    // The live values and the exposure loop were already reset above, even for an unchanged
    // device.
    if (screenMirror_->videoCaptureDevice() == device) return;
    // The locks and modes stored for the camera chosen before do not fit
    // another one; the same camera found again (a relaunch, a replug) keeps them.
    const bool otherCamera = deviceSettings_ && !deviceSettings_->videoCaptureDevice().uniqueId.isEmpty() &&
                             !device.uniqueId.isEmpty() && !sameDevice(deviceSettings_->videoCaptureDevice(), device);
    screenMirror_->setVideoCaptureDevice(device);
    // With camera A in the settings, storing B resets the adjustments. An empty id on either side
    // does not, so the empty device stored after a failed switch leaves them alone.
    if (otherCamera) deviceSettings_->videoCaptureDeviceConfiguration().resetToDefaults();
    Q_EMIT videoCaptureDeviceChanged();
}

// Looks the device up, releases the old framework, asks the new one to switch, then carries the
// result into rotation, model and settings. The parameter force only gets past the same-device
// test here, while frameworkForce is handed on to the framework.
void RecordingModel::applyVideoCaptureDevice(const VideoCaptureDevice& device, bool frameworkForce, bool force) {
    // Options do not count in this test: the same camera with another connection ends here unless
    // force is set.
    if (sameDevice(device, screenMirror_->videoCaptureDevice()) && !force) return finishVideoChanges();
    // From here on each way out has to lower this flag again.
    modifyState([](RecordingModelState& state) { state.videoSwitching = true; });
    modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });

    // The new device is looked up before the old one is let go: releasing a
    // network or card source stops its capture, and a device that is not
    // there must leave the running one alone.
    RecordingFrameworkModel* model = frameworkModel(device.framework);
    // An unregistered framework and a device that is not found both end in nullopt and take the
    // same way out.
    const auto frameworkDevice = model ? model->discoveredVideoDevice(device) : std::nullopt;
    if (!frameworkDevice) {
        modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
        return finishVideoChanges();
    }
    // Only a change of framework releases the old source here; a change within one framework is
    // left to updateVideoDevice.
    if (device.framework != screenMirror_->videoCaptureDevice().framework) {
        if (auto* old = frameworkModel(screenMirror_->videoCaptureDevice().framework)) old->deselectVideoDevice();
    }

    // Kept in a local, so the settings are reconciled below with the same request the framework
    // was given.
    const VideoFormat requested = requestedVideoFormat();
    const auto result = model->updateVideoDevice(*frameworkDevice, requested, frameworkForce);
    if (const auto* update = std::get_if<CaptureVideoDeviceUpdate>(&result)) {
        // Only these cameras have a rotation to follow; for a card or a network source the
        // follower is reset, so it does not go on with the previous camera.
        if (const auto* camera = update->device.avFoundation()) {
            captureDeviceRotation_->configure(camera->uniqueID);
        } else {
            captureDeviceRotation_->reset();
        }
        if (model->enableOnSwitch()) model->configureVideoCapture();
        // Built from what the framework returned rather than from the request, as id and
        // connection may differ. Without a connection, hasOptions is false and the text stays
        // empty.
        VideoCaptureDevice applied;
        applied.framework = device.framework;
        applied.uniqueId = uniqueIdOf(update->device);
        applied.hasOptions = update->connection.has_value();
        applied.options.connection = update->connection.value_or(QString());
        // Without replaceOnSwitch the device is stored below but not reported as active here.
        if (model->replaceOnSwitch()) reportActiveVideoCaptureDevice(applied);
        storeVideoCaptureDevice(applied);
        // An update without a format clears the frame rate instead of keeping the last camera's.
        screenMirror_->setActiveVideoCaptureFrameRate(update->format ? update->format->frameRate : std::nullopt);
        // Written after storeVideoCaptureDevice, which had to see the previous camera in the
        // settings.
        if (deviceSettings_ && !sameDevice(deviceSettings_->videoCaptureDevice(), applied)) {
            deviceSettings_->setVideoCaptureDevice(applied);
        }
        if (settingsStore_) settingsStore_->reconcileVideoFormat(update->format, requested);
        // Comes after the possible reset of the adjustments, so the zoom being fitted is the one
        // that will apply. If the device's range ended at 5, a stored zoom of 8 would become 5,
        // while 2 would stay and not be written again. No result from the clamping leaves the zoom
        // as it is.
        if (auto* zoom = capability<RecordingFrameworkZoom>(model); zoom && deviceSettings_) {
            auto& configuration = deviceSettings_->videoCaptureDeviceConfiguration();
            const auto clamped = zoom->clampToDeviceRange(configuration.zoom(), device.uniqueId);
            if (clamped && *clamped != configuration.zoom()) configuration.setZoom(*clamped);
        }
    } else if (std::get<CaptureDeviceError>(result) == CaptureDeviceError::failedToChangeDevice) {
        // An empty device stands for no camera. The resolution and frame rate in use are cleared
        // with it, so nothing goes on showing the values of the former camera.
        storeVideoCaptureDevice(VideoCaptureDevice{});
        screenMirror_->setActiveVideoCaptureResolution(std::nullopt);
        screenMirror_->setActiveVideoCaptureFrameRate(std::nullopt);
        if (deviceSettings_) {
            const auto stored = deviceSettings_->videoCaptureDevice();
            // Written only if the settings do not already hold the empty choice.
            if (!(stored.framework == CaptureFramework::avFoundation && stored.uniqueId.isEmpty())) {
                deviceSettings_->setVideoCaptureDevice(VideoCaptureDevice{});
            }
        }
        // 0 x 0 already means that no size is chosen, so the stored format is cleared only when
        // there is one.
        if ((recording_.resolution.width != 0 || recording_.resolution.height != 0) && settingsStore_) {
            settingsStore_->clearVideoFormat();
        }
        captureDeviceRotation_->reset();
    }
    // Any other failure: the framework has reported it; nothing changes here.
    modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
    // Runs after a failure as well. It takes the latest frame arrival as the new baseline, so the
    // stall watch counts only frames that arrive from now on.
    preview_->startPreview();
    finishVideoChanges();
}

// Returns false when the framework was not asked, because the format is already in use or the
// framework cannot change formats. Returns true once it was asked, even if it refused.
bool RecordingModel::applyVideoFormat(const VideoFormat& format) {
    // Both parts must match: with 1920 x 1080 at 25 in use, a request for 25 ends here and one for
    // 50 goes on. An unknown active resolution never matches, so the framework is then asked.
    if (screenMirror_->activeVideoCaptureResolution() &&
        *screenMirror_->activeVideoCaptureResolution() == format.resolution &&
        format.frameRate == screenMirror_->activeVideoCaptureFrameRate()) {
        finishVideoChanges();
        return false;
    }
    modifyState([](RecordingModelState& state) { state.videoSwitching = true; });
    auto* formats = capability<RecordingFrameworkFormat>(frameworkModel(screenMirror_->videoCaptureDevice().framework));
    if (!formats) {
        // Lowers the flag raised just before, as this way out skips the common end below.
        modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
        finishVideoChanges();
        return false;
    }
    const auto result = formats->applyVideoFormat(format);
    if (const auto* update = std::get_if<CaptureVideoFormatUpdate>(&result)) {
        modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });
        // What the device took up, which may differ from the request; the settings and the event
        // get both.
        const VideoFormat applied{update->resolution, update->frameRate};
        adoptVideoFormat(applied, format);
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::cameraFormatSwitched;
        event.videoFormat = applied;
        event.requestedVideoFormat = format;
        reportCaptureEvent(event);
    } else {
        const auto& error = std::get<VideoCaptureDeviceFormatError>(result);
        switch (error.code) {
        case VideoCaptureDeviceFormatError::Code::formatAlreadySelected:
            // The device already runs this format, so the model only catches up with it: no event
            // is reported and didAnalyzeVideo is kept.
            if (error.formatInUse) adoptVideoFormat(*error.formatInUse, format);
            break;
        case VideoCaptureDeviceFormatError::Code::noDeviceSelected: break;
        case VideoCaptureDeviceFormatError::Code::failedToChangeFormat: {
            modifyInternalState([](RecordingModelInternalState& state) { state.didAnalyzeVideo = false; });
            // With no active resolution the early return above cannot apply, so the same format
            // can be asked for again after this failure.
            screenMirror_->setActiveVideoCaptureResolution(std::nullopt);
            screenMirror_->setActiveVideoCaptureFrameRate(std::nullopt);
            if ((recording_.resolution.width != 0 || recording_.resolution.height != 0) && settingsStore_) {
                settingsStore_->clearVideoFormat();
            }
            CaptureEvent event;
            event.kind = CaptureEvent::Kind::cameraFormatSwitchFailed;
            event.requestedVideoFormat = format;
            reportCaptureEvent(event);
            break;
        }
        }
    }
    // Common end of the success and the failure paths, including those that changed nothing.
    modifyState([](RecordingModelState& state) { state.videoSwitching = false; });
    finishVideoChanges();
    return true;
}

// Takes over the frame rate and has the settings reconciled with the format in use; the active
// resolution is not written here. Without a request, the recording's present settings stand in for
// it.
void RecordingModel::adoptVideoFormat(const VideoFormat& applied, const std::optional<VideoFormat>& requested) {
    screenMirror_->setActiveVideoCaptureFrameRate(applied.frameRate);
    if (settingsStore_) settingsStore_->reconcileVideoFormat(applied, requested ? *requested : requestedVideoFormat());
}

// Moves the current device to another connector. One change can bring up to three results, for
// video, embedded audio and timecode, and each is passed to the part that keeps it.
void RecordingModel::changeVideoCaptureDevice(const QString& connection) {
    auto* connections =
        capability<RecordingFrameworkConnection>(frameworkModel(screenMirror_->videoCaptureDevice().framework));
    if (!connections) return;
    const auto result = connections->updateVideoConnection(connection);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) {
        // The stored choice goes back to what the device still uses.
        if (*error == CaptureDeviceConnectionError::failedToChangeConnection && deviceSettings_ &&
            deviceSettings_->videoCaptureDevice() != screenMirror_->videoCaptureDevice()) {
            deviceSettings_->setVideoCaptureDevice(screenMirror_->videoCaptureDevice());
        }
        return;
    }
    const auto& update = std::get<CaptureVideoConnectionUpdate>(result);
    // Framework and id stay, only the connection is new. Settings that name this camera therefore
    // keep its locks and modes when it is stored.
    const VideoCaptureDevice applied{screenMirror_->videoCaptureDevice().framework,
                                     screenMirror_->videoCaptureDevice().uniqueId,
                                     true,
                                     {update.connection}};
    reportActiveVideoCaptureDevice(applied);
    storeVideoCaptureDevice(applied);
    // Compared with the options, because sameDevice would see no difference after a mere change of
    // connector.
    if (deviceSettings_ && deviceSettings_->videoCaptureDevice() != applied) deviceSettings_->setVideoCaptureDevice(applied);
    // The same card's embedded audio is renamed after the new connector and
    // may bring another channel count.
    if (update.audio) {
        // The recording's audio device keeps its framework and id and takes only the new
        // connection and channel count.
        const AudioCaptureDevice audio{screenMirror_->audioCaptureDevice().framework,
                                       screenMirror_->audioCaptureDevice().uniqueId,
                                       true,
                                       {update.audio->connection, update.audio->channelsPerFrame}};
        storeAudioCaptureDevice(audio);
        if (deviceSettings_ && deviceSettings_->audioCaptureDevice() != audio) deviceSettings_->setAudioCaptureDevice(audio);
    }
    if (update.timecode) {
        // Addressed by the video framework and the card's own id, not by the recording's audio
        // device, as the timecode may be read from a card that is not the recording's sound.
        timecodeTap_->updateAudioTimecodeObservers(
            AudioCaptureDevice{screenMirror_->videoCaptureDevice().framework,
                               uniqueIdOf(update.device),
                               true,
                               {update.timecode->connection, update.timecode->channelsPerFrame}});
    }
}

// The flag goes up at once and the switch follows after the delay; applyVideoCaptureDevice has the
// flag lowered at its end. With the model as context object, a pending switch is dropped if the
// model is destroyed.
void RecordingModel::scheduleVideoCaptureDeviceChange(const VideoCaptureDevice& device) {
    view_->beginVideoChanges();
    QTimer::singleShot(deviceChangeDelay_, this, [this, device] { applyVideoCaptureDevice(device, false, false); });
}

// ---- Capture orientation ----

namespace {

// The orientation of a mirrored picture turned by the camera's rotation, as
// the resulting-orientation table has it (a vertical mirror turned right is
// left-mirrored).
ImageOrientation presentationOrientation(int mirror, double angle) {
    // Only 1 to 8 are orientations; a stored 0 or another value outside that range counts as not
    // mirrored.
    const auto mirrored = mirror >= 1 && mirror <= 8 ? static_cast<ImageOrientation>(mirror) : ImageOrientation::up;
    // Turning and mirroring do not commute in general, so the order of the two arguments matters.
    return combined(imageOrientation(angle), mirrored);
}

template <class Notify>
void storeOrientation(std::atomic<ImageOrientation>& slot, ImageOrientation value, Notify notify) {
    // The exchange reads and writes in one step, so notify runs only when this very call changed
    // the value. It runs before the function returns, which lets callers capture by reference.
    if (slot.exchange(value) != value) notify();
}

} // namespace

void RecordingModel::updateCaptureOrientation(int orientation) {
    // The angle is read and the result composed on the calling thread; only the finished value
    // goes to the capture queue.
    const ImageOrientation result = presentationOrientation(orientation, captureDeviceRotation_->captureRotationAngle());
    std::weak_ptr<int> alive = alive_;
    // The task keeps its own hold on the orientations. The model pointer is only passed along
    // there and used on the main thread, behind the alive token.
    videoCaptureQueue()->async([orientations = orientations_, alive, this, result] {
        storeOrientation(orientations->combined, result, [&] {
            postToMain(alive, [this] { Q_EMIT combinedPresentationOrientationChanged(); });
        });
    });
}

// Stores on the calling thread without a hop, so it belongs on the video capture queue, where the
// orientations are written.
void RecordingModel::applyCombinedPresentationOrientation(ImageOrientation orientation) {
    storeOrientation(orientations_->combined, orientation, [&] {
        postToMain(std::weak_ptr<int>(alive_), [this] { Q_EMIT combinedPresentationOrientationChanged(); });
    });
}

void RecordingModel::captureRotationAngleDidChange(double angle) {
    // The mirror setting lives in the device settings; without them there is
    // nothing to compose.
    if (!deviceSettings_) return;
    const int mirror = deviceSettings_->videoCaptureDeviceConfiguration().mirrorOrientation();
    const ImageOrientation result = presentationOrientation(mirror, angle);
    const ImageOrientation rotation = imageOrientation(angle);
    std::weak_ptr<int> alive = alive_;
    // Both values are stored in one task, so the intake, which reads on the same queue, does not
    // handle a frame between the two. Each has its own signal, sent only if that value changed.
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
Capability* cameraControl(const RecordingModel& model) {
    // The camera is looked up on each call, so a control follows a change of device without being
    // set up again.
    const CaptureFramework framework = model.screenMirror().videoCaptureDevice().framework;
    if (auto* own = capability<Capability>(model.frameworkModel(framework))) return own;
    // Second choice, when the framework itself lacks the ability: the separately registered
    // controls. With none registered, the cast of a null pointer gives null.
    return dynamic_cast<Capability*>(model.cameraControls(framework));
}

} // namespace

// Fits the stored focus, exposure and white balance to the camera at once and applies the zoom
// after a delay. Without device settings only the zoom step remains.
void RecordingModel::startCameraAdjustments() {
    if (deviceSettings_) {
        auto& configuration = deviceSettings_->videoCaptureDeviceConfiguration();
        // Only adjustments that reach this model are fitted to the camera.
        if (auto* control = configuration.recordingModel(); control == this) {
            configuration.reconcileFocus(control);
            configuration.reconcileExposure(control);
            configuration.reconcileWhiteBalance(control);
        }
    }
    // The camera takes a zoom only once it delivers.
    QTimer::singleShot(zoomApplyDelay_, this, [this] { applyZoom(); });
}

// The shared counter has three states: 0 nothing due, 1 a refresh is due, 2 a task for it is on
// its way. One frame past the interval sets 1, the next frame turns 1 into 2 and posts, and the
// main thread sets 0 and refreshes.
std::function<void()> RecordingModel::cameraFrameFollower() {
    // The throttle is the capture queue's alone; the camera is read on the
    // main thread, where its controls live. A refresh rides on the next
    // preview picture; one still due a frame later goes on its own.
    return [this, alive = std::weak_ptr<int>(alive_), last = std::make_shared<double>(0), due = cameraValuesDue_] {
        // A fresh local for each frame, because a failed exchange overwrites it with the value
        // found.
        int owed = 1;
        if (due->compare_exchange_strong(owed, 2)) {
            postToMain(alive, [this, due] {
                // If the refresh was already taken in the meantime, the exchange returns 0 and
                // this task does nothing.
                if (due->exchange(0) != 0) refreshCameraValues();
            });
        }
        const double now = absoluteTimeNow();
        if (now - *last < CaptureDeviceLiveValues::refreshInterval) return;
        *last = now;
        // Set after the posting step above, so the task goes out on the next frame at the earliest
        // and a preview picture can take the refresh first. If an earlier task is still waiting, a
        // second may be posted; whichever runs first clears the counter.
        due->store(1);
    };
}

// Reads the controls first and lets the automatic exposure work afterwards, both with the same
// time. The loop's corrections come back through ExposureRelay to setShutterDurationAndISO below.
void RecordingModel::refreshCameraValues() {
    const double now = absoluteTimeNow();
    const auto* exposure = cameraControl<RecordingFrameworkExposure>(*this);
    liveValues_.refreshControls(exposure, cameraControl<RecordingFrameworkFocus>(*this),
                                cameraControl<RecordingFrameworkWhiteBalance>(*this), now);
    autoExposureLoop_.processControls(exposure, exposureTarget_, now);
}

// Passes only the camera's id, not a zoom value; finding the value is up to the control.
void RecordingModel::applyZoom() {
    if (auto* zoom = cameraControl<RecordingFrameworkZoom>(*this))
        zoom->applyZoom(screenMirror_->videoCaptureDevice().uniqueId);
}

// Like the setters below, hands the value on as given: it is neither limited nor stored here.
void RecordingModel::setExposureTargetBias(float bias) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this)) exposure->setExposureTargetBias(bias);
}

void RecordingModel::setExposureMode(CaptureDeviceExposure::Mode mode) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this)) exposure->setExposureMode(mode);
}

void RecordingModel::setShutterDuration(float seconds) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this)) exposure->setShutterDuration(seconds);
}

void RecordingModel::setISO(float iso) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this)) exposure->setISO(iso);
}

// Sets both in one call to the control. The automatic exposure corrects through this function.
void RecordingModel::setShutterDurationAndISO(float seconds, float iso) {
    if (auto* exposure = cameraControl<RecordingFrameworkExposure>(*this)) exposure->setShutterDurationAndISO(seconds, iso);
}

void RecordingModel::setFocusMode(CaptureDeviceFocus::Mode mode) {
    if (auto* focus = cameraControl<RecordingFrameworkFocus>(*this)) focus->setFocusMode(mode);
}

void RecordingModel::setLensPosition(float position) {
    if (auto* focus = cameraControl<RecordingFrameworkFocus>(*this)) focus->setLensPosition(position);
}

void RecordingModel::setWhiteBalanceMode(CaptureDeviceWhiteBalance::Mode mode) {
    if (auto* balance = cameraControl<RecordingFrameworkWhiteBalance>(*this)) balance->setWhiteBalanceMode(mode);
}

// Temperature and tint travel together in one call, so no state with only one of them changed is
// asked for here.
void RecordingModel::setWhiteBalanceTemperatureAndTint(float temperature, float tint) {
    if (auto* balance = cameraControl<RecordingFrameworkWhiteBalance>(*this))
        balance->setWhiteBalanceTemperatureAndTint(temperature, tint);
}

// None means either that the camera has no such control or that the control itself reported none;
// the caller cannot tell the two apart.
std::optional<CaptureDeviceFocus> RecordingModel::focusCapabilities() const {
    auto* focus = cameraControl<RecordingFrameworkFocus>(*this);
    return focus ? focus->focusCapabilities(screenMirror_->videoCaptureDevice()) : std::nullopt;
}

// Also answers the automatic exposure, which asks through ExposureRelay.
std::optional<CaptureDeviceExposure> RecordingModel::exposureCapabilities() const {
    auto* exposure = cameraControl<RecordingFrameworkExposure>(*this);
    return exposure ? exposure->exposureCapabilities(screenMirror_->videoCaptureDevice()) : std::nullopt;
}

// Asks for the camera in use at the time of the call, so an answer kept by a caller may no longer
// fit after a switch.
std::optional<CaptureDeviceWhiteBalance> RecordingModel::whiteBalanceCapabilities() const {
    auto* balance = cameraControl<RecordingFrameworkWhiteBalance>(*this);
    return balance ? balance->whiteBalanceCapabilities(screenMirror_->videoCaptureDevice()) : std::nullopt;
}

} // namespace kestrin
