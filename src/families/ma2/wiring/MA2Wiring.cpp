// What the grandMA2 connections hand to the actions.
#include "app/FamilyWiring.h"
#include "families/ma2/model/MA2ActionsInputs.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/network/NetworkModel.h"

namespace kestrin {

namespace {

void wireMA2(const std::shared_ptr<FamilyWiringContext>& context) {
    auto inputs = std::make_shared<MA2ActionsInputs>();
    // The lambda keeps its own copy of the sink and holds neither the context nor the processor.
    inputs->showControl = [sink = context->midiActionsProcessor().sink()](const MIDIShowControl& received) {
        sink(received);
    };
    context->networkModel().provide(std::move(inputs));
}

// Constructed during static initialization, which hands over wireMA2 under its key; nothing here
// calls it directly.
const FamilyWiringRegistration registration("ma2", wireMA2);

} // namespace

} // namespace kestrin
