#include "platform/MediaAccess.h"
#include "models/capture/CaptureDeviceCatalog.h"
#include "models/device/CaptureDeviceAccess.h"
#include "models/device/PermissionsModel.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <thread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kestrin {
namespace {

using Media = MediaAccess::Media;
using Progress = OnboardingHome::OnboardingProgress;

// Statuses set by the test; a request answers from another thread, as the
// platform's would, granting exactly when `grants` says so.
class FakeMediaAccess : public MediaAccess {
public:
    int video = notDetermined;
    int audio = notDetermined;
    int photos = authorized;
    bool grants = false;
    int requests = 0;

    int authorizationStatus(Media media) override { return media == Media::video ? video : audio; }
    void requestAccess(Media, std::function<void(bool)> answer) override {
        ++requests;
        std::thread([answer, granted = grants] { answer(granted); }).detach();
    }
    int photosAddOnlyStatus() override { return photos; }
};

class CountingPermissionsModel : public PermissionsModel {
public:
    using PermissionsModel::PermissionsModel;
    int starts = 0;

protected:
    void startCoordinator() override { ++starts; }
};

class PermissionsTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeMediaAccess> access = std::make_shared<FakeMediaAccess>();
    CountingPermissionsModel model{access};
};

// Counts the emissions of one signal.
struct SignalCount {
    int count = 0;
    template <typename Signal>
    SignalCount(PermissionsModel* model, Signal signal) {
        QObject::connect(model, signal, [this] { ++count; });
    }
};

std::optional<std::string> warning(const PermissionsModel::PermissionResult& result) {
    if (!result.error) {
        return std::nullopt;
    }
    return result.error->key;
}

