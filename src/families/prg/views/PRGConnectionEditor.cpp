#include "families/prg/views/PRGConnectionEditor.h"

#include "families/prg/model/PRGConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"

namespace kestrin {

PRGConnectionEditor::PRGConnectionEditor(PRGConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : InterfaceInputConnectionEditor(
          networkModel, connection, QStringLiteral("prgConnectionEditor"),
          // Only the handler moves the dot from red to green.
          [weak = QPointer<PRGConnection>(&connection)] { return weak && weak->multicastReady(); },
          {"CONNECTION_PRG_CONSOLE_NUMBER_LABEL", "CONNECTION_PRG_CONSOLE_NUMBER_PLACEHOLDER",
           bindConnection<std::int64_t>(connection, [](PRGConnection& c) { return c.consoleNumber(); },
                                        [](PRGConnection& c, std::int64_t n) { c.setConsoleNumber(n); }),
           PRGConnection::minimumConsoleNumber, PRGConnection::maximumConsoleNumber,
           QStringLiteral("consoleSection")},
          parent) {
    multicastRow()->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::prg,
                                                   connectionEditorMaker<PRGConnection, PRGConnectionEditor>());
} // namespace

} // namespace kestrin
