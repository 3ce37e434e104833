// The MIDI family's application-wide services: the sequencer client and what
// its connections hand to the actions.
#include "app/FamilyWiring.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "families/midi/model/MIDIActionsInputs.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "families/midi/model/MIDIServiceLive.h"

namespace kestrin {

namespace {

void wireMIDI(const std::shared_ptr<FamilyWiringContext>& context) {
    auto& network = context->networkModel();
    // What the MIDI connections hand to the actions.
    auto inputs = std::make_shared<MIDIActionsInputs>();
    inputs->showControl = [sink = context->midiActionsProcessor().sink()](const MIDIShowControl& received) {
        sink(received);
    };
    inputs->timecode = context->timecodeActionsProcessor().timecodeSink();
    network.provide(std::move(inputs));
    // The ALSA sequencer; without one the service logs that it cannot start.
    // The MIDI actions sources take it from the network model too.
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::alsa);
    // The outputs it finds, for the screens that offer them.
    auto endpoints = std::make_shared<MIDIOutputEndpoints>();
    service->setEndpointsChanged([weak = std::weak_ptr<MIDIServiceLive>(service), endpoints] {
        if (const auto live = weak.lock()) endpoints->setEndpoints(live->midiOutputEndpoints());
    });
    network.provide(std::move(endpoints));
    network.provide<MIDIService>(std::move(service));
}

const FamilyWiringRegistration registration("midi", wireMIDI);

} // namespace

} // namespace kestrin
