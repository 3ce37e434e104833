#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <vector>

class QLabel;
class QSplitter;

class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class AudioPreview;

class AppCoordinator;
class ArrangeActions;
class CompositionViewContainer;
class LayoutModeAction;
class CameraChangesView;
class CameraPreview;
class CameraViewContainer;
class Composition;
class OnboardingHomeView;
class RecordButton;
class SceneViewModel;
class StatusBannerArea;

// The main window's working face: the toolbar over a split of sidebar,
// picture and inspector. It keeps the shared interface state in step with
// the models (pruned settings selections, the placeholder composition when
// the active one goes, the layout overlay hidden when a recording starts)
// and records with the space bar while the inspector is hidden; the sidebar
// lets go of the keyboard focus a second after it took it. It holds no model
// data. Main thread.
class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(AppCoordinator& coordinator, SceneViewModel& scene, QWidget* parent = nullptr);

    // Where the columns' own widgets go; each holds one child that fills it.
    void setSidebar(QWidget* sidebar);
    void setPreview(QWidget* preview);
    void setInspector(QWidget* inspector);

    QWidget* inspectorColumn() const { return inspectorColumn_; }
    // The picture and capture status the preview area shows, fed from the
    // recording model.
    CameraPreview* cameraPreview() const { return cameraPreview_; }
    CameraViewContainer* previewArea() const { return previewArea_; }
    // The editing canvas around the picture, and the commands it shares with the menu bar.
    CompositionViewContainer* canvas() const { return canvas_; }
    ArrangeActions* arrangeActions() const { return arrange_; }
    LayoutModeAction* layoutModeAction() const { return layoutMode_; }
    RecordButton* recordButton() const { return recordButton_; }
    // Over the picture while capture devices or formats change.
    CameraChangesView* cameraChanges() const { return cameraChanges_; }
    QWidget* sidebarColumn() const { return sidebarColumn_; }
    // The status message over the picture, under the dimming.
    StatusBannerArea* statusBannerArea() const { return bannerArea_; }

    // Shown in place of the toolbar and the columns while this computer has
    // onboarding steps pending or a page of it is open; none without device
    // settings.
    OnboardingHomeView* onboarding() const { return onboarding_; }
    bool isShowingOnboarding() const;

    // The sidebar gives the keyboard focus back this long after it took it.
    static constexpr int sidebarFocusReleaseMs = 1000;

Q_SIGNALS:
    // The capture summary chose the capture page of the recording settings;
    // the window that owns the settings opens them.
    void settingsRequested();

private:
    void buildToolBar();
    QWidget* buildDetailStack();
    QWidget* buildSidebar();
    QWidget* buildInspector();
    void previewImageChanged();
    void connectionsChanged();
    void actionsConnectionsChanged();
    void compositionsChanged();
    void activeCompositionChanged();
    void activeWidgetsChanged();
    void recordButtonStateChanged();
    void inspectorPresentedChanged();
    void focusChanged(QWidget* old, QWidget* now);
    void buildOnboarding();
    void refreshOnboarding();
    void presentSheet();
    static void place(QWidget* column, QWidget* content);

    AppCoordinator& coordinator_;
    SceneViewModel& scene_;
    QToolBar* toolBar_ = nullptr;
    RecordButton* recordButton_ = nullptr;
    RecordButton* spaceBarButton_ = nullptr;
    QToolButton* inspectorButton_ = nullptr;
    CameraPreview* cameraPreview_ = nullptr;
    CameraViewContainer* previewArea_ = nullptr;
    CompositionViewContainer* canvas_ = nullptr;
    ArrangeActions* arrange_ = nullptr;
    LayoutModeAction* layoutMode_ = nullptr;
    CameraChangesView* cameraChanges_ = nullptr;
    QWidget* dimming_ = nullptr;
    StatusBannerArea* bannerArea_ = nullptr;
    QLabel* statusBanner_ = nullptr;
    QWidget* onboardingFace_ = nullptr;
    OnboardingHomeView* onboarding_ = nullptr;
    QPointer<QWidget> sheet_;

    QSplitter* splitter_ = nullptr;
    QWidget* sidebarColumn_ = nullptr;
    QWidget* previewColumn_ = nullptr;
    QWidget* inspectorColumn_ = nullptr;
    // Handler 4 compares the old composition list with the new one.
    std::vector<QUuid> compositionIds_;
    QPointer<Composition> watchedComposition_;
    bool recordingBusy_ = false;
};

} // namespace kestrin
