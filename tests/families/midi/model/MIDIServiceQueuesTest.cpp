// The MIDI service's queues, by the labels its log lines show.
#include "families/midi/model/MIDIServiceLive.h"
#include "foundation/SerialQueue.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

TEST(MIDIServiceQueues, ItsHeartbeatAndDelegateQueuesCarryTheDiscoveryLabels) {
    auto service = MIDIServiceLive::make(RtMidiBackend::Api::jack, 50ms);
    EXPECT_EQ(service->heartbeatQueue()->label(), "app.kestrinhq.Kestrin.midiDiscoveryHeartbeat");
    EXPECT_EQ(service->delegateQueue()->label(), "app.kestrinhq.Kestrin.midiDiscoveryDelegate");
    EXPECT_NE(service->delegateQueue(), service->heartbeatQueue());
}

} // namespace
} // namespace kestrin
