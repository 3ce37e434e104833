#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetInspector.h"

#include <QCheckBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace kestrin {

class FormRow;
class MultiTextField;


// What every widget has whatever its kind, for one widget or many: enabled,
// kind (whose menu converts the widgets), name and, when every widget reads
// a connection, which connection feeds it (with a button that makes a new
// one). Rows show the common value, mark their label while the widgets
// differ, and write an edit into every widget; the section shows edits made
// elsewhere and writes nothing on its own. Main thread.
class WidgetGeneralSection : public WidgetInspectorSection {
    Q_OBJECT
public:
    WidgetGeneralSection(WidgetInspectorContext& context, WidgetGeneralProxy proxy, QWidget* parent = nullptr);

    const WidgetGeneralProxy& proxy() const { return proxy_; }
    // Converts every widget that belongs to a composition and selects the
    // widget made from the last of them.
    void convertWidgets(WidgetKind kind);
    // A new connection of the kind bound to every selected widget, shown on
    // the connections page of the settings window.
    void addConnection(ConnectionKind kind);
    // The document holds fewer than 100 connections and fewer than 10 of the kind.
    static bool canAddConnection(const PortableSettings& settings, ConnectionKind kind);

    FormRow* enabledRow() const { return enabledRow_; }
    MixedCheckBox* enabledToggle() const { return enabled_; }
    FormRow* typeRow() const { return typeRow_; }
    QToolButton* typeButton() const { return type_; }
    FormRow* nameRow() const { return nameRow_; }
    MultiTextField* nameField() const { return name_; }
    // None while not every widget reads a connection.
    FormRow* connectionRow() const { return connectionRow_; }
    QComboBox* connectionPicker() const { return connectionPicker_; }
    QToolButton* addConnectionButton() const { return addConnection_; }
    QLabel* connectionMixedText() const { return connectionMixed_; }

    void refresh();

private:
    void scheduleRefresh();
    void buildTypeMenu(QMenu* menu);
    void refreshConnections();
    void relinkConnectionNames();

    WidgetInspectorContext& context_;
    WidgetGeneralProxy proxy_;
    FormRow* enabledRow_;
    MixedCheckBox* enabled_;
    FormRow* typeRow_;
    QToolButton* type_;
    FormRow* nameRow_;
    MultiTextField* name_;
    FormRow* connectionRow_ = nullptr;
    QComboBox* connectionPicker_ = nullptr;
    QToolButton* addConnection_ = nullptr;
    QLabel* connectionMixed_ = nullptr;
    std::vector<QMetaObject::Connection> nameLinks_;
    bool refreshPending_ = false;
};

} // namespace kestrin
