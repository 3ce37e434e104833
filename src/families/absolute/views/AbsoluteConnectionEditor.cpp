/*
 * Builds the settings editor of an Absolute connection on the common cue feed editor, and
 * registers a factory for that connection kind.
 */
#include "families/absolute/views/AbsoluteConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/absolute/model/AbsoluteConnection.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

namespace kestrin {

AbsoluteConnectionEditor::AbsoluteConnectionEditor(NetworkModel& networkModel, AbsoluteConnection& connection,
                                                   QWidget* parent)
    : CueFeedConnectionEditor(networkModel, connection, AbsoluteConnection::fields().formFields(),
                              QStringLiteral("absoluteConnectionEditor"),
                              [weak = QPointer<AbsoluteConnection>(&connection)] {
                                  // The connection is held weakly, so the label is empty once it
                                  // has been destroyed.
                                  return weak ? weak->interfaceLabel() : QString();
                              },
                              parent) {}

namespace {
// Registered while the program's static objects are constructed; the factory itself runs later,
// when an editor is asked for.
const ConnectionEditors::Registration registration(
    ConnectionKind::absolute, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* absolute = dynamic_cast<AbsoluteConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        // The caller gets null for a connection of another class or when there is no network
        // model.
        if (!absolute || !network) return nullptr;
        return new AbsoluteConnectionEditor(*network, *absolute, parent);
    });
} // namespace

} // namespace kestrin
