#pragma once

#include "models/network/ConnectionKind.h"

#include <functional>

class QWidget;

namespace kestrin {

class Connection;
struct SettingsContext;

// Each family registers the editor of its connection kind from a file of its
// own, so the connections screen names no family. The editor edits the one
// connection object it is built with, in place; a kind that registers nothing
// shows no editor.
namespace ConnectionEditors {
using Maker = std::function<QWidget*(SettingsContext& context, Connection& connection, QWidget* parent)>;

struct Registration {
    Registration(ConnectionKind kind, Maker maker);
};

const Maker* maker(ConnectionKind kind);

// While a recording is starting, running or stopping the connections page
// disables an editor whole, unless the editor takes no input then by itself
// and says so here, leaving usable what must stay so.
void setLocksItselfWhileRecording(QWidget& editor);
bool locksItselfWhileRecording(const QWidget& editor);
} // namespace ConnectionEditors

} // namespace kestrin
