#pragma once

#include <memory>

namespace kestrin {

class ConnectionBase;
class ConnectionDocument;

// The one step by which the debounced edits of a connection or an actions
// source reach the document and the running handler: unless the document is loading a show, on the main
// queue the network model applies the connection, then the document
// schedules a save. A document that is gone by then gets nothing.
void deliverSettingsChange(const std::shared_ptr<ConnectionBase>& connection, ConnectionDocument& settings);

} // namespace kestrin
