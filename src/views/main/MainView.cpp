#include "views/main/MainView.h"

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/ActionsConnection.h"
#include "models/recording/RecordingDeviceApplication.h"
#include "models/recording/RecordingModel.h"
#include "models/capture/CameraPreview.h"
#include "models/settings/PortableSettings.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/composition/CompositionPicker.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/composition/CompositionView.h"
#include "views/main/CameraChangesView.h"
#include "views/main/CameraRotationObserverView.h"
#include "views/main/CameraViewContainer.h"
#include "views/main/CommandButton.h"
#include "models/recording/RecordingViewModel.h"
#include "views/main/CaptureActiveDeviceSummary.h"
#include "views/main/MainInspector.h"
#include "views/main/MainSidebar.h"
#include "views/audio/SidebarAudioMeters.h"
#include "views/main/RecordButton.h"
#include "views/main/SnapshotButton.h"
#include "views/main/StatusBannerArea.h"
#include "views/onboarding/OnboardingHome.h"
#include "views/onboarding/OnboardingItems.h"

#include <QPointer>
#include "views/main/RecordingTime.h"

#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) {
    return LocalizedStringResource::plain(key).resolved();
}

// Asks for room for the whole onboarding frame, so that the first window
// opens showing all of it; a plain scroll area asks for at most 24 lines.
class OnboardingFace : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

QWidget* column(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

} // namespace

