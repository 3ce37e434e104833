#include "families/prg/views/PRGConnectionEditor.h"

#include "families/prg/model/PRGConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"

namespace kestrin {

PRGConnectionEditor::PRGConnectionEditor(PRGConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : InterfaceInputConnectionEditor(
          networkModel, connection, QStringLiteral("prgConnectionEditor"),
          // Only the handler moves the dot from red to green.
          [weak = QPointer<PRGConnection>(&connection)] { return weak && weak->multicastReady(); },
          PRGConnection::fields().formFields(), "consoleNumber", QStringLiteral("consoleSection"), parent) {
    multicastRow()->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::prg,
                                                   connectionEditorMaker<PRGConnection, PRGConnectionEditor>());
} // namespace

} // namespace kestrin
