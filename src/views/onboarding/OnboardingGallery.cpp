#include "app/AppCoordinator.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/onboarding/OnboardingHome.h"
#include "views/onboarding/OnboardingItems.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// Statuses fixed by the state drawn.
class FixedAccess : public MediaAccess {
public:
    int video = notDetermined;
    int audio = notDetermined;
    QString videoDevice;
    QString audioDevice;
    int authorizationStatus(Media media) override { return media == Media::video ? video : audio; }
    void requestAccess(Media media, std::function<void(bool)> answer) override {
        answer(authorizationStatus(media) == authorized);
    }
    QString describe(Media media) override { return media == Media::video ? videoDevice : audioDevice; }
};

// The onboarding pages with models of their own, in the window's frame.
class OnboardingFixture : public QWidget {
public:
    OnboardingFixture(GalleryContext& context, const QString& state) {
        auto access = std::make_shared<FixedAccess>();
        DeviceSettings::Onboarding pending;
        auto progress = OnboardingHome::OnboardingProgress::none;
        if (state == QLatin1String("new-version")) {
            pending.rawValue = DeviceSettings::Onboarding::newVersion;
        } else if (state == QLatin1String("permissions-missing")) {
            // The camera refused; the microphone refused for every capture device.
            access->video = access->audio = MediaAccess::denied;
            access->videoDevice = QStringLiteral("/dev/video0: Permission denied");
            access->audioDevice = QStringLiteral("/dev/snd/pcmC0D0c: Permission denied");
            progress = OnboardingHome::OnboardingProgress::permissions;
        } else if (state == QLatin1String("permissions-ready")) {
            access->video = access->audio = MediaAccess::authorized;
            // As the device lists name them.
            access->videoDevice = QStringLiteral("Synthetic camera");
            access->audioDevice = QStringLiteral("Built-in Audio Analog Stereo, Line In and 1 more");
            pending.rawValue = 0;
            progress = OnboardingHome::OnboardingProgress::permissions;
        }
        settings_.setOnboarding(pending);
        permissions_ = std::make_unique<PermissionsModel>(access);
        permissions_->refreshPermissions();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        home_ = new OnboardingHomeView(*permissions_, settings_, context.scene(), this);
        home_->setProgress(progress);
        home_->setFixedSize(640, 500);
        layout->addWidget(home_);
    }

private:
    DeviceSettings settings_;
    std::unique_ptr<PermissionsModel> permissions_;
    OnboardingHomeView* home_ = nullptr;
};

const GalleryRegistration onboarding{GalleryScreen{
    QStringLiteral("onboarding"),
    {QStringLiteral("first-launch"), QStringLiteral("new-version"), QStringLiteral("permissions-missing"),
     QStringLiteral("permissions-ready")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<OnboardingFixture>(context, state);
    },
    QSize(640, 500),
}};

const GalleryRegistration eulaSheet{GalleryScreen{
    QStringLiteral("onboarding-eula-sheet"),
    {QStringLiteral("agreement"), QStringLiteral("missing")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        const QString saved = OnboardingEulaSheet::agreementPath();
        if (state == QLatin1String("missing")) OnboardingEulaSheet::agreementPath() = QStringLiteral(":/none.md");
        auto sheet = std::make_unique<OnboardingEulaSheet>();
        OnboardingEulaSheet::agreementPath() = saved;
        return sheet;
    },
    QSize(560, 480),
}};

} // namespace
} // namespace kestrin
