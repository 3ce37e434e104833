// A disguise value sent by liblo's oscsend reaches the disguise widget and
// is burnt into the recorded movie.
#include "app/cuefeeds/OSCVariableEndToEnd.h"
#include "families/disguise/model/DisguiseConnection.h"
#include "families/disguise/model/DisguiseConnectionHandler.h"
#include "families/disguise/widgets/DisguiseWidget.h"
#include "families/disguise/widgets/DisguiseWidgetHandler.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace disguise_end_to_end_test {
namespace {

class DisguiseEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(DisguiseEndToEndTest, ATrackPositionIsBurntIntoTheMovie) {
    const test::OSCVariableRoad road{OSCTransportMethod::udp,      OSCStreamFraming::slip, 0,
                                     "/d3/showcontrol/trackposition", "/d3/showcontrol/trackposition",
                                     1234,                          QStringLiteral("Pos %1:1"),
                                     QStringLiteral("Pos 1234")};
    test::expectValueBurntIn<DisguiseConnection, DisguiseConnectionHandler, DisguiseWidget, DisguiseWidgetHandler>(
        road, home_, ConnectionKind::disguise);
}

} // namespace
} // namespace disguise_end_to_end_test
} // namespace kestrin
