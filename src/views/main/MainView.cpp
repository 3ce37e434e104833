#include "views/main/MainView.h"

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/ActionsConnection.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {

QString text(const char* key) {
    return LocalizedStringResource::plain(key).resolved();
}

// The picture until the camera preview area takes its place: the recording
// model's preview image, fitted, on black.
class PreviewPlaceholder : public QWidget {
public:
    PreviewPlaceholder(RecordingModel* recording, QWidget* parent) : QWidget(parent), recording_(recording) {
        setObjectName("previewPlaceholder");
        setMinimumSize(320, 180);
        if (recording_) connect(recording_, &RecordingModel::previewImageChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!recording_ || !recording_->previewImage()) return;
        const QImage& image = *recording_->previewImage();
        const QSize fitted = image.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }

private:
    QPointer<RecordingModel> recording_;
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
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName("mainToolBar");
    toolBar_->setMovable(false);
    toolBar_->setAutoFillBackground(true);
    toolBar_->setPalette(QApplication::palette());
    layout->addWidget(toolBar_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("mainSplitter");
    splitter_->setChildrenCollapsible(false);
    sidebarColumn_ = column("sidebarColumn", splitter_);
    sidebarColumn_->setAutoFillBackground(true);
    sidebarColumn_->setPalette(QApplication::palette());
    previewColumn_ = column("previewColumn", splitter_);
    inspectorColumn_ = column("inspectorColumn", splitter_);
    inspectorColumn_->setAutoFillBackground(true);
    inspectorColumn_->setPalette(QApplication::palette());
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

    // Placeholders until the columns' own widgets are placed.
    auto* sidebar = new QLabel(this);
    sidebar->setObjectName("sidebarPlaceholder");
    sidebar->setMinimumWidth(180);
    setSidebar(sidebar);
    setPreview(new PreviewPlaceholder(coordinator_.recordingModel(), this));
    auto* inspector = new QLabel(this);
    inspector->setObjectName("inspectorPlaceholder");
    setInspector(inspector);

    buildToolBar();

    // The space bar records while the inspector, whose controls may want the
    // key, is hidden.
    spaceBar_ = new QShortcut(QKeySequence(Qt::Key_Space), this);
    spaceBar_->setContext(Qt::WindowShortcut);
    connect(spaceBar_, &QShortcut::activated, this, &MainView::toggleRecording);

    inspectorColumn_->setVisible(scene_.isMainViewInspectorPresented());
    spaceBar_->setEnabled(!scene_.isMainViewInspectorPresented());
    connect(&scene_, &SceneViewModel::isMainViewInspectorPresentedChanged, this, &MainView::inspectorPresentedChanged);

    if (auto* recording = coordinator_.recordingModel()) {
        connect(recording, &RecordingModel::recordButtonStateChanged, this, &MainView::recordButtonStateChanged);
        connect(recording, &RecordingModel::recordingTimerTextChanged, this, &MainView::updateRecordControls);
        recordingBusy_ = recording->recordButtonState() != RecordButtonState::stopped;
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
    }
    updateRecordControls();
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
    place(sidebarColumn_, sidebar);
}

void MainView::setPreview(QWidget* preview) {
    place(previewColumn_, preview);
}

void MainView::setInspector(QWidget* inspector) {
    place(inspectorColumn_, inspector);
}

void MainView::buildToolBar() {
    recordingTime_ = new QLabel(toolBar_);
    recordingTime_->setObjectName("recordingTime");
    recordingTime_->setTextFormat(Qt::PlainText);
    QFont mono = recordingTime_->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily("DejaVu Sans Mono");
    recordingTime_->setFont(mono);
    recordingTime_->setContentsMargins(8, 0, 8, 0);
    toolBar_->addWidget(recordingTime_);

    auto* stretch = new QWidget(toolBar_);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar_->addWidget(stretch);

    recordButton_ = new QToolButton(toolBar_);
    recordButton_->setObjectName("recordButton");
    recordButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The space bar is the shortcut; the button must not take the key.
    recordButton_->setFocusPolicy(Qt::NoFocus);
    connect(recordButton_, &QToolButton::clicked, this, &MainView::toggleRecording);
    toolBar_->addWidget(recordButton_);
    toolBar_->addSeparator();

    // The inspector button: one change of the flag per press.
    inspectorButton_ = new QToolButton(toolBar_);
    inspectorButton_->setObjectName("inspectorButton");
    inspectorButton_->setText(text("COMMON_INSPECTOR_BUTTON_TITLE"));
    inspectorButton_->setToolTip(text("COMMON_INSPECTOR_BUTTON_TITLE"));
    inspectorButton_->setIcon(QIcon::fromTheme("view-right-new", QIcon::fromTheme("sidebar-show-right")));
    inspectorButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    inspectorButton_->setFocusPolicy(Qt::NoFocus);
    inspectorButton_->setCheckable(true);
    inspectorButton_->setChecked(scene_.isMainViewInspectorPresented());
    connect(inspectorButton_, &QToolButton::clicked, this,
            [this] { scene_.setIsMainViewInspectorPresented(!scene_.isMainViewInspectorPresented()); });
    toolBar_->addWidget(inspectorButton_);
}

void MainView::updateRecordControls() {
    auto* recording = coordinator_.recordingModel();
    const RecordButtonState state = recording ? recording->recordButtonState() : RecordButtonState::stopped;
    const char* key = "MAIN_VIEW_RECORD_BUTTON_TITLE";
    switch (state) {
    case RecordButtonState::stopped:
        key = "MAIN_VIEW_RECORD_BUTTON_TITLE";
        break;
    case RecordButtonState::starting:
        key = "MAIN_VIEW_RECORD_BUTTON_STARTING_TITLE";
        break;
    case RecordButtonState::started:
        key = "MAIN_VIEW_STOP_BUTTON_TITLE";
        break;
    case RecordButtonState::stopping:
        key = "MAIN_VIEW_RECORD_BUTTON_STOPPING_TITLE";
        break;
    }
    recordButton_->setText(text(key));
    recordButton_->setEnabled(state == RecordButtonState::stopped || state == RecordButtonState::started);
    const QString elapsed = recording ? recording->recordingTimerText() : QString();
    recordingTime_->setText(elapsed.isEmpty() ? QStringLiteral("00:00:00") : elapsed);
    QPalette palette = recordingTime_->palette();
    palette.setColor(QPalette::WindowText, state == RecordButtonState::started ? QColor(0xd0, 0x20, 0x20)
                                                                               : QApplication::palette().color(QPalette::WindowText));
    recordingTime_->setPalette(palette);
}

void MainView::toggleRecording() {
    auto* recording = coordinator_.recordingModel();
    if (!recording) return;
    const RecordButtonState state = recording->recordButtonState();
    // A start or stop under way finishes first.
    if (state != RecordButtonState::stopped && state != RecordButtonState::started) return;
    recording->toggleRecording(RecordActionSource::user);
}

void MainView::recordButtonStateChanged() {
    updateRecordControls();
    auto* recording = coordinator_.recordingModel();
    const bool busy = recording && recording->recordButtonState() != RecordButtonState::stopped;
    // The layout overlay goes when a recording starts, and does not come back.
    if (busy && !recordingBusy_) scene_.setIsLayoutVisible(false);
    recordingBusy_ = busy;
}

void MainView::inspectorPresentedChanged() {
    const bool presented = scene_.isMainViewInspectorPresented();
    inspectorColumn_->setVisible(presented);
    inspectorButton_->setChecked(presented);
    spaceBar_->setEnabled(!presented);
    // The keyboard focus leaves the closed inspector.
    if (!presented) {
        if (auto* focused = QApplication::focusWidget(); focused && inspectorColumn_->isAncestorOf(focused)) {
            focused->clearFocus();
        }
    }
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
    const std::vector<QUuid> old = std::exchange(compositionIds_, ids);
    const QUuid active = settings->activeCompositionId();
    scene_.selectSettingsCompositions(ids);
    const bool wasThere = std::find(old.begin(), old.end(), active) != old.end();
    const bool isThere = std::find(ids.begin(), ids.end(), active) != ids.end();
    // The active composition was deleted: the placeholder takes its place.
    if (wasThere && !isThere) {
        settings->activateComposition(PortableSettings::placeholderCompositionId(), CompositionChangeReason::deleted);
    }
}

void MainView::activeCompositionChanged() {
    auto* settings = coordinator_.portableSettings();
    if (watchedComposition_) disconnect(watchedComposition_, nullptr, this, nullptr);
    watchedComposition_ = settings->activeComposition();
    if (watchedComposition_) {
        connect(watchedComposition_, &Composition::widgetsChanged, this, &MainView::activeWidgetsChanged);
    }
    scene_.clearSettingsWidgetsItems();
    if (!watchedComposition_) scene_.setIsLayoutVisible(false);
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
