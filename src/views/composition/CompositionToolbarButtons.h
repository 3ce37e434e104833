#pragma once

#include "models/layout/widgets/WidgetKind.h"
#include "views/actions/ActionsButtons.h"

#include <QPointer>
#include <QToolButton>

#include <vector>

class QAction;
class QMenu;

namespace kestrin {

class Composition;
class LayoutModeAction;
class PortableSettings;
class SceneViewModel;

// The add-widget menu button: a section per show-system category, its kinds
// as items and its groups as submenus. Choosing a kind adds a widget of it
// to the button's composition (bound to the document's connections as a new
// widget is) and leaves exactly that widget selected on the widgets page.
// A kind no family has registered yet is shown disabled. Main thread.
class AddWidgetButton : public QToolButton {
    Q_OBJECT
public:
    AddWidgetButton(SceneViewModel& scene, PortableSettings& document, Composition* composition,
                    QWidget* parent = nullptr);

    Composition* composition() const { return composition_; }
    void setComposition(Composition* composition);
    QMenu* kindsMenu() const { return menu_; }
    // The item of a kind; none when the menu has no such kind.
    QAction* entry(WidgetKind kind) const;
    // What choosing the item of the kind does.
    void add(WidgetKind kind);

private:
    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<Composition> composition_;
    QMenu* menu_;
    std::vector<std::pair<WidgetKind, QAction*>> entries_;
};

// The layout-mode switch in a toolbar: the shared action's title and symbol,
// disabled while no composition is active. Main thread.
class LayoutModeButton : public QToolButton {
    Q_OBJECT
public:
    explicit LayoutModeButton(LayoutModeAction& action, QWidget* parent = nullptr);
};

// The composition form's row that leads to the OSC actions page, where the
// action that switches compositions is set up. Main thread.
class CompositionActionsJumpButton : public ActionsJumpButton {
    Q_OBJECT
public:
    explicit CompositionActionsJumpButton(SceneViewModel& scene, QWidget* parent = nullptr);
};

} // namespace kestrin
