#pragma once

#include "foundation/LocalizedStringResource.h"
#include "platform/MediaAccess.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace kestrin {


namespace OnboardingHome {
// The step of the onboarding screen; none closes it.
enum class OnboardingProgress { none = 0, firstLaunch = 1, newVersion = 2, permissions = 3 };
} // namespace OnboardingHome

// Camera, microphone and Photos access, and the gate that keeps the
// application from starting while camera or microphone access is missing.
// State lives on the main thread; access answers from other threads are
// posted there.
class PermissionsModel : public QObject {
    Q_OBJECT
public:
    struct PermissionResult {
        bool hasPermission = false;
        // A warning shown under the request button.
        std::optional<LocalizedStringResource> error;
        friend bool operator==(const PermissionResult&, const PermissionResult&) = default;
    };

    explicit PermissionsModel(std::shared_ptr<MediaAccess> access = std::make_shared<DeviceMediaAccess>(),
                              QObject* parent = nullptr);
    ~PermissionsModel() override;

    bool needsOnboarding() const { return needsOnboarding_; }
    int videoPermission() const { return videoPermission_; }
    void setVideoPermission(int status);
    PermissionResult videoPermissionResult() const { return videoPermissionResult_; }
    int audioPermission() const { return audioPermission_; }
    void setAudioPermission(int status);
    PermissionResult audioPermissionResult() const { return audioPermissionResult_; }
    int photosAddOnlyPermission() const { return photosAddOnlyPermission_; }
    PermissionResult photosAddOnlyPermissionResult() const { return photosAddOnlyPermissionResult_; }
    // Which camera and microphone the statuses are about, and why one cannot
    // be used; empty when the platform says nothing.
    QString videoDeviceDescription() const { return videoDeviceDescription_; }
    QString audioDeviceDescription() const { return audioDeviceDescription_; }

    // Reads the statuses and decides whether onboarding is needed.
    void refreshPermissions();
    // Ask for access; the answer is stored later on the main thread.
    void requestVideoPermission();
    void requestAudioPermission();
    // Closes the onboarding and starts the application when both accesses are
    // granted; otherwise leaves the operator on the permissions step.
    void completeOnboardingStep(OnboardingHome::OnboardingProgress& progress);

    static PermissionResult result(MediaAccess::Media media, int status);

Q_SIGNALS:
    // Camera and microphone access came after the start waited for it.
    void startRequested();
    void needsOnboardingChanged();
    void videoPermissionChanged();
    void videoPermissionResultChanged();
    void audioPermissionChanged();
    void audioPermissionResultChanged();
    void photosAddOnlyPermissionChanged();
    // The descriptions, or whether the devices were found, changed.
    void deviceDescriptionsChanged();
    // A request's answer was stored, whether or not it changed anything.
    void requestAnswered(MediaAccess::Media media);

protected:
    // Starts the coordinator without the network start delay; nothing without one.
    virtual void startCoordinator();

private:
    void setNeedsOnboarding(bool value);
    void request(MediaAccess::Media media);
    void setDeviceDescription(MediaAccess::Media media, const QString& text);

    std::shared_ptr<MediaAccess> access_;
    bool needsOnboarding_ = false;
    int videoPermission_ = MediaAccess::notDetermined;
    PermissionResult videoPermissionResult_;
    int audioPermission_ = MediaAccess::notDetermined;
    PermissionResult audioPermissionResult_;
    int photosAddOnlyPermission_ = MediaAccess::authorized;
    PermissionResult photosAddOnlyPermissionResult_;
    QString videoDeviceDescription_;
    QString audioDeviceDescription_;
};

} // namespace kestrin
