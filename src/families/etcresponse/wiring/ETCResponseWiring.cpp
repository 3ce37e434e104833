// What the ETC Response connections hand to the actions.
#include "app/FamilyWiring.h"
#include "families/etcresponse/model/ETCResponseActionsInputs.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/NetworkModel.h"

namespace kestrin {

namespace {

void wireETCResponse(const std::shared_ptr<FamilyWiringContext>& context) {
    auto inputs = std::make_shared<ETCResponseActionsInputs>();
    inputs->showControl = [sink = context->midiActionsProcessor().sink()](const MIDIShowControl& received) {
        sink(received);
    };
    inputs->timecode = context->timecodeActionsProcessor().timecodeSink();
    context->networkModel().provide(std::move(inputs));
}

const FamilyWiringRegistration registration("etcresponse", wireETCResponse);

} // namespace

} // namespace kestrin
