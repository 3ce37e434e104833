/*
 * Provides a button that shows the shared layout action, a button whose menu adds widgets, and a
 * row button that leads to the actions page. The widget menu is built once, in the constructor,
 * and each item calls add with its own kind. The target composition is looked up only when an item
 * is chosen, so setComposition redirects the existing menu without rebuilding it.
 */
#include "views/composition/CompositionToolbarButtons.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/settings/PortableSettings.h"
#include "views/composition/CompositionCommandActions.h"
#include "views/forms/FormStyle.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QMenu>

namespace kestrin {

LayoutModeButton::LayoutModeButton(LayoutModeAction& action, QWidget* parent) : QToolButton(parent) {
    setObjectName("layoutModeButton");
    // The default action supplies the text, icon and enabled state and passes on later changes, so
    // none of them is set here.
    setDefaultAction(&action);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    // A toolbar control: the keyboard stays where the operator left it.
    setFocusPolicy(Qt::NoFocus);
}

AddWidgetButton::AddWidgetButton(SceneViewModel& scene, PortableSettings& document, Composition* composition,
                                 QWidget* parent)
    : QToolButton(parent), scene_(scene), document_(document), composition_(composition),
      menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("addWidgetButton"));
    const QString title = localized("ADD_WIDGET_BUTTON_TITLE");
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setIcon(QIcon(ConnectionStatusStyle::symbol(AppSymbol::commonAdd, palette().color(QPalette::ButtonText),
                                                QSize(16, 16))));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    menu_->setObjectName(QStringLiteral("addWidgetMenu"));
    const auto& registry = WidgetKindRegistry::shared();
    const auto addKind = [&](QMenu* into, const AddWidgetMenuItem& node) {
        // Both callers check that the node has a kind. It is copied into the lambda because the
        // menu nodes are gone once the constructor ends.
        const WidgetKind kind = *node.kind;
        // Titles are plain text: an ampersand is no mnemonic here.
        QAction* action = into->addAction(FormStyle::buttonText(node.title), this, [this, kind] { add(kind); });
        const auto* entry = registry.entry(kind);
        // Decided once, here: a kind has to be registered before the button is made for its item
        // to be enabled.
        action->setEnabled(entry && entry->makeNew);
        entries_.emplace_back(kind, action);
    };
    for (const auto& category : AddWidgetMenuItem::makeMenu()) {
        menu_->addSection(FormStyle::buttonText(category.title));
        for (const auto& child : category.items) {
            if (child.kind) {
                addKind(menu_, child);
                continue;
            }
            QMenu* group = menu_->addMenu(FormStyle::buttonText(child.title));
            for (const auto& leaf : child.items) {
                // Groups go one level deep; a node inside a group that has no kind of its own gets
                // no item.
                if (leaf.kind) addKind(group, leaf);
            }
        }
    }
    setMenu(menu_);
}

void AddWidgetButton::setComposition(Composition* composition) { composition_ = composition; }

QAction* AddWidgetButton::entry(WidgetKind kind) const {
    for (const auto& [k, action] : entries_) {
        if (k == kind) return action;
    }
    return nullptr;
}

void AddWidgetButton::add(WidgetKind kind) {
    // The guarded pointer turns null when the composition is destroyed, and choosing an item then
    // does nothing.
    if (!composition_) return;
    std::vector<std::shared_ptr<Connection>> connections;
    for (const auto& entry : document_.connections()) {
        if (entry.connection) connections.push_back(entry.connection);
    }
    // The selection changes only when a widget was really made; otherwise it stays as it was.
    if (const auto added = composition_->addWidget(kind, connections)) {
        scene_.setSettingsWidgetsItems({SettingsWidgetsItem::widget(added->id())});
    }
}

CompositionActionsJumpButton::CompositionActionsJumpButton(SceneViewModel& scene, QWidget* parent)
    : ActionsJumpButton(scene, {ActionsKind::osc}, parent) {
    setObjectName(QStringLiteral("compositionActionsJumpButton"));
}

} // namespace kestrin
