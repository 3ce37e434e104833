#pragma once

#include "families/digico/widgets/DiGiCoStripWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kestrin {

class FormRow;
class FormSection;

// The slot list of one strip widget: a row per slot (channel number field
// for a channel, remove button) under the two add buttons, rebuilt when the
// widget's slots or bus change. Main thread.
class DiGiCoStripWidgetEditorSlots : public QWidget {
    Q_OBJECT
public:
    explicit DiGiCoStripWidgetEditorSlots(std::shared_ptr<DiGiCoStripWidget> widget, QWidget* parent = nullptr);
    QPushButton* addSlotButton() const { return addSlot_; }
    QPushButton* addBlankButton() const { return addBlank_; }
    // The rows, in slot order.
    const std::vector<QWidget*>& rows() const { return rows_; }

private:
    void rebuild();

    std::weak_ptr<DiGiCoStripWidget> widget_;
    QPushButton* addSlot_;
    QPushButton* addBlank_;
    QVBoxLayout* list_;
    std::vector<QWidget*> rows_;
};

// The editor of the selected DiGiCo strip widgets: orientation and bus,
// slot colours, channel label, fader, status drawer and, for one widget,
// its slot list. An edit writes only the edited setting into every widget.
// Main thread.
class DiGiCoStripWidgetEditor : public QWidget {
    Q_OBJECT
public:
    explicit DiGiCoStripWidgetEditor(WidgetEditorProxy<DiGiCoStripWidget> proxy, QWidget* parent = nullptr);

    const std::vector<FormSection*>& sections() const { return sections_; }
    // The row under that label key; null for none.
    FormRow* row(const char* key) const;
    DiGiCoStripWidgetEditorSlots* slotList() const { return slots_; }

private:
    WidgetEditorProxy<DiGiCoStripWidget> proxy_;
    std::vector<FormSection*> sections_;
    std::vector<std::pair<const char*, FormRow*>> rows_;
    DiGiCoStripWidgetEditorSlots* slots_ = nullptr;
};

} // namespace kestrin
