#pragma once

#include "models/network/ActionsConnectionKind.h"
#include "models/network/ActionsKind.h"
#include "views/forms/FormRow.h"

#include <QToolButton>

#include <vector>

class QAction;
class QPushButton;

namespace kestrin {

class PortableSettings;
class SceneViewModel;

// The add menu of the actions list: one entry per source kind in the order
// of their titles; choosing one adds a source of that kind and selects
// exactly it. An entry is disabled while its kind is at its limit. Main thread.
class AddActionButton : public QToolButton {
    Q_OBJECT
public:
    AddActionButton(PortableSettings& document, SceneViewModel& scene, QWidget* parent = nullptr);

    // In menu order.
    const std::vector<QAction*>& entries() const { return entries_; }
    // What choosing the entry of the kind does.
    void add(ActionsConnectionKind kind);

private:
    void refresh();

    PortableSettings& document_;
    SceneViewModel& scene_;
    std::vector<QAction*> entries_;
};

// The row other screens place to lead to actions: one button per given
// kind, each opening that kind's page of the actions section of the settings
// window through the scene view model. Main thread.
class ActionsJumpButton : public FormRow {
    Q_OBJECT
public:
    ActionsJumpButton(SceneViewModel& scene, std::vector<ActionsKind> actionsKinds, QWidget* parent = nullptr);

    const std::vector<QPushButton*>& buttons() const { return buttons_; }

private:
    std::vector<QPushButton*> buttons_;
};

} // namespace kestrin
