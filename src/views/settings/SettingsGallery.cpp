// The settings window in the gallery: the general page over fixture show
// settings in each of its states, and every other page of the sidebar.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/DeviceInfo.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/settings/SettingsHome.h"

#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace kestrin {
namespace {

struct GeneralState {
    QString name;
    SettingsGeneralItem item;
    QString showName;
    QString deviceName;
    bool recording = false;
};

const std::vector<GeneralState>& generalStates() {
    static const std::vector<GeneralState> states{
        {QStringLiteral("general-typical"), SettingsGeneralItem::show, QStringLiteral("Spring Gala"),
         QStringLiteral("Booth"), false},
        {QStringLiteral("general-long-rtl"), SettingsGeneralItem::show,
         QStringLiteral("\u05D4\u05D4\u05E6\u05D2\u05D4 \u05E9\u05DC \u05D4\u05D0\u05D1\u05D9\u05D1 "
                        "\u0645\u0633\u0631\u062D\u064A\u0629 \u0627\u0644\u0631\u0628\u064A\u0639 "
                        "with a name long enough to run past the end of its field, <b>not bold"),
         QStringLiteral("Booth"), false},
        {QStringLiteral("general-show-name-warning"), SettingsGeneralItem::show, QStringLiteral("Gala 2026/05: Act 1"),
         QStringLiteral("Booth"), false},
        {QStringLiteral("general-recording"), SettingsGeneralItem::show, QStringLiteral("Spring Gala"),
         QStringLiteral("Booth"), true},
        {QStringLiteral("general-device"), SettingsGeneralItem::device, QStringLiteral("Spring Gala"),
         QStringLiteral("\u05D1\u05D9\u05EA\u05DF \u05D4\u05D1\u05E7\u05E8\u05D4 Stage Left Booth"), false},
    };
    return states;
}

// The pages past the general one, under their state names.
const std::vector<std::pair<QString, SettingsRootItem>>& otherPages() {
    static const std::vector<std::pair<QString, SettingsRootItem>> pages{
        {QStringLiteral("connections"), SettingsRootItem::connections},
        {QStringLiteral("compositions"), SettingsRootItem::compositions},
        {QStringLiteral("widgets"), SettingsRootItem::widgets},
        {QStringLiteral("recording"), SettingsRootItem::recording},
        {QStringLiteral("actions"), SettingsRootItem::actions},
    };
    return pages;
}

std::vector<QString> stateNames() {
    std::vector<QString> names;
    for (const auto& state : generalStates()) names.push_back(state.name);
    for (const auto& [name, item] : otherPages()) names.push_back(name);
    return names;
}

// The window over the shared fixture models; what a state changed in them
// is put back when it closes, so the screens drawn after it start alike.
class GallerySettingsWindow : public SettingsHome {
public:
    GallerySettingsWindow(AppCoordinator& coordinator, SceneViewModel& scene)
        : SettingsHome(coordinator, scene), coordinator_(coordinator),
          recording_(coordinator.portableSettings()->recording()),
          deviceName_(coordinator.portableSettings()->deviceInfoModel().name()) {}
    ~GallerySettingsWindow() override {
        if (auto* model = coordinator_.recordingModel()) model->view().setRecordingButtonState(RecordButtonState::stopped);
        auto& document = *coordinator_.portableSettings();
        document.setRecording(recording_);
        document.deviceInfoModel().setName(deviceName_);
    }

private:
    AppCoordinator& coordinator_;
    Recording recording_;
    QString deviceName_;
};

// The fixture a state shows, written into the shared document before the
// window is made.
void prepare(GalleryContext& context, const QString& state) {
    auto& document = *context.coordinator().portableSettings();
    auto& scene = context.scene();
    for (const auto& [name, item] : otherPages()) {
        if (name == state) scene.setSettingsSidebarItem(item);
    }
    for (const auto& general : generalStates()) {
        if (general.name != state) continue;
        scene.setSettingsSidebarItem(SettingsRootItem::general);
        scene.setSettingsGeneralItem(general.item);
        Recording recording = document.recording();
        recording.showName = general.showName;
        recording.showNumber = 12;
        recording.showNumberLength = 3;
        document.setRecording(std::move(recording));
        document.deviceInfoModel().setName(general.deviceName);
    }
}

const GalleryRegistration settingsWindow{GalleryScreen{
    QStringLiteral("settings-window"),
    stateNames(),
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        prepare(context, state);
        auto window = std::make_unique<GallerySettingsWindow>(context.coordinator(), context.scene());
        const bool recording = std::any_of(generalStates().begin(), generalStates().end(), [&](const auto& general) {
            return general.name == state && general.recording;
        });
        if (auto* model = context.coordinator().recordingModel(); model && recording)
            model->view().setRecordingButtonState(RecordButtonState::started);
        return window;
    },
    QSize(1000, 640),
}};

// The settings window's alert, one state per kind of question: a listed
// deletion of three, a bulk change, the low-storage warning.
const std::vector<std::pair<QString, SettingsViewAlert>>& alertStates() {
    static const std::vector<std::pair<QString, SettingsViewAlert>> states{
        {QStringLiteral("delete-three-compositions"),
         SettingsViewAlert::make(SettingsViewAlert::Case::deleteCompositions,
                                 {QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()})},
        {QStringLiteral("enable-all-widgets"), SettingsViewAlert::make(SettingsViewAlert::Case::enableAllWidgets)},
        {QStringLiteral("stop-when-storage-low"), SettingsViewAlert::make(SettingsViewAlert::Case::stopWhenStorageLow)},
    };
    return states;
}

const GalleryRegistration settingsAlert{GalleryScreen{
    QStringLiteral("settings-alert"),
    [] {
        std::vector<QString> names;
        for (const auto& [name, alert] : alertStates()) names.push_back(name);
        return names;
    }(),
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        for (const auto& [name, alert] : alertStates()) {
            if (name == state) return std::unique_ptr<QWidget>(SettingsHome::makeAlertBox(alert, nullptr));
        }
        return nullptr;
    },
    QSize(),
}};

} // namespace
} // namespace kestrin
