/*
 * Keeps the camera, microphone and Photos statuses and derives from them the warnings and the need
 * for onboarding. refreshPermissions reads everything at once; a request asks for one medium and
 * stores its answer later through the same setters. Once camera and microphone are both
 * authorized, completeOnboardingStep closes the screen and emits startRequested. Members are
 * stored before their change signals go out, so a slot reads the new value.
 */
#include "models/device/PermissionsModel.h"

#include "foundation/MainQueue.h"

namespace kestrin {

PermissionsModel::PermissionsModel(std::shared_ptr<MediaAccess> access, QObject* parent)
    : QObject(parent), access_(std::move(access)) {}

PermissionsModel::~PermissionsModel() = default;


PermissionsModel::PermissionResult PermissionsModel::result(MediaAccess::Media media, int status) {
    switch (status) {
    case MediaAccess::notDetermined:
        // Not asked yet is no fault, so there is no permission but also no warning. This equals
        // the default PermissionResult, which matches the initial status of both media.
        return {false, std::nullopt};
    case MediaAccess::restricted:
    case MediaAccess::denied:
        return {false, LocalizedStringResource::plain(media == MediaAccess::Media::video
                                                          ? "ONBOARDING_PERMISSIONS_VIDEO_DENIED_WARNING"
                                                          : "ONBOARDING_PERMISSIONS_AUDIO_DENIED_WARNING")};
    case MediaAccess::authorized:
        return {true, std::nullopt};
    // The status is a plain int from the platform side, so a value outside the known four is
    // treated as no permission, with a warning of its own.
    default:
        return {false, LocalizedStringResource::plain("ONBOARDING_PERMISSIONs_UNKNOWN_ERROR_WARNING")};
    }
}

// Every assignment recomputes the result, also of an equal status; observers
// hear only of real changes.
void PermissionsModel::setVideoPermission(int status) {
    if (status != videoPermission_) {
        videoPermission_ = status;
        Q_EMIT videoPermissionChanged();
    }
    const auto computed = result(MediaAccess::Media::video, status);
    if (computed != videoPermissionResult_) {
        videoPermissionResult_ = computed;
        Q_EMIT videoPermissionResultChanged();
    }
}

void PermissionsModel::setAudioPermission(int status) {
    if (status != audioPermission_) {
        audioPermission_ = status;
        Q_EMIT audioPermissionChanged();
    }
    const auto computed = result(MediaAccess::Media::audio, status);
    if (computed != audioPermissionResult_) {
        audioPermissionResult_ = computed;
        Q_EMIT audioPermissionResultChanged();
    }
}

void PermissionsModel::setNeedsOnboarding(bool value) {
    if (value != needsOnboarding_) {
        needsOnboarding_ = value;
        Q_EMIT needsOnboardingChanged();
    }
}

void PermissionsModel::setDeviceDescription(MediaAccess::Media media, const QString& text) {
    QString& stored = media == MediaAccess::Media::video ? videoDeviceDescription_ : audioDeviceDescription_;
    if (stored == text) return;
    stored = text;
    Q_EMIT deviceDescriptionsChanged();
}

void PermissionsModel::refreshPermissions() {
    const auto video = access_->look(MediaAccess::Media::video);
    const auto audio = access_->look(MediaAccess::Media::audio);
    // Descriptions go in before the statuses, so a slot that runs on a status change already finds
    // the matching device text.
    setDeviceDescription(MediaAccess::Media::video, video.description);
    setDeviceDescription(MediaAccess::Media::audio, audio.description);
    setVideoPermission(video.status);
    setAudioPermission(audio.status);
    const int photos = access_->photosAddOnlyStatus();
    if (photos != photosAddOnlyPermission_) {
        photosAddOnlyPermission_ = photos;
        Q_EMIT photosAddOnlyPermissionChanged();
    }
    // Must come after both setters, since it reads the members they store. The Photos status has
    // no part in the gate: with both media authorized, onboarding is not needed whatever Photos
    // says.
    setNeedsOnboarding(!(videoPermission_ == MediaAccess::authorized && audioPermission_ == MediaAccess::authorized));
}

void PermissionsModel::request(MediaAccess::Media media) {
    // The answer may come on any thread, even after this model is gone: the
    // guard is taken here, on the main thread, and looked through only there.
    QPointer<PermissionsModel> guard(this);
    // The callback holds its own reference, so the access object is still there to be looked at
    // when the answer arrives.
    std::shared_ptr<MediaAccess> access = access_;
    access_->requestAccess(media, [guard, self = this, access, media](bool granted) {
        postToMain(guard, [self, access, media, granted] {
            const auto looked = access->look(media);
            // A grant counts as authorized whatever the look reports. A refusal takes the
            // looked-up status, which keeps restricted apart from denied.
            const int status = granted ? MediaAccess::authorized : looked.status;
            self->setDeviceDescription(media, looked.description);
            if (media == MediaAccess::Media::video) {
                self->setVideoPermission(status);
            } else {
                self->setAudioPermission(status);
            }
            // Sent last, when description and status are stored. The answer does not change
            // needsOnboarding_; that waits for refreshPermissions or completeOnboardingStep.
            Q_EMIT self->requestAnswered(media);
        });
    });
}

void PermissionsModel::requestVideoPermission() { request(MediaAccess::Media::video); }
void PermissionsModel::requestAudioPermission() { request(MediaAccess::Media::audio); }

// Tests the stored statuses without asking the platform again. If either is not authorized,
// progress stays as the caller had it.
void PermissionsModel::completeOnboardingStep(OnboardingHome::OnboardingProgress& progress) {
    if (videoPermission_ != MediaAccess::authorized || audioPermission_ != MediaAccess::authorized) {
        return;
    }
    // The step is closed and the gate lifted before the start is requested, so slots of
    // startRequested see onboarding as finished.
    progress = OnboardingHome::OnboardingProgress::none;
    setNeedsOnboarding(false);
    startCoordinator();
}

void PermissionsModel::startCoordinator() {
    Q_EMIT startRequested();
}

} // namespace kestrin
