#pragma once

#include "models/layout/composition/Resolution.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kestrin {

class ConnectionDocument;
class Widget;

// Owner of the live widget handlers of the active composition. Its operations
// are called on the main thread and never wait for the widget handler queue;
// the handler table lives on that queue.
class CompositionModel : public WidgetHandlerHost, public std::enable_shared_from_this<CompositionModel> {
public:
    CompositionModel(std::shared_ptr<CompositionLayerSink> sink, ConnectionDocument* connections);
    ~CompositionModel() override;

    // Builds the widget's handler and installs it under the widget's id,
    // replacing (and so silencing) any handler installed there before.
    void addHandler(Widget& widget, const Resolution& resolution);
    // Removes the handler and its layer; a render it had queued installs nothing.
    void removeHandler(const QUuid& widgetId);
    // Re-applies the widgets' current settings to their live handlers.
    void reconfigure(const std::vector<Widget*>& widgets, const Resolution& resolution);
    // The connection was enabled, disabled or changed status: the handlers
    // bound to it look its condition up again.
    void refreshConnection(const QUuid& connectionId);

    // Widget handler queue.
    std::shared_ptr<WidgetHandler> handler(const QUuid& widgetId) const;

    bool isInstalled(const WidgetHandler& handler) const override;
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink_; }
    // The look-up of the connection condition: unassigned without a document
    // or without a connection of that id, else available with its status.
    WidgetHandlerConnectionCondition connectionCondition(const QUuid& connectionId) const override;

private:
    void observe(const QUuid& connectionId);

    std::shared_ptr<CompositionLayerSink> sink_;
    QPointer<ConnectionDocument> connections_;
    // Main thread: connections whose status is followed, with whether they were disabled.
    std::map<QUuid, bool> observed_;
    std::unique_ptr<QObject> context_;
    // Widget handler queue.
    std::map<QUuid, std::shared_ptr<WidgetHandler>> handlers_;
};

} // namespace kestrin
