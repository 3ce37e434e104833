// What the disguise connections hand to the actions.
#include "app/FamilyWiring.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "models/network/connections/OSCVariableValues.h"

namespace kestrin {

namespace {

void wireDisguise(const std::shared_ptr<FamilyWiringContext>& context) {
    auto inputs = std::make_shared<OSCVariableActionsInputs<ConnectionKind::disguise>>();
    // A show connection's sink: no system commands from a sender of values.
    inputs->oscActions = context->oscActionsProcessor().sink();
    context->networkModel().provide(std::move(inputs));
}

const FamilyWiringRegistration registration("disguise", wireDisguise);

} // namespace

} // namespace kestrin
