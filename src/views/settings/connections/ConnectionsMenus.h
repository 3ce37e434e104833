#pragma once

#include "models/network/ConnectionKind.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QUuid>

#include <optional>

namespace kestrin {

class NetworkModel;
class PortableSettings;
class SceneViewModel;

// The add menu of the connections list: one section per category, in menu
// order, holding the kinds some family has registered. A kind the limits
// refuse is disabled; choosing one has the document make the connection,
// then selects exactly the new one. Main thread.
class AddConnectionMenu : public QMenu {
    Q_OBJECT
public:
    AddConnectionMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

    // The item of a kind; none for a kind no family registered.
    QAction* action(ConnectionKind kind) const;
    // What choosing a kind does; the new connection's id, none when refused.
    std::optional<QUuid> add(ConnectionKind kind);

private:
    void build();
    void updateEnabled();

    SceneViewModel& scene_;
    PortableSettings& document_;
};

// The devices found on the network: one submenu per family that registered
// one, in the order of their kinds. Main thread.
class DiscoveryMenu : public QMenu {
    Q_OBJECT
public:
    DiscoveryMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

Q_SIGNALS:
    // A found device of any family became a connection, which is now selected.
    void connectionAdded(const QUuid& id);
};

// The toolbar button of the found devices: their count and the discovery
// symbol, opening the discovery menu.
class AddDiscoveredConnectionButton : public QToolButton {
    Q_OBJECT
public:
    AddDiscoveredConnectionButton(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);
    DiscoveryMenu* discoveryMenu() const { return menu_; }

private:
    void bind();
    void showCount();

    PortableSettings& document_;
    DiscoveryMenu* menu_;
    QPointer<NetworkModel> network_;
};

// The toolbar button that opens the add menu.
class AddConnectionButton : public QToolButton {
    Q_OBJECT
public:
    AddConnectionButton(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);
    AddConnectionMenu* addMenu() const { return menu_; }

private:
    AddConnectionMenu* menu_;
};

} // namespace kestrin
