#pragma once

#include <QString>
#include <QUuid>

#include <vector>

namespace kestrin {

class Composition;
class Widget;

// The show's identity as the show name and number widgets draw it: the name
// and the number already padded to the show's number length.
struct WidgetShowInfo {
    QString name;
    QString numberText;
    friend bool operator==(const WidgetShowInfo&, const WidgetShowInfo&) = default;
};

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
    // Read whenever a show name and number handler is made or reconfigured.
    virtual WidgetShowInfo showInfo() const { return {}; }
    // Every composition of the document, in list order: an embedded image
    // stays while a static image widget of any of them uses it.
    virtual std::vector<Composition*> widgetCompositions() const { return {}; }
};

} // namespace kestrin
