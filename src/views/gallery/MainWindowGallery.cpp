// The main window's screens in the gallery: the window idle over a new
// document, the window at a laptop's width inspecting widgets selected on
// the canvas, the recording's status message over the picture, and the
// inspector's events page in its states.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/EventStore.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/ActionsConnection.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/common/EventListView.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/main/MainWindow.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

// A message that is exactly the given text, as a peer's would be.
LocalizedStringResource text(const QString& value) {
    return LocalizedStringResource{"GALLERY_MESSAGE", QStringLiteral("%@"), {value}};
}

// The events page owns its fixture store.
class EventsPage : public QWidget {
public:
    explicit EventsPage(const QString& state) {
        const auto add = [this](AppEventSeverity severity, AppEventCategory category, const QString& message) {
            store_.insertEvent(AppEvent::make(severity, category, text(message)));
        };
        if (state == QLatin1String("typical")) {
            add(AppEventSeverity::info, AppEventCategory::system, QStringLiteral("Show loaded."));
            add(AppEventSeverity::info, AppEventCategory::connection, QStringLiteral("Eos console connected."));
            add(AppEventSeverity::warning, AppEventCategory::recording, QStringLiteral("Less than an hour of disk left."));
        } else if (state == QLatin1String("many")) {
            for (int i = 0; i < 200; ++i) {
                add(i % 7 ? AppEventSeverity::info : AppEventSeverity::warning, AppEventCategory::connection,
                    QStringLiteral("Cue %1 fired on the console.").arg(i + 1));
            }
        } else if (state == QLatin1String("long-rtl")) {
            add(AppEventSeverity::info, AppEventCategory::connection,
                QStringLiteral("A console named %1 connected from a very long host name that goes on and on "
                               "until it has to wrap over several lines of the page")
                    .arg(QStringLiteral("<b>Desk</b> & Co")));
            add(AppEventSeverity::info, AppEventCategory::connection,
                QStringLiteral("\u05D4\u05E7\u05D5\u05E0\u05E1\u05D5\u05DC\u05D4 \u05D4\u05EA\u05D7\u05D1\u05E8\u05D4"));
            add(AppEventSeverity::info, AppEventCategory::connection,
                QStringLiteral("\u062A\u0645 \u0627\u0644\u0627\u062A\u0635\u0627\u0644 \u0628\u0627\u0644\u0648\u062D\u062F\u0629"));
        } else if (state == QLatin1String("errors")) {
            add(AppEventSeverity::error, AppEventCategory::connection,
                QStringLiteral("The console at 10.77.0.9 port 3032 cannot be reached."));
            add(AppEventSeverity::error, AppEventCategory::recording, QStringLiteral("The disk is full; recording stopped."));
            add(AppEventSeverity::warning, AppEventCategory::capture, QStringLiteral("The camera was unplugged."));
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new InspectorEventsView(store_, this));
    }

private:
    EventStore store_;
};

// One connection of every kind the families register, added as the add menu
// adds one, in place of the new show's own. The gallery runs no network, so
// no handler reports a status and the sidebar would hide every row: each
// gets the status its handler could report, one of each colour, and so do
// the show's actions sources.
void showEveryRegisteredKind(PortableSettings& document) {
    const std::vector<ConnectionStatus> statuses{
        ConnectionStatus::connected(),
        ConnectionStatus::listening(),
        ConnectionStatus::disconnected(QStringLiteral("The console at 10.77.0.9 port 3032 cannot be reached.")),
        ConnectionStatus::connectedErrors(QStringLiteral("An unknown message was ignored.")),
        ConnectionStatus::initialized(),
    };
    document.setConnections({});
    std::size_t next = 0;
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        const auto connection = document.addConnection(kind);
        if (!connection) continue;
        connection->info().setStatus(statuses[next++ % statuses.size()]);
    }
    // The new show's actions sources, as their servers report once listening.
    for (const auto& source : document.actionsConnections())
        if (source && source->enabled()) source->info().setStatus(ConnectionStatus::listening());
}

