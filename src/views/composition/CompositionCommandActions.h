#pragma once

#include "models/layout/composition/CompositionCommands.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <array>

class QMenuBar;

namespace kestrin {

class PortableSettings;
class RecordingModel;
class SceneViewModel;

// The twelve arrange commands, with their titles, icons and keys from the
// shortcut table, each as two actions: the canvas panels' button, never
// disabled, which carries the key while the panels show; and the Arrange
// menu's item, enabled while the layout shows, widgets are selected and no
// recording runs, whose key acts only inside the open menu (so that the two
// never claim one key at once). A command reads the scene model's selection
// when it runs and acts on the active composition (alignments line up with
// the widget selected last); without one it does nothing. Main thread.
class ArrangeActions : public QObject {
    Q_OBJECT
public:
    ArrangeActions(SceneViewModel& scene, PortableSettings* settings, RecordingModel* recording,
                   QObject* parent = nullptr);

    // The canvas panels' buttons.
    QAction* action(CompositionZOrder order) const { return zOrder_.at(std::size_t(order)).button; }
    QAction* action(CompositionAlignment alignment) const { return alignment_.at(std::size_t(alignment)).button; }
    QAction* action(CompositionDistribution distribution) const {
        return distribution_.at(std::size_t(distribution)).button;
    }
    // The Arrange menu's items.
    QAction* menuAction(CompositionZOrder order) const { return zOrder_.at(std::size_t(order)).item; }
    QAction* menuAction(CompositionAlignment alignment) const { return alignment_.at(std::size_t(alignment)).item; }
    QAction* menuAction(CompositionDistribution distribution) const {
        return distribution_.at(std::size_t(distribution)).item;
    }
    // The one flag of the Arrange menu: its items and its submenus.
    bool commandsEnabled() const;

Q_SIGNALS:
    void commandsEnabledChanged();

private:
    struct Command {
        QAction* button = nullptr;
        QAction* item = nullptr;
    };
    void refresh();

    SceneViewModel& scene_;
    QPointer<PortableSettings> settings_;
    QPointer<RecordingModel> recording_;
    std::array<Command, 4> zOrder_{};
    std::array<Command, 6> alignment_{};
    std::array<Command, 2> distribution_{};
};

// Shows or hides the layout as the layout-mode switches do: the canvas
// springs the layer in or out.
void showLayout(SceneViewModel& scene, bool visible);

// The layout-mode switch (command + l): shows and hides the composition's
// widgets over the picture. Disabled without an active composition and
// while a recording runs.
class LayoutModeAction : public QAction {
    Q_OBJECT
public:
    LayoutModeAction(SceneViewModel& scene, PortableSettings* settings, RecordingModel* recording,
                     QObject* parent = nullptr);
    // Off from the press of the record button until it is back at stopped,
    // not only while a recording runs (the widgets page's rule).
    void setDisabledWhileBusy(bool busy);

private:
    void refresh();
    bool whileBusy_ = false;

    SceneViewModel& scene_;
    QPointer<PortableSettings> settings_;
    QPointer<RecordingModel> recording_;
};

// The menu bar's Arrange menu (z-order, Align and Distribute submenus) and
// Actions menu (record toggle, start and stop, snapshot, layout mode).
struct CompositionMenus {
    QMenu* arrange = nullptr;
    QMenu* actions = nullptr;
};
CompositionMenus installCompositionMenus(QMenuBar& menuBar, ArrangeActions& arrange, LayoutModeAction& layoutMode,
                                         RecordingModel* recording);

} // namespace kestrin
