#include "families/sacn/views/SACNConnectionEditor.h"

#include "families/sacn/model/SACNConnection.h"
#include "views/connections/ConnectionEditorMaker.h"

namespace kestrin {

SACNConnectionEditor::SACNConnectionEditor(SACNConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : InterfaceInputConnectionEditor(networkModel, connection, QStringLiteral("sacnConnectionEditor"), std::nullopt,
                                     SACNConnection::fields().formFields(), "universe",
                                     QStringLiteral("universeSection"), parent) {}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::sACN,
                                                   connectionEditorMaker<SACNConnection, SACNConnectionEditor>());
} // namespace

} // namespace kestrin