// The window with the recording's status message over the picture; the
// message goes when the window does, for the screens drawn after it.
class StatusMessageWindow : public MainWindow {
public:
    explicit StatusMessageWindow(GalleryContext& context)
        : MainWindow(context.coordinator(), context.scene(), context.commands()), context_(context) {
        if (auto* recording = context_.coordinator().recordingModel())
            recording->view().setStatusMessage(LocalizedStringResource::plain("COMMON_QUIT_RECORDING_ACTIVE_ALERT_TITLE"));
    }
    ~StatusMessageWindow() override {
        if (auto* recording = context_.coordinator().recordingModel()) recording->view().setStatusMessage(std::nullopt);
    }

private:
    GalleryContext& context_;
};

const GalleryRegistration mainWindow{GalleryScreen{
    QStringLiteral("main-window"),
    {QStringLiteral("idle"), QStringLiteral("connections"), QStringLiteral("first-launch"),
     QStringLiteral("status-message")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        // The working face unless the introduction is what is drawn.
        if (auto* device = context.coordinator().deviceSettings()) {
            device->setOnboarding(DeviceSettings::Onboarding{
                state == QLatin1String("first-launch") ? DeviceSettings::Onboarding::firstLaunch : 0});
        }
        if (state == QLatin1String("connections")) showEveryRegisteredKind(*context.coordinator().portableSettings());
        if (state == QLatin1String("status-message")) return std::make_unique<StatusMessageWindow>(context);
        return std::make_unique<MainWindow>(context.coordinator(), context.scene(), context.commands());
    },
    QSize(1200, 760),
}};

// The window with its inspector on the widgets page, over the show's first
// composition in layout mode: one widget selected, or every widget (values
// that differ show as mixed); or on its adjustments page. The shared interface state goes back as it was
// when the window goes, for the screens drawn after it.
class InspectingWindow : public MainWindow {
public:
    InspectingWindow(GalleryContext& context, const QString& state)
        : MainWindow(context.coordinator(), context.scene(), context.commands()), context_(context), state_(state) {
        // Its smallest picture is the one at a laptop's width too.
        setMinimumSize(1280, 720);
    }
    ~InspectingWindow() override {
        if (before_) {
            context_.coordinator().portableSettings()->activateComposition(*before_, std::nullopt);
        }
        auto& scene = context_.scene();
        scene.setSelectedLayoutWidgetIds({});
        scene.setIsLayoutVisible(false);
        scene.setIsMainViewInspectorPresented(false);
        scene.setMainViewInspectorPage(MainInspectorPage::adjustments);
    }

protected:
    void showEvent(QShowEvent* event) override {
        // After the window's own restoring of the saved navigation.
        MainWindow::showEvent(event);
        auto& scene = context_.scene();
        // The inspector's adjustments page: the framing switches.
        if (state_ == QLatin1String("adjustments")) {
            scene.setIsMainViewInspectorPresented(true);
            scene.setMainViewInspectorPage(MainInspectorPage::adjustments);
            return;
        }
        auto& document = *context_.coordinator().portableSettings();
        if (document.compositions().empty()) return;
        const auto& composition = document.compositions().front();
        if (!before_) before_ = document.activeCompositionId();
        document.activateComposition(composition->id(), std::nullopt);
        std::set<QUuid> selected;
        for (const auto& widget : composition->widgets()) {
            if (state_ == QLatin1String("widgets") || widget->kind() == WidgetKind::eosCue) selected.insert(widget->id());
        }
        scene.setIsLayoutVisible(true);
        scene.setIsMainViewInspectorPresented(true);
        scene.setMainViewInspectorPage(MainInspectorPage::widgets);
        scene.setSelectedLayoutWidgetIds(selected);
    }

private:
    GalleryContext& context_;
    QString state_;
    std::optional<QUuid> before_;
};

const GalleryRegistration inspectingWindow{GalleryScreen{
    QStringLiteral("main-window-1280"),
    {QStringLiteral("widget"), QStringLiteral("widgets"), QStringLiteral("adjustments")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        if (auto* device = context.coordinator().deviceSettings()) device->setOnboarding(DeviceSettings::Onboarding{0});
        return std::make_unique<InspectingWindow>(context, state);
    },
    QSize(1280, 800),
}};

const GalleryRegistration eventsPage{GalleryScreen{
    QStringLiteral("events-page"),
    {QStringLiteral("empty"), QStringLiteral("typical"), QStringLiteral("many"), QStringLiteral("long-rtl"),
     QStringLiteral("errors")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<EventsPage>(state);
    },
    QSize(320, 480),
}};

} // namespace
} // namespace kestrin
