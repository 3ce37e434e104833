#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QStackedLayout;

namespace kestrin {

class PortableSettings;
class RecordingViewModel;
class SceneViewModel;

// The widgets page of the inspector: the widgets of the active composition
// selected on the canvas, in the composition's order, or a hint why there is
// nothing to inspect (layout mode off, no active composition, nothing
// selected). Locked while a recording is busy. Until the widget editors
// exist the page lists the selected widgets by name. Main thread.
class InspectorWidgetsView : public QWidget {
    Q_OBJECT
public:
    InspectorWidgetsView(SceneViewModel& sceneModel, RecordingViewModel& recordingViewModel,
                         PortableSettings& settings, QWidget* parent = nullptr);

    // The hint shown, or empty while widgets are listed.
    QString hint() const;
    // The names listed, in order.
    QStringList listedWidgets() const;

private:
    void relinkComposition();
    void redraw();

    QPointer<SceneViewModel> sceneModel_;
    QPointer<RecordingViewModel> recordingViewModel_;
    QPointer<PortableSettings> settings_;
    QStackedLayout* pages_;
    QLabel* hint_;
    QListWidget* list_;
    QMetaObject::Connection compositionLink_;
};

} // namespace kestrin
