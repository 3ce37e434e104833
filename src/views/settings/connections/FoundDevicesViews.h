#pragma once

#include "models/network/ConnectionKind.h"

#include <QIcon>
#include <QMenu>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrin {

class Connection;
class PortableSettings;
class SceneViewModel;
struct SettingsContext;

// A family's submenu of the found-devices menus: the devices its discovery
// found. Choosing one has the document make a connection for it, which is
// then selected and announced. The family fills it from its discovery
// through the entry makers below, which keep outside names plain. Main
// thread.
class FoundDevicesMenu : public QMenu {
    Q_OBJECT
public:
    // The kind's icon stands before the title.
    FoundDevicesMenu(ConnectionKind kind, SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

    SceneViewModel& scene() const { return scene_; }
    PortableSettings& document() const { return document_; }

    // A found device's text as a menu shows it: no shortcut letter.
    static QString plainMenuText(const QString& text);

Q_SIGNALS:
    // A found device became a connection, which is now selected.
    void connectionAdded(const QUuid& id);

protected:
    // Selects the new connection on the connections page, then announces it.
    void added(const QUuid& id);
    // The single disabled text shown while nothing was found.
    QAction* addNone(const QString& text, const char* objectName);
    // A section header over one found device's entries (a server's workspaces).
    QAction* addFoundSection(const QString& header);
    // A found device's entry; the menu owns it.
    QAction* addFound(QAction* entry);

private:
    SceneViewModel& scene_;
    PortableSettings& document_;
};

// A section under a connection's form listing found devices the connection
// may be pointed at: a header of the discovery symbol and a title, then the
// family's rows, or a none text. Main thread.
class FoundDevicesSection : public QWidget {
    Q_OBJECT
public:
    FoundDevicesSection(const QString& title, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    // Drops the rows shown.
    void clearRows();
    // The section owns the row.
    void addRow(QWidget* row);
    // In place of rows.
    QLabel* showNone(const QString& text);

private:
    QLabel* title_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};

// One found device in a FoundDevicesSection: its name with a use button,
// and caption lines under it (the host, the version), all shown as plain
// text. Main thread.
class FoundDeviceRow : public QWidget {
    Q_OBJECT
public:
    FoundDeviceRow(const QString& name, const QString& useTitle, const std::vector<QString>& captions,
                   QWidget* parent = nullptr);

    QLabel* nameLabel() const { return name_; }
    QPushButton* useButton() const { return use_; }
    const std::vector<QLabel*>& captionLabels() const { return captions_; }

Q_SIGNALS:
    // The use button was pressed.
    void used();

private:
    QLabel* name_;
    QPushButton* use_;
    std::vector<QLabel*> captions_;
};

// The icon of a connection kind in the connections screen's menus.
QIcon connectionKindMenuIcon(ConnectionKind kind, const QColor& tint);

// The connections screen's found devices, filled by the families that find
// devices, each from a file of its own so that the screen names no family:
// a submenu for the add-connection menus, and sections shown under a
// connection's form (the found devices it may be pointed at).
namespace FoundDevicesViews {
using MenuMaker = std::function<FoundDevicesMenu*(SceneViewModel& scene, PortableSettings& document, QWidget* parent)>;
// None when the family has nothing to show for this connection.
using SectionMaker = std::function<QWidget*(SettingsContext& context, Connection& connection, QWidget* parent)>;

// Holds a family's makers for its kind while it lives; a registration made
// for a while (a test's) puts back what the kind had before.
class Registration {
public:
    // Either maker may be empty.
    Registration(ConnectionKind kind, MenuMaker menu, SectionMaker section);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    ConnectionKind kind_;
    std::optional<std::pair<MenuMaker, SectionMaker>> previous_;
};

// The registered submenus' makers, in the order of their kinds.
std::vector<MenuMaker> menuMakers();
// The maker of a kind's sections; none when its family registered none.
const SectionMaker* sectionMaker(ConnectionKind kind);
} // namespace FoundDevicesViews

} // namespace kestrin
