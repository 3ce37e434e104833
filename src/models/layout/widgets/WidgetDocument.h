#pragma once

#include <QUuid>

#include <vector>

namespace kestrin {

class Widget;

// What widgets need of the settings document that holds their composition.
// The document implements it; main thread.
class WidgetDocument {
public:
    virtual ~WidgetDocument() = default;
    // Unless a show is loading: reconfigures the live handlers of these widgets
    // (active composition only), then schedules a save when asked.
    virtual void applyWidgetsChange(const std::vector<QUuid>& ids, bool save) = 0;
    // Both act only when the widget's composition is the active one.
    virtual void addWidgetHandler(Widget& widget) = 0;
    virtual void removeWidgetHandler(Widget& widget) = 0;
    virtual void scheduleSave(bool immediately, bool markSaved) = 0;
};

} // namespace kestrin
