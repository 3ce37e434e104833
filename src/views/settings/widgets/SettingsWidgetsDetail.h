#pragma once

#include "app/ui/SettingsItems.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetInspector.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <set>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class Composition;

// The editor of the selected widgets, one or several at once: the common
// sections over the whole selection and, when every widget is of one kind,
// that kind's own editor after them. It holds no state and writes nothing
// itself; the sections do. The settings window's widgets page and the main
// window's inspector both show it. Main thread.
class SettingsWidgetsDetailEditor : public QWidget {
    Q_OBJECT
public:
    SettingsWidgetsDetailEditor(WidgetInspectorContext& context, WidgetSelection widgets, QWidget* parent = nullptr);

    // The kind's title for one widget, else the number of widgets.
    QString navigationTitle() const;
    const WidgetSelection& widgets() const { return widgets_; }
    // The running ids the editor was built for.
    std::vector<QUuid> identity() const;
    // The sections in their order, the kind's editor last when there is one.
    const std::vector<QWidget*>& sections() const { return sections_; }
    // None while the widgets are of several kinds or their kind has no editor yet.
    QWidget* kindEditor() const { return kindEditor_; }
    QLabel* titleLabel() const { return title_; }

private:
    WidgetSelection widgets_;
    QLabel* title_;
    std::vector<QWidget*> sections_;
    QWidget* kindEditor_ = nullptr;
};

// Shows an editor for selected widgets and rebuilds it, with fresh
// sections, whenever the selected widgets (by running id) change; the
// previous editor commits its pending texts as it goes. Main thread.
class WidgetDetailHost : public QWidget {
    Q_OBJECT
public:
    explicit WidgetDetailHost(WidgetInspectorContext& context, QWidget* parent = nullptr);

    // The editor shows these widgets (in this order); an empty list shows none.
    void showWidgets(const WidgetSelection& widgets);
    SettingsWidgetsDetailEditor* editor() const { return editor_; }

private:
    WidgetInspectorContext& context_;
    QScrollArea* scroll_;
    QPointer<SettingsWidgetsDetailEditor> editor_;
};

// The detail column of the settings window's widgets page: a hint without a
// composition or a selection in it, otherwise the editor of the selected
// widgets of the active composition; its toolbar deletes (after a
// confirmation) and duplicates the selection. Main thread.
class SettingsWidgetsDetail : public QWidget {
    Q_OBJECT
public:
    SettingsWidgetsDetail(SceneViewModel& scene, PortableSettings& settings, QWidget* parent = nullptr);

    void confirmDeleteSelection();
    void duplicateSelection();

    // The hint shown, or empty while the editor is.
    QString hint() const;
    SettingsWidgetsDetailEditor* editor() const { return host_->editor(); }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* duplicateButton() const { return duplicate_; }
    QAction* duplicateAction() const { return duplicateAction_; }

private:
    void scheduleRedraw();
    void redraw();
    // The toolbar follows the selection at once; the editor after the event.
    void updateCommands();
    void relinkComposition();
    std::set<QUuid> liveIds() const;

    SceneViewModel& scene_;
    PortableSettings& settings_;
    WidgetInspectorContext context_;
    QToolButton* delete_;
    QToolButton* duplicate_;
    QAction* duplicateAction_;
    QStackedLayout* pages_;
    QLabel* hint_;
    WidgetDetailHost* host_;
    QMetaObject::Connection compositionLink_;
    bool redrawPending_ = false;
};

} // namespace kestrin