MainView::MainView(AppCoordinator& coordinator, SceneViewModel& scene, QWidget* parent)
    : QWidget(parent), coordinator_(coordinator), scene_(scene) {
    setObjectName("mainView");
    setMinimumSize(640, 360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("mainToolBar");
    toolBar_->setMovable(false);
    layout->addWidget(toolBar_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("mainSplitter");
    splitter_->setChildrenCollapsible(false);
    sidebarColumn_ = column("sidebarColumn", splitter_);
    previewColumn_ = column("previewColumn", splitter_);
    // Black behind the picture, whatever it leaves free.
    previewColumn_->setAutoFillBackground(true);
    QPalette black = previewColumn_->palette();
    black.setColor(QPalette::Window, Qt::black);
    previewColumn_->setPalette(black);
    inspectorColumn_ = column("inspectorColumn", splitter_);
    inspectorColumn_->setMinimumWidth(260);
    inspectorColumn_->setMaximumWidth(600);
    splitter_->addWidget(sidebarColumn_);
    splitter_->addWidget(previewColumn_);
    splitter_->addWidget(inspectorColumn_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setStretchFactor(2, 0);
    splitter_->setSizes({180, 800, 260});
    layout->addWidget(splitter_, 1);

    auto* recording = coordinator_.recordingModel();
    // The preview's picture and status, from the recording model.
    cameraPreview_ = new CameraPreview(this);
    previewArea_ = new CameraViewContainer(cameraPreview_, this);
    previewArea_->setObjectName("previewArea");
    // The edit layout names the window while it shows; otherwise it keeps its own title.
    connect(previewArea_, &CameraViewContainer::navigationTitleChanged, this, [this](const QString& title) {
        window()->setWindowTitle(title.isEmpty() ? text("COMMON_APP_TITLE") : title);
    });
    arrange_ = new ArrangeActions(scene_, coordinator_.portableSettings(), recording, this);
    layoutMode_ = new LayoutModeAction(scene_, coordinator_.portableSettings(), recording, this);
    setPreview(buildDetailStack());
    setSidebar(buildSidebar());
    setInspector(buildInspector());

    buildToolBar();

    // The invisible space-bar button: records while the inspector, whose
    // controls may want the key, is hidden.
    spaceBarButton_ = new RecordButton(recording, RecordButton::Style::windowToggle, std::nullopt, this);
    spaceBarButton_->setObjectName("spaceBarRecordButton");
    spaceBarButton_->setFixedSize(0, 0);
    spaceBarButton_->setInspectorPresented(scene_.isMainViewInspectorPresented());

    inspectorColumn_->setVisible(scene_.isMainViewInspectorPresented());
    connect(&scene_, &SceneViewModel::isMainViewInspectorPresentedChanged, this, &MainView::inspectorPresentedChanged);
    connect(qApp, &QApplication::focusChanged, this, &MainView::focusChanged);

    if (recording) {
        connect(recording, &RecordingModel::recordButtonStateChanged, this, &MainView::recordButtonStateChanged);
        connect(recording, &RecordingModel::previewImageChanged, this, &MainView::previewImageChanged);
        connect(recording, &RecordingModel::activeVideoResolutionChanged, this,
                [this](const std::optional<Resolution>& resolution) {
                    previewArea_->setActiveVideoCaptureResolution(resolution);
                });
        recordingBusy_ = recording->recordButtonState() != RecordButtonState::stopped;
        previewImageChanged();
        // ---- Camera preview status: the source-lost screen follows the recording model ----
        QPointer<RecordingModel> model(recording);
        const auto followSourceStatus = [this, model] {
            if (!model) return;
            if (model->view().cameraPreview().status() == CameraPreview::Status::sourceLost) {
                cameraPreview_->updateStatus(CameraPreview::Status::sourceLost);
            } else if (cameraPreview_->status() == CameraPreview::Status::sourceLost) {
                // Back from a loss: the picture once one is there, the loading screen until then.
                cameraPreview_->updateStatus(model->previewImage() ? CameraPreview::Status::started
                                                                   : CameraPreview::Status::stopped);
            }
        };
        connect(&recording->view().cameraPreview(), &CameraPreview::statusChanged, this, followSourceStatus);
        followSourceStatus();
        // ---- End of camera preview status ----
    }

    if (auto* settings = coordinator_.portableSettings()) {
        for (const auto& composition : settings->compositions()) compositionIds_.push_back(composition->id());
        connect(settings, &PortableSettings::connectionsChanged, this, &MainView::connectionsChanged);
        connect(settings, &PortableSettings::actionsConnectionsChanged, this, &MainView::actionsConnectionsChanged);
        connect(settings, &PortableSettings::compositionsChanged, this, &MainView::compositionsChanged);
        connect(settings, &PortableSettings::activeCompositionIdChanged, this, &MainView::activeCompositionChanged);
        watchedComposition_ = settings->activeComposition();
        if (watchedComposition_) {
            connect(watchedComposition_, &Composition::widgetsChanged, this, &MainView::activeWidgetsChanged);
        }
        canvas_->setComposition(watchedComposition_);
    }
    buildOnboarding();
}

void MainView::buildOnboarding() {
    auto* device = coordinator_.deviceSettings();
    auto* permissions = coordinator_.permissionsModel();
    if (!device || !permissions) return;
    // The pages in a frame of their own size, centred in the window.
    // A window smaller than the onboarding frame scrolls over it.
    auto* face = new OnboardingFace(this);
    face->setObjectName("onboardingFace");
    face->setWidgetResizable(true);
    face->setFrameShape(QFrame::NoFrame);
    onboardingFace_ = face;
    auto* centre = new QWidget(face);
    auto* grid = new QGridLayout(centre);
    face->setWidget(centre);
    onboarding_ = new OnboardingHomeView(*permissions, *device, scene_, centre);
    onboarding_->setFixedSize(640, 500);
    onboarding_->setMailingListSignUp(
        [coordinator = QPointer<AppCoordinator>(&coordinator_)](const QString& email) {
            if (coordinator) coordinator->subscribeToMailingList(email);
        });
    grid->addWidget(onboarding_, 0, 0, Qt::AlignCenter);
    static_cast<QVBoxLayout*>(layout())->addWidget(onboardingFace_, 1);
    connect(device, &DeviceSettings::onboardingChanged, this, &MainView::refreshOnboarding);
    connect(permissions, &PermissionsModel::needsOnboardingChanged, this, &MainView::refreshOnboarding);
    connect(onboarding_, &OnboardingHomeView::progressChanged, this, &MainView::refreshOnboarding);
    connect(&scene_, &SceneViewModel::mainViewSheetChanged, this, &MainView::presentSheet);
    refreshOnboarding();
}

bool MainView::isShowingOnboarding() const { return onboardingFace_ && onboardingFace_->isVisibleTo(this); }

void MainView::refreshOnboarding() {
    auto* device = coordinator_.deviceSettings();
    auto* permissions = coordinator_.permissionsModel();
    if (!onboarding_ || !device || !permissions) return;
    // Due steps, missing camera or microphone access, or a flow under way.
    const bool show = device->onboarding().rawValue != 0 || permissions->needsOnboarding() ||
                      onboarding_->progress() != OnboardingHome::OnboardingProgress::none;
    toolBar_->setVisible(!show);
    splitter_->setVisible(!show);
    spaceBarButton_->setEnabled(!show);
    onboardingFace_->setVisible(show);
    // The window chooses the page too; whichever runs second finds it chosen.
    if (show) onboarding_->chooseFirstPage();
}

void MainView::presentSheet() {
    if (scene_.mainViewSheet() != MainViewSheet::eula || sheet_) return;
    auto* sheet = new OnboardingEulaSheet(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { scene_.setMainViewSheet(std::nullopt); });
    sheet_ = sheet;
    sheet->open();
}

void MainView::place(QWidget* column, QWidget* content) {
    auto* layout = column->layout();
    while (auto* item = layout->takeAt(0)) {
        if (auto* old = item->widget()) old->deleteLater();
        delete item;
    }
    content->setParent(column);
    layout->addWidget(content);
}

void MainView::setSidebar(QWidget* sidebar) {
    // A show with many connections is taller than a small window: the
    // sidebar scrolls rather than squeezing its rows.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("sidebarScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(sidebar);
    place(sidebarColumn_, scroll);
}

void MainView::setPreview(QWidget* preview) {
    place(previewColumn_, preview);
}

void MainView::setInspector(QWidget* inspector) {
    place(inspectorColumn_, inspector);
}

void MainView::buildToolBar() {
    auto* recording = coordinator_.recordingModel();
    const auto spacer = [this] {
        auto* space = new QWidget(toolBar_);
        space->setFixedWidth(12);
        toolBar_->addWidget(space);
    };
    auto* time = new RecordingTime(recording, RecordingTime::Style::toolbar, toolBar_);
    time->setObjectName("recordingTime");
    time->setContentsMargins(8, 0, 8, 0);
    // A tool bar's children draw in its button text role, which would hide
    // the time's red.
    time->setForegroundRole(QPalette::WindowText);
    toolBar_->addWidget(time);
    spacer();

    // The layout-mode switch, the same action as the Actions menu's, then
    // the active composition, chosen here as on the widgets page.
    toolBar_->addWidget(new LayoutModeButton(*layoutMode_, toolBar_));
    if (auto* settings = coordinator_.portableSettings()) {
        auto* picker = new CompositionPicker(*settings, std::nullopt, toolBar_);
        // The toolbar's items keep their own width; only the spaces part the groups.
        picker->setSizePolicy(QSizePolicy::Maximum, picker->sizePolicy().verticalPolicy());
        toolBar_->addWidget(picker);
    }

    spacer();

    // A still of the picture as it is burnt in, then the record button.
    QPointer<RecordingModel> model(recording);
    auto* snapshot = new SnapshotButton(
        [model]() -> std::optional<RecordingError> {
            if (!model) return RecordingError::noFrames;
            return model->snapshots().takeSnapshot();
        },
        SnapshotButton::Style::toolbar, toolBar_);
    snapshot->setObjectName("snapshotButton");
    snapshot->setFocusPolicy(Qt::NoFocus);
    toolBar_->addWidget(snapshot);
    recordButton_ = new RecordButton(recording, RecordButton::Style::toolbarToggle, std::nullopt, toolBar_);
    recordButton_->setObjectName("recordButton");
    // The space bar is the shortcut; the button must not take the key.
    recordButton_->setFocusPolicy(Qt::NoFocus);
    toolBar_->addWidget(recordButton_);
    spacer();

    // The inspector button: one change of the flag per press.
    inspectorButton_ = new QToolButton(toolBar_);
    inspectorButton_->setObjectName("inspectorButton");
    inspectorButton_->setText(text("COMMON_INSPECTOR_BUTTON_TITLE"));
    inspectorButton_->setIcon(ConnectionStatusStyle::symbol(
        AppSymbol::commonInspector, inspectorButton_->palette().color(QPalette::ButtonText), QSize(16, 16)));
    inspectorButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    inspectorButton_->setFocusPolicy(Qt::NoFocus);
    connect(inspectorButton_, &QToolButton::clicked, this,
            [this] { scene_.setIsMainViewInspectorPresented(!scene_.isMainViewInspectorPresented()); });
    toolBar_->addWidget(inspectorButton_);
}

QWidget* MainView::buildDetailStack() {
    // Layers from back to front: the rotation observer, the picture, the
    // banner, the dimming.
    auto* stack = new QWidget(this);
    stack->setObjectName("detailStack");
    auto* grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    // At the back, invisible: hands the capture rotation its preview layer.
    auto* engine = coordinator_.recordingModel();
    grid->addWidget(new CameraRotationObserverView(
                        engine ? &engine->deviceApplication().captureDeviceRotation() : nullptr, stack),
                    0, 0, Qt::AlignCenter);
    // The picture inside the editing canvas, which zooms it and lays the widgets over it.
    canvas_ = new CompositionViewContainer(previewArea_, scene_, *arrange_, stack);
    grid->addWidget(canvas_, 0, 0);
    // The canvas's top layer, under the banner and the dimming.
    cameraChanges_ = new CameraChangesView(coordinator_.recordingModel() ? &coordinator_.recordingModel()->view() : nullptr,
                                           stack);
    cameraChanges_->setObjectName("cameraChanges");
    grid->addWidget(cameraChanges_, 0, 0);
    // The banner, then the dimming over it; the space-bar button is invisible.
    bannerArea_ = new StatusBannerArea(stack);
    statusBanner_ = bannerArea_->banner();
    grid->addWidget(bannerArea_, 0, 0);
    dimming_ = new QWidget(stack);
    dimming_->setObjectName("dimming");
    dimming_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dimming_->setAutoFillBackground(true);
    QPalette dim = dimming_->palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 204));
    dimming_->setPalette(dim);
    grid->addWidget(dimming_, 0, 0);
    if (auto* recording = coordinator_.recordingModel()) {
        auto& view = recording->view();
        const auto dimmed = [this, &view] { dimming_->setVisible(view.displayDimmed()); };
        // The banner moves as the message was published: along its curve for
        // its time, and at once when it came without an animation.
        const auto message = [this, &view] {
            const auto& shown = view.statusMessage();
            std::optional<MotionCurve> motion;
            if (const auto& animation = view.currentAnimation()) {
                const double seconds = std::chrono::duration<double>(animation->duration).count();
                motion = animation->curve == ViewAnimation::Curve::linear ? MotionCurve::linear(seconds)
                                                                          : MotionCurve::easeInOut(seconds);
            }
            bannerArea_->setMessage(shown ? std::optional(shown->resolved()) : std::nullopt, motion);
        };
        connect(&view, &RecordingViewModel::displayDimmedChanged, this, dimmed);
        connect(&view, &RecordingViewModel::statusMessageChanged, this, message);
        dimmed();
        // The banner of the first look is there at once.
        bannerArea_->setMessage(view.statusMessage() ? std::optional(view.statusMessage()->resolved()) : std::nullopt,
                                std::nullopt);
    } else {
        dimming_->hide();
        bannerArea_->setMessage(std::nullopt, std::nullopt);
    }
    return stack;
}

QWidget* MainView::buildSidebar() {
    auto* settings = coordinator_.portableSettings();
    auto* device = coordinator_.deviceSettings();
    if (!settings || !device) return new QWidget(this);
    auto* sidebar = new MainViewSidebar(*settings, scene_, *device, this);
    sidebar->setObjectName("sidebar");
    // A click into it takes the keyboard focus, which it gives back a second later.
    sidebar->setFocusPolicy(Qt::ClickFocus);
    // A double click on a connection or actions source row opens the settings on it.
    connect(sidebar, &MainViewSidebar::settingsWindowRequested, this, &MainView::settingsRequested);
    // The capture section holds the device summary alone.
    auto* summary = new CaptureActiveDeviceSummary(device, [this] {
        scene_.setSettingsSidebarItem(SettingsRootItem::recording);
        scene_.setSettingsRecordingItem(SettingsRecordingItem::capture);
        Q_EMIT settingsRequested();
    }, sidebar);
    sidebar->setCaptureSummary(summary);
    if (auto* recording = coordinator_.recordingModel()) {
        auto& view = recording->view();
        const auto lists = [summary, &view] {
            summary->setVideoCaptureDevicesList(view.videoCaptureDevicesList());
            summary->setAudioCaptureDevicesList(view.audioCaptureDevicesList());
        };
        connect(&view, &RecordingViewModel::videoCaptureDevicesListChanged, summary, lists);
        connect(&view, &RecordingViewModel::audioCaptureDevicesListChanged, summary, lists);
        lists();
        sidebar->setAudioMeters(
            new SidebarAudioMeters(recording->audioChannels().audioPreview(), recording->deviceSettings(), scene_, sidebar));
    }
    return sidebar;
}

QWidget* MainView::buildInspector() {
    auto* settings = coordinator_.portableSettings();
    auto* device = coordinator_.deviceSettings();
    auto* recording = coordinator_.recordingModel();
    auto* events = coordinator_.eventStore();
    if (!settings || !device || !recording || !events) return new QWidget(this);
    auto* inspector = new MainViewInspector({scene_, recording->view(), *settings, *device, *events}, this);
    inspector->setObjectName("inspector");
    return inspector;
}

void MainView::previewImageChanged() {
    auto* recording = coordinator_.recordingModel();
    if (!recording) return;
    cameraPreview_->updateImage(recording->previewImage());
    if (recording->previewImage() && cameraPreview_->status() == CameraPreview::Status::stopped) {
        cameraPreview_->updateStatus(CameraPreview::Status::started);
    }
}

void MainView::recordButtonStateChanged() {
    auto* recording = coordinator_.recordingModel();
    const bool busy = recording && recording->recordButtonState() != RecordButtonState::stopped;
    // The layout overlay goes when a recording starts, and does not come back.
    if (busy && !recordingBusy_) showLayout(scene_, false);
    recordingBusy_ = busy;
}

void MainView::inspectorPresentedChanged() {
    const bool presented = scene_.isMainViewInspectorPresented();
    inspectorColumn_->setVisible(presented);
    spaceBarButton_->setInspectorPresented(presented);
    // Closing the inspector leaves no control of the key window with the keyboard focus.
    if (!presented) {
        if (auto* key = QApplication::activeWindow())
            if (auto* focused = key->focusWidget()) focused->clearFocus();
    }
}

void MainView::focusChanged(QWidget* old, QWidget* now) {
    const bool wasInSidebar = old && sidebarColumn_->isAncestorOf(old);
    if (!now || !sidebarColumn_->isAncestorOf(now) || wasInSidebar) return;
    // Each new focus on the sidebar lets go of it a second later, wherever in
    // the sidebar it then is.
    QTimer::singleShot(sidebarFocusReleaseMs, Qt::PreciseTimer, this, [this] {
        if (auto* focused = QApplication::focusWidget(); focused && sidebarColumn_->isAncestorOf(focused)) {
            focused->clearFocus();
        }
    });
}

void MainView::connectionsChanged() {
    std::vector<QUuid> ids;
    for (const auto& entry : coordinator_.portableSettings()->connections()) ids.push_back(entry.id());
    scene_.selectSettingsConnections(ids);
}

void MainView::actionsConnectionsChanged() {
    std::vector<QUuid> ids;
    for (const auto& connection : coordinator_.portableSettings()->actionsConnections()) {
        if (connection) ids.push_back(connection->id());
    }
    scene_.selectSettingsActionsConnections(ids);
}

void MainView::compositionsChanged() {
    auto* settings = coordinator_.portableSettings();
    std::vector<QUuid> ids;
    for (const auto& composition : settings->compositions()) ids.push_back(composition->id());
    std::vector<QUuid> old = std::exchange(compositionIds_, ids);
    scene_.selectSettingsCompositions(ids);
    // Looked at once the change is over: the document's own removal then has
    // activated the default of the deleted composition's resolution, and the
    // placeholder takes over only from a composition that is still gone.
    QTimer::singleShot(0, this, [this, old = std::move(old)] {
        auto* settings = coordinator_.portableSettings();
        if (!settings) return;
        const QUuid active = settings->activeCompositionId();
        const auto& now = compositionIds_;
        const bool wasThere = std::find(old.begin(), old.end(), active) != old.end();
        const bool isThere = std::find(now.begin(), now.end(), active) != now.end();
        if (wasThere && !isThere) {
            settings->activateComposition(PortableSettings::placeholderCompositionId(),
                                          CompositionChangeReason::deleted);
        }
    });
}

void MainView::activeCompositionChanged() {
    auto* settings = coordinator_.portableSettings();
    if (watchedComposition_) disconnect(watchedComposition_, nullptr, this, nullptr);
    watchedComposition_ = settings->activeComposition();
    if (watchedComposition_) {
        connect(watchedComposition_, &Composition::widgetsChanged, this, &MainView::activeWidgetsChanged);
    }
    canvas_->setComposition(watchedComposition_);
    scene_.clearSettingsWidgetsItems();
    if (!watchedComposition_) showLayout(scene_, false);
}

void MainView::activeWidgetsChanged() {
    std::vector<QUuid> ids;
    if (watchedComposition_) {
        for (const auto& widget : watchedComposition_->widgets()) {
            if (widget) ids.push_back(widget->id());
        }
    }
    scene_.selectSettingsWidgets(ids);
}

} // namespace kestrin
