#include "families/emtech/views/EmtechConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/emtech/model/EmtechConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

namespace kestrin {

EmtechConnectionEditor::EmtechConnectionEditor(EmtechConnection& connection, NetworkModel& networkModel,
                                               QWidget* parent)
    // This family names the default interface with its own text.
    : CueFeedConnectionEditor(networkModel, connection, EmtechConnection::fields().formFields(),
                              QStringLiteral("emtechConnectionEditor"),
                              [weak = QPointer<EmtechConnection>(&connection)] {
                                  return weak ? weak->interfaceLabel() : QString();
                              },
                              parent) {
    observation_ = new ConnectionCueObservationSection(
        {{localized("CONNECTION_COMMON_CUE_OBSERVATION_DISABLED_LABEL"),
          bindConnection<bool>(connection, [](EmtechConnection& c) { return c.observeStateInactive(); },
                               [](EmtechConnection& c, bool on) { c.setObserveStateInactive(on); })},
         {localized("CONNECTION_COMMON_CUE_OBSERVATION_ENABLED_LABEL"),
          bindConnection<bool>(connection, [](EmtechConnection& c) { return c.observeStateActive(); },
                               [](EmtechConnection& c, bool on) { c.setObserveStateActive(on); })}},
        connection, this);
    addSection(observation_);
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::emtech, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* emtech = dynamic_cast<EmtechConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!emtech || !network) return nullptr;
        return new EmtechConnectionEditor(*emtech, *network, parent);
    });
} // namespace

} // namespace kestrin
