#include "views/main/MainInspectorWidgets.h"

#include "app/ui/SceneViewModel.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"
#include "views/main/MainWindow.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"

#include <QLabel>
#include <QStackedLayout>

namespace kestrin {

InspectorWidgetsView::InspectorWidgetsView(SceneViewModel& sceneModel, RecordingViewModel& recordingViewModel,
                                           PortableSettings& settings, QWidget* parent)
    : QWidget(parent), sceneModel_(&sceneModel), recordingViewModel_(&recordingViewModel), settings_(&settings),
      context_{sceneModel, settings,
               [this] {
                   if (auto* main = qobject_cast<MainWindow*>(window())) main->openSettingsWindow();
               },
               [this](const QUuid& id) {
                   if (sceneModel_) sceneModel_->selectLayoutWidgets({id});
               }},
      pages_(new QStackedLayout(this)), hint_(new QLabel(this)), host_(new WidgetDetailHost(context_, this)) {
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setContentsMargins(12, 12, 12, 12);
    host_->setObjectName(QStringLiteral("selectedWidgets"));
    pages_->addWidget(hint_);
    pages_->addWidget(host_);

    connect(&sceneModel, &SceneViewModel::isLayoutVisibleChanged, this, &InspectorWidgetsView::redraw);
    connect(&sceneModel, &SceneViewModel::selectedLayoutWidgetIdsChanged, this, &InspectorWidgetsView::redraw);
    connect(&recordingViewModel, &RecordingViewModel::recordingButtonStateChanged, this,
            &InspectorWidgetsView::redraw);
    connect(&settings, &PortableSettings::activeCompositionIdChanged, this, [this] {
        relinkComposition();
        redraw();
    });
    connect(&settings, &PortableSettings::compositionsChanged, this, [this] {
        relinkComposition();
        redraw();
    });
    relinkComposition();
    redraw();
}

QString InspectorWidgetsView::hint() const { return pages_->currentWidget() == hint_ ? hint_->text() : QString(); }

QStringList InspectorWidgetsView::listedWidgets() const {
    QStringList names;
    if (pages_->currentWidget() != host_ || !host_->editor()) return names;
    for (const auto& widget : host_->editor()->widgets()) names << widget->name();
    return names;
}

SettingsWidgetsDetailEditor* InspectorWidgetsView::editor() const {
    return pages_->currentWidget() == host_ ? host_->editor() : nullptr;
}

void InspectorWidgetsView::relinkComposition() {
    disconnect(compositionLink_);
    auto* composition = settings_ ? settings_->activeComposition() : nullptr;
    if (composition)
        compositionLink_ = connect(composition, &Composition::widgetsChanged, this, &InspectorWidgetsView::redraw);
}

void InspectorWidgetsView::redraw() {
    setEnabled(recordingViewModel_ && recordingViewModel_->recordingButtonState() == RecordButtonState::stopped);
    auto showHint = [this](const char* key) {
        host_->showWidgets({});
        hint_->setText(localized(key));
        pages_->setCurrentWidget(hint_);
    };
    if (!sceneModel_ || !sceneModel_->isLayoutVisible()) return showHint("WIDGET_COMMON_LIST_LAYOUT_MODE_INFO");
    auto* composition = settings_ ? settings_->activeComposition() : nullptr;
    if (!composition) return showHint("WIDGET_COMMON_LIST_NO_COMPOSITION_INFO");
    // Identifiers of widgets no longer in the composition drop out here.
    const auto widgets = composition->widgets(sceneModel_->selectedLayoutWidgetIds());
    if (widgets.empty()) return showHint("WIDGET_COMMON_LIST_NONE_SELECTED_INFO");
    host_->showWidgets(widgets);
    pages_->setCurrentWidget(host_);
}

} // namespace kestrin
