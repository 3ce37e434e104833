#pragma once

#include "models/network/cuephoto/CuePhotoFileName.h"
#include "views/forms/CustomComponentEditorHorizontal.h"
#include "views/forms/FormRow.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QMenu;
class QToolButton;

namespace kestrin {

class EosConnection;
class PortableSettings;

// The components the add menus offer, in their order.
const std::vector<CuePhotoFileNameComponent>& offeredCuePhotoFileNameComponents();
// A date-and-time or an event component goes only while another of its kind
// stays; any other always may.
bool isRemovableCuePhotoFileNameComponent(const std::vector<CuePhotoFileNameComponent>& components,
                                          CuePhotoFileNameComponent component);
// The sample name both editors show: list 1, cue "1", completed, at the
// given time, with the show's name and number from the document's recording
// settings; empty without a document.
QString cuePhotoFileNamePreview(const EosConnection& connection, const PortableSettings* document,
                                const QDateTime& date);

// The file-name components of a connection's cue photos as a strip of chips:
// drag one to reorder, remove it with its button, add from the plus menu;
// under it a sample name. Every edit is one change of the connection's list.
// Main thread.
//
// Its two rows go into the host's section (addTo), which owns them; the
// editor lives as long as its components row.
class EosConnectionCuePhotoEditorHorizontal : public QObject {
    Q_OBJECT
public:
    EosConnectionCuePhotoEditorHorizontal(EosConnection& connection, PortableSettings* document);
    void addTo(FormSection& section);
    // Greys both rows out (while cue photos are off).
    void setEnabled(bool enabled);

    void refresh();
    // Appends a component, as the add menu does.
    void add(CuePhotoFileNameComponent component);
    CustomComponentEditorHorizontal* strip() const { return strip_; }
    QToolButton* addButton() const { return addButton_; }
    QMenu* addMenu() const { return menu_; }
    QLabel* previewLabel() const { return preview_; }
    FormRow* componentsRow() const { return componentsRow_; }
    FormRow* previewRow() const { return previewRow_; }
    // The time the preview names; the clock's by default (for fixed pictures).
    void setClock(std::function<QDateTime()> clock);

private:
    void layOutChips();

    // Gone when the connection is (a removal racing a redraw): nothing is read.
    QPointer<EosConnection> connection_;
    QPointer<PortableSettings> document_;
    std::function<QDateTime()> clock_;
    FormRow* componentsRow_;
    QPointer<FormRow> previewRow_;
    CustomComponentEditorHorizontal* strip_;
    QToolButton* addButton_;
    QMenu* menu_;
    QPointer<QLabel> preview_;
};

// The same list as a page of rows, one per position with the component's
// full label: the add menu appends, the remove button (and the Delete key)
// removes the chosen row where the rule allows, and dragging a row moves it.
// Every edit is one change of the connection's list. Main thread.
class EosConnectionCuePhotoEditorVertical : public QWidget {
    Q_OBJECT
public:
    EosConnectionCuePhotoEditorVertical(EosConnection& connection, PortableSettings* document,
                                        QWidget* parent = nullptr);

    void refresh();
    bool canRemove(int position) const;
    // Each is one change; a removal the rule forbids does nothing.
    void remove(int position);
    void move(int from, int to);
    void add(CuePhotoFileNameComponent component);
    QListWidget* list() const { return list_; }
    QPushButton* removeButton() const { return remove_; }
    QToolButton* addButton() const { return addButton_; }
    QLabel* previewLabel() const { return preview_; }
    void setClock(std::function<QDateTime()> clock);

private:
    void storeListOrder();
    void updateRemoveButton();

    // Gone when the connection is (a removal racing a redraw): nothing is read.
    QPointer<EosConnection> connection_;
    QPointer<PortableSettings> document_;
    std::function<QDateTime()> clock_;
    QLabel* preview_;
    QToolButton* addButton_;
    QListWidget* list_;
    QPushButton* remove_;
    bool rebuilding_ = false;
};

} // namespace kestrin
