// The update screens in the gallery: the automatic-updates page of the
// settings window in its three kinds of choice, and the offer of a newer
// release with short, long and right-to-left notes and without a secure
// download.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/UpdaterSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/settings/SettingsHome.h"
#include "views/update/UpdateAvailableWindow.h"

#include <QMessageBox>

namespace kestrin {
namespace {

// Shows the state's choices and puts the stored ones back when it closes.
class UpdaterSettingsGalleryWindow : public SettingsHome {
public:
    UpdaterSettingsGalleryWindow(AppCoordinator& coordinator, SceneViewModel& scene, UpdaterSettings::Method method,
                                 UpdaterSettings::Interval interval, UpdaterSettings::Channel channel)
        : SettingsHome(coordinator, scene), settings_(coordinator.deviceSettings()) {
        if (!settings_) return;
        auto& u = settings_->updater();
        kept_ = {u.method(), u.interval(), u.channel()};
        u.setMethod(method);
        u.setInterval(interval);
        u.setChannel(channel);
    }
    ~UpdaterSettingsGalleryWindow() override {
        if (!settings_) return;
        auto& u = settings_->updater();
        u.setMethod(kept_.method);
        u.setInterval(kept_.interval);
        u.setChannel(kept_.channel);
    }

private:
    struct Kept {
        UpdaterSettings::Method method = UpdaterSettings::Method::check;
        UpdaterSettings::Interval interval = UpdaterSettings::Interval::weekly;
        UpdaterSettings::Channel channel = UpdaterSettings::Channel::release;
    };
    QPointer<DeviceSettings> settings_;
    Kept kept_;
};

const GalleryRegistration updaterSettings{GalleryScreen{
    QStringLiteral("settings-updates"),
    {QStringLiteral("check"), QStringLiteral("off"), QStringLiteral("feature-beta")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        using S = UpdaterSettings;
        auto& scene = context.scene();
        scene.setSettingsSidebarItem(SettingsRootItem::general);
        scene.setSettingsGeneralItem(SettingsGeneralItem::automaticUpdates);
        auto method = S::Method::check;
        auto interval = S::Interval::weekly;
        auto channel = S::Channel::release;
        if (state == QStringLiteral("off")) {
            method = S::Method::manual;
            interval = S::Interval::monthly;
        } else if (state == QStringLiteral("feature-beta")) {
            method = S::Method::downloadInstall;
            interval = S::Interval::daily;
            channel = S::Channel::featureBeta;
        }
        return std::make_unique<UpdaterSettingsGalleryWindow>(context.coordinator(), scene, method, interval,
                                                              channel);
    },
    QSize(1000, 640),
}};

AppcastItem galleryRelease(const QString& state) {
    AppcastItem item;
    item.title = QStringLiteral("Kestrin 2.5");
    item.version = QStringLiteral("250");
    item.displayVersion = QStringLiteral("2.5");
    item.downloadURL = QUrl(QStringLiteral("https://downloads.example.org/kestrin-2.5.deb"));
    item.releaseNotes = QStringLiteral("<h2>New</h2><ul><li>Timecode widgets follow MIDI timecode.</li>"
                                       "<li>The sACN status output can run per-address priority.</li></ul>"
                                       "<h2>Fixed</h2><ul><li>A recording keeps its audio after a device change.</li></ul>");
    if (state == QStringLiteral("long-notes")) {
        item.displayVersion = QStringLiteral("2.5.0 Beta 12 with a very long version name from the feed");
        QString notes;
        for (int i = 1; i <= 40; ++i) {
            notes += QStringLiteral("<p>Change %1: a longer description of what changed in this release, "
                                    "wrapping over more than one line in the window.</p>")
                         .arg(i);
        }
        item.releaseNotes = notes;
    } else if (state == QStringLiteral("right-to-left")) {
        item.displayVersion = QStringLiteral("٢٫٥");
        item.releaseNotes = QStringLiteral("<p>إصدار جديد مع تحسينات في التسجيل والشبكة.</p>"
                                           "<p>גרסה חדשה עם שיפורים בהקלטה.</p>");
    } else if (state == QStringLiteral("no-download")) {
        item.downloadURL = QUrl(QStringLiteral("http://downloads.example.org/kestrin-2.5.deb"));
        item.releaseNotes.clear();
    }
    return item;
}

const GalleryRegistration updateAvailable{GalleryScreen{
    QStringLiteral("update-available"),
    {QStringLiteral("notes"), QStringLiteral("long-notes"), QStringLiteral("right-to-left"),
     QStringLiteral("no-download")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<UpdateAvailableWindow>(galleryRelease(state), context.coordinator().displayVersion());
    },
    QSize(520, 420),
}};

} // namespace
} // namespace kestrin
