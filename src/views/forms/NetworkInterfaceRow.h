#pragma once

#include "models/network/NetworkInterface.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>
#include <vector>

#include <QFrame>
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kestrin {

class NetworkModel;

// The text a connection's interface button shows: the interface name, or the
// default interface's label when the name is empty.
QString interfaceLabel(const QString& interface);

// One entry of the interface list: the default entry (no interface) or one
// host interface with its address lines; a bar on its leading side marks the
// chosen one. Names come from the system and are drawn as plain text.
class NetworkInterfaceView : public QAbstractButton {
    Q_OBJECT
public:
    NetworkInterfaceView(std::optional<NetworkInterface> interface, QWidget* parent = nullptr);

    const std::optional<NetworkInterface>& interface() const { return interface_; }
    // The name the binding holds when this entry is chosen: empty for the default.
    QString chosenName() const;
    bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<QString> lines() const;
    void tint();

    std::optional<NetworkInterface> interface_;
    bool chosen_ = false;
    QWidget* bar_;
    QLabel* title_;
};

// The host's interfaces as the network model lists them (its allow-list
// applied), after an entry for the default interface. Choosing an entry
// writes its name (empty for the default) into the binding at once. A name
// that matches no listed interface marks no entry. Follows the model's list
// and the binding's changes. Main thread.
class NetworkInterfaceList : public QWidget {
    Q_OBJECT
public:
    NetworkInterfaceList(NetworkModel& networkModel, Binding<QString> networkInterface, QWidget* parent = nullptr);

    void refresh();
    // The default entry first.
    const std::vector<NetworkInterfaceView*>& entries() const { return entries_; }

Q_SIGNALS:
    void chosen();

private:
    void rebuild();

    QPointer<NetworkModel> networkModel_;
    Binding<QString> networkInterface_;
    QVBoxLayout* layout_;
    std::vector<NetworkInterfaceView*> entries_;
};

// The row for the interface a connection binds to: its label and a button
// naming the current choice; the button opens a popover with the interface
// list, which stays open after a choice until the operator clicks elsewhere.
// Main thread.
class NetworkInterfaceRow : public FormRow {
    Q_OBJECT
public:
    // displayName: the connection's interfaceLabel, read at every refresh.
    NetworkInterfaceRow(NetworkModel& networkModel, Binding<QString> interface,
                        std::function<QString()> interfaceDisplayName, QWidget* parent = nullptr);
    ~NetworkInterfaceRow() override;

    void refresh() override;
    QPushButton* button() const { return button_; }
    // The popover while it is open, else none.
    QFrame* popover() const;
    NetworkInterfaceList* list() const { return list_; }
    void openPopover();

private:
    NetworkModel& networkModel_;
    Binding<QString> interface_;
    std::function<QString()> interfaceDisplayName_;
    QPushButton* button_;
    QPointer<QFrame> popover_;
    QPointer<NetworkInterfaceList> list_;
};

} // namespace kestrin
