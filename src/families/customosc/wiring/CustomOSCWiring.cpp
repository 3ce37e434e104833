// What the custom OSC connections hand to the actions.
#include "app/FamilyWiring.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "models/network/connections/OSCVariableValues.h"

namespace kestrin {

namespace {

void wireCustomOSC(const std::shared_ptr<FamilyWiringContext>& context) {
    auto inputs = std::make_shared<OSCVariableActionsInputs<ConnectionKind::customOSC>>();
    // A show connection's sink: no system commands from a sender of values.
    inputs->oscActions = context->oscActionsProcessor().sink();
    context->networkModel().provide(std::move(inputs));
}

const FamilyWiringRegistration registration("customosc", wireCustomOSC);

} // namespace

} // namespace kestrin
