// What the grandMA3 connections hand to the actions.
#include "app/FamilyWiring.h"
#include "families/ma3/model/MA3ActionsInputs.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/NetworkModel.h"

namespace kestrin {

namespace {

void wireMA3(const std::shared_ptr<FamilyWiringContext>& context) {
    auto inputs = std::make_shared<MA3ActionsInputs>();
    // A show connection's sink: no system commands from a console.
    inputs->oscActions = context->oscActionsProcessor().sink();
    context->networkModel().provide(std::move(inputs));
}

const FamilyWiringRegistration registration("ma3", wireMA3);

} // namespace

} // namespace kestrin
