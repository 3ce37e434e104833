#include "families/sacn/views/SACNConnectionEditor.h"

#include "families/sacn/model/SACNConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/forms/ConnectionForm.h"

namespace kestrin {

SACNConnectionEditor::SACNConnectionEditor(SACNConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : InterfaceInputConnectionEditor(
          networkModel, connection, QStringLiteral("sacnConnectionEditor"), std::nullopt,
          {"CONNECTION_SACN_UNIVERSE_LABEL", "CONNECTION_SACN_UNIVERSE_PLACEHOLDER",
           bindConnection<std::int64_t>(connection, [](SACNConnection& c) { return std::int64_t(c.universe()); },
                                        [](SACNConnection& c, std::int64_t universe) {
                                            // The row's range keeps the number within 16 bits.
                                            c.setUniverse(static_cast<std::uint16_t>(universe));
                                        }),
           SACNConnection::minimumUniverse, SACNConnection::maximumUniverse, QStringLiteral("universeSection")},
          parent) {}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::sACN,
                                                   connectionEditorMaker<SACNConnection, SACNConnectionEditor>());
} // namespace

} // namespace kestrin