TEST(PermissionsResultTest, StatusesMapToResultsAndWarnings) {
    struct Case {
        int status;
        bool has;
        std::optional<std::string> video;
        std::optional<std::string> audio;
    };
    const std::string unknown = "ONBOARDING_PERMISSIONs_UNKNOWN_ERROR_WARNING";
    const Case cases[] = {
        {0, false, std::nullopt, std::nullopt},
        {1, false, "ONBOARDING_PERMISSIONS_VIDEO_DENIED_WARNING", "ONBOARDING_PERMISSIONS_AUDIO_DENIED_WARNING"},
        {2, false, "ONBOARDING_PERMISSIONS_VIDEO_DENIED_WARNING", "ONBOARDING_PERMISSIONS_AUDIO_DENIED_WARNING"},
        {3, true, std::nullopt, std::nullopt},
        {4, false, unknown, unknown},
        {-1, false, unknown, unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto video = PermissionsModel::result(Media::video, c.status);
        const auto audio = PermissionsModel::result(Media::audio, c.status);
        EXPECT_EQ(video.hasPermission, c.has);
        EXPECT_EQ(audio.hasPermission, c.has);
        EXPECT_EQ(warning(video), c.video);
        EXPECT_EQ(warning(audio), c.audio);
    }
}

TEST_F(PermissionsTest, FirstLaunchWaitsForBothAccesses) {
    model.refreshPermissions();
    EXPECT_TRUE(model.needsOnboarding());
    EXPECT_EQ(model.videoPermissionResult(), PermissionsModel::PermissionResult{});
    EXPECT_EQ(model.audioPermissionResult(), PermissionsModel::PermissionResult{});

    access->video = MediaAccess::authorized;
    access->audio = MediaAccess::denied;
    model.refreshPermissions();
    EXPECT_TRUE(model.needsOnboarding());
    Progress progress = Progress::permissions;
    model.completeOnboardingStep(progress);
    EXPECT_EQ(progress, Progress::permissions);
    EXPECT_TRUE(model.needsOnboarding());
    EXPECT_EQ(model.starts, 0);
    EXPECT_EQ(warning(model.audioPermissionResult()), "ONBOARDING_PERMISSIONS_AUDIO_DENIED_WARNING");

    access->audio = MediaAccess::authorized;
    model.refreshPermissions();
    EXPECT_FALSE(model.needsOnboarding());
}

TEST_F(PermissionsTest, RequestsStoreTheAnswerOnTheMainThreadOnly) {
    model.refreshPermissions();
    access->grants = false;
    access->video = MediaAccess::denied;
    model.requestVideoPermission();
    // Nothing is stored before the main thread takes the answer.
    EXPECT_EQ(model.videoPermission(), MediaAccess::notDetermined);
    ASSERT_TRUE(test::spinUntil([&] { return model.videoPermission() == MediaAccess::denied; }));
    EXPECT_EQ(warning(model.videoPermissionResult()), "ONBOARDING_PERMISSIONS_VIDEO_DENIED_WARNING");

    access->grants = true;
    model.requestAudioPermission();
    ASSERT_TRUE(test::spinUntil([&] { return model.audioPermission() == MediaAccess::authorized; }));
    EXPECT_TRUE(model.audioPermissionResult().hasPermission);
    // Requests never decide onboarding by themselves.
    EXPECT_TRUE(model.needsOnboarding());
    EXPECT_EQ(access->requests, 2);
}

TEST_F(PermissionsTest, CompletingWithBothGrantedClosesOnboardingAndStartsOnce) {
    model.refreshPermissions();
    access->grants = true;
    model.requestVideoPermission();
    model.requestAudioPermission();
    ASSERT_TRUE(test::spinUntil([&] {
        return model.videoPermission() == MediaAccess::authorized && model.audioPermission() == MediaAccess::authorized;
    }));
    SignalCount gate(&model, &PermissionsModel::needsOnboardingChanged);
    Progress progress = Progress::permissions;
    model.completeOnboardingStep(progress);
    EXPECT_EQ(progress, Progress::none);
    EXPECT_FALSE(model.needsOnboarding());
    EXPECT_EQ(gate.count, 1);
    EXPECT_EQ(model.starts, 1);
}

TEST_F(PermissionsTest, PhotosStatusChangesNothingAndEqualStatusesStaySilent) {
    access->video = MediaAccess::authorized;
    access->audio = MediaAccess::authorized;
    access->photos = MediaAccess::denied;
    model.refreshPermissions();
    EXPECT_EQ(model.photosAddOnlyPermission(), MediaAccess::denied);
    EXPECT_FALSE(model.needsOnboarding());
    EXPECT_EQ(model.photosAddOnlyPermissionResult(), PermissionsModel::PermissionResult{});

    SignalCount status(&model, &PermissionsModel::videoPermissionChanged);
    SignalCount result(&model, &PermissionsModel::videoPermissionResultChanged);
    SignalCount gate(&model, &PermissionsModel::needsOnboardingChanged);
    model.setVideoPermission(MediaAccess::authorized);
    model.refreshPermissions();
    EXPECT_EQ(status.count, 0);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(gate.count, 0);
    model.setVideoPermission(MediaAccess::restricted);
    model.setVideoPermission(MediaAccess::denied);
    EXPECT_EQ(status.count, 2);
    EXPECT_EQ(result.count, 1); // restricted and denied carry the same warning
}

// The device rules, against a fixture /dev folder.
class DeviceMediaAccessTest : public test::TempFolder {
protected:
    void touch(const std::string& name) {
        std::filesystem::create_directories((folder() / name).parent_path());
        QFile file(QString::fromStdString((folder() / name).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int status(Media media) {
        DeviceMediaAccess access(QString::fromStdString(folder().string()));
        return access.authorizationStatus(media);
    }
};

TEST_F(DeviceMediaAccessTest, AccessFollowsTheDevicesThatExistAndOpen) {
    DeviceMediaAccess access(QString::fromStdString(folder().string()));
    // Nothing to refuse: no camera and no ALSA.
    EXPECT_EQ(status(Media::video), MediaAccess::authorized);
    EXPECT_EQ(status(Media::audio), MediaAccess::authorized);
    EXPECT_FALSE(access.look(Media::video).hasDevice);
    // ALSA with playback only: no microphone, and nothing refused either.
    touch("snd/pcmC0D0p");
    touch("snd/controlC0");
    EXPECT_EQ(status(Media::audio), MediaAccess::authorized);
    EXPECT_FALSE(access.look(Media::audio).hasDevice);
    touch("snd/pcmC1D0c");
    EXPECT_EQ(status(Media::audio), MediaAccess::authorized);
    EXPECT_TRUE(access.look(Media::audio).hasDevice);
    touch("video0");
    EXPECT_EQ(status(Media::video), MediaAccess::authorized);
    EXPECT_TRUE(access.look(Media::video).hasDevice);
    if (::geteuid() != 0) {
        // Refused only when every device of the kind is.
        QFile::setPermissions(QString::fromStdString((folder() / "snd/pcmC1D0c").string()), QFileDevice::Permissions{});
        EXPECT_EQ(status(Media::audio), MediaAccess::denied);
        touch("snd/pcmC2D0c");
        EXPECT_EQ(status(Media::audio), MediaAccess::authorized);
    }

    std::optional<bool> answer;
    access.requestAccess(Media::audio, [&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, true);
}

// Which device a status is about, and why it cannot be used.
TEST_F(DeviceMediaAccessTest, TheDescriptionNamesTheDeviceOrWhatIsMissing) {
    DeviceMediaAccess access(QString::fromStdString(folder().string()));
    EXPECT_TRUE(access.describe(Media::video).startsWith("No camera")) << access.describe(Media::video).toStdString();
    EXPECT_TRUE(access.describe(Media::audio).startsWith("No sound card"));
    touch("snd/pcmC0D0p");
    EXPECT_TRUE(access.describe(Media::audio).startsWith("No microphone"));
    touch("snd/pcmC1D0c");
    touch("video0");
    const QString video0 = QString::fromStdString((folder() / "video0").string());
    EXPECT_EQ(access.describe(Media::video), video0);
    EXPECT_EQ(access.describe(Media::audio), QString::fromStdString((folder() / "snd/pcmC1D0c").string()));
    if (::geteuid() != 0) {
        // Root opens anything; a plain user is refused a file without rights.
        QFile::setPermissions(video0, QFileDevice::Permissions{});
        EXPECT_EQ(access.describe(Media::video), video0 + ": " + QString::fromLocal8Bit(std::strerror(EACCES)));
    }
}

// The lists the capture uses decide: a listed device works whatever the
// device files say; without one the device files answer.
class ListedDevices : public CaptureDeviceCatalog {
public:
    std::vector<QString> video, audio;
    bool reached = true;
    std::vector<std::shared_ptr<const CaptureDevice>> videoDevices() override { return make(video); }
    std::vector<std::shared_ptr<const CaptureDevice>> audioDevices() override { return make(audio); }
    bool reachedSoundServer() const override { return reached; }

private:
    static std::vector<std::shared_ptr<const CaptureDevice>> make(const std::vector<QString>& names) {
        std::vector<std::shared_ptr<const CaptureDevice>> devices;
        for (const auto& name : names) {
            auto device = std::make_shared<CaptureDevice>();
            device->localizedName = name;
            device->uniqueID = name;
            devices.push_back(device);
        }
        return devices;
    }
};

class DeviceFiles : public MediaAccess {
public:
    int status = denied;
    int authorizationStatus(Media) override { return status; }
    void requestAccess(Media, std::function<void(bool)> answer) override { answer(status == authorized); }
    QString describe(Media media) override { return media == Media::video ? "/dev/video0: refused" : "no sound card"; }
    Look look(Media media) override { return {status, describe(media), false}; }
};

TEST(CaptureDeviceAccess, TheListedDevicesDecideAndAreNamed) {
    const struct {
        const char* name;
        std::vector<QString> video, audio;
        bool reached;
        int files;
        int videoStatus, audioStatus;
        const char* videoText;
        const char* audioText;
        bool found;
    } cases[] = {
        {"synthetic camera and sound-server sources, no device files", {"Synthetic camera"}, {"Line In", "Mic", "Pipe"},
         true, MediaAccess::denied, MediaAccess::authorized, MediaAccess::authorized, "Synthetic camera",
         "Line In, Mic and 1 more", true},
        {"nothing listed: the refused device files", {}, {}, true, MediaAccess::denied, MediaAccess::denied,
         MediaAccess::denied, "/dev/video0: refused", "no sound card", false},
        {"nothing listed, nothing refused", {}, {}, true, MediaAccess::authorized, MediaAccess::authorized,
         MediaAccess::authorized, "/dev/video0: refused", "no sound card", false},
        {"a sound server that did not answer lists nothing", {"Cam"}, {"Old source"}, false, MediaAccess::denied,
         MediaAccess::authorized, MediaAccess::denied, "Cam", "no sound card", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto catalog = std::make_shared<ListedDevices>();
        catalog->video = c.video;
        catalog->audio = c.audio;
        catalog->reached = c.reached;
        auto files = std::make_shared<DeviceFiles>();
        files->status = c.files;
        const auto access = std::make_shared<CaptureDeviceAccess>(catalog, files);
        CountingPermissionsModel model(access);
        model.refreshPermissions();
        EXPECT_EQ(model.videoPermission(), c.videoStatus);
        EXPECT_EQ(model.audioPermission(), c.audioStatus);
        EXPECT_EQ(model.videoDeviceDescription().toStdString(), c.videoText);
        EXPECT_EQ(model.audioDeviceDescription().toStdString(), c.audioText);
        EXPECT_EQ(access->look(MediaAccess::Media::video).hasDevice, c.found);
        EXPECT_EQ(model.needsOnboarding(), c.videoStatus != MediaAccess::authorized ||
                                               c.audioStatus != MediaAccess::authorized);
    }
}

} // namespace
} // namespace kestrin
