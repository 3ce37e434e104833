#pragma once

#include "app/AppCoordinator.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

#include <type_traits>

namespace kestrin {

// The maker of an editor built from the connection (of class C) and the
// network model: none for another class or while there is no model.
template <class C, class Editor>
ConnectionEditors::Maker connectionEditorMaker() {
    return [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* typed = dynamic_cast<C*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!typed || !network) return nullptr;
        // An editor that adds to the show (a widget for a picked point) takes the context too.
        if constexpr (std::is_constructible_v<Editor, C&, NetworkModel&, SettingsContext&, QWidget*>)
            return new Editor(*typed, *network, context, parent);
        // One that jumps to the scene's actions takes the scene.
        else if constexpr (std::is_constructible_v<Editor, C&, NetworkModel&, SceneViewModel*, QWidget*>)
            return new Editor(*typed, *network, &context.scene, parent);
        else
            return new Editor(*typed, *network, parent);
    };
}

} // namespace kestrin
