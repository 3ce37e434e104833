// A value sent to a custom OSC user address over each transport reaches the
// custom OSC widget and is burnt into the recorded movie: liblo's oscsend
// over UDP, liblo's TCP sender (SLIP and length-prefixed) to the TCP server,
// and a server of liblo-coded packets that the TCP client dials.
#include "app/cuefeeds/OSCVariableEndToEnd.h"
#include "families/customosc/model/CustomOSCConnection.h"
#include "families/customosc/model/CustomOSCConnectionHandler.h"
#include "families/customosc/widgets/CustomOSCWidget.h"
#include "families/customosc/widgets/CustomOSCWidgetHandler.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace custom_osc_end_to_end_test {
namespace {

using Method = OSCTransportMethod;

class CustomOSCEndToEndTest : public test::EndToEndHomeTest,
                              public ::testing::WithParamInterface<test::OSCVariableRoad> {};

TEST_P(CustomOSCEndToEndTest, AValueAtAUserAddressIsBurntIntoTheMovie) {
    test::expectValueBurntIn<CustomOSCConnection, CustomOSCConnectionHandler, CustomOSCWidget, CustomOSCWidgetHandler>(
        GetParam(), home_, ConnectionKind::customOSC);
}

test::OSCVariableRoad road(Method method, OSCStreamFraming framing) {
    return {method, framing, 0, "/show/cue", "/show/cue/12/go", 5, QStringLiteral("Cue %1:1 %1@1"),
            QStringLiteral("Cue 5 12")};
}

INSTANTIATE_TEST_SUITE_P(EachTransport, CustomOSCEndToEndTest,
                         ::testing::Values(road(Method::udp, OSCStreamFraming::slip),
                                           road(Method::tcpServer, OSCStreamFraming::slip),
                                           road(Method::tcpServer, OSCStreamFraming::plh),
                                           road(Method::tcpClient, OSCStreamFraming::slip),
                                           road(Method::tcpClient, OSCStreamFraming::plh)),
                         [](const auto& info) { return test::roadName(info.param); });

} // namespace
} // namespace custom_osc_end_to_end_test
} // namespace kestrin
