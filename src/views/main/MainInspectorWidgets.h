#pragma once

#include "views/widgets/common/WidgetInspector.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace kestrin {

class PortableSettings;
class RecordingViewModel;
class SceneViewModel;
class SettingsWidgetsDetailEditor;
class WidgetDetailHost;

// The widgets page of the inspector: the editor of the widgets of the
// active composition selected on the canvas (the same editor as the
// settings window's widgets page), or a hint why there is nothing to
// inspect (layout mode off, no active composition, nothing selected).
// Locked while a recording is busy. Main thread.
class InspectorWidgetsView : public QWidget {
    Q_OBJECT
public:
    InspectorWidgetsView(SceneViewModel& sceneModel, RecordingViewModel& recordingViewModel,
                         PortableSettings& settings, QWidget* parent = nullptr);

    // The hint shown, or empty while widgets are edited.
    QString hint() const;
    // The names of the widgets edited, in order.
    QStringList listedWidgets() const;
    SettingsWidgetsDetailEditor* editor() const;

private:
    void relinkComposition();
    void redraw();

    QPointer<SceneViewModel> sceneModel_;
    QPointer<RecordingViewModel> recordingViewModel_;
    QPointer<PortableSettings> settings_;
    WidgetInspectorContext context_;
    QStackedLayout* pages_;
    QLabel* hint_;
    WidgetDetailHost* host_;
    QMetaObject::Connection compositionLink_;
};

} // namespace kestrin
