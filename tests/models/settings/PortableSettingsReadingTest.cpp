// Reading a show is no edit: a stored show whose widgets name connections it
// does not hold is read with those widgets unassigned, and the show is not
// marked changed once it is loaded.
#include "models/settings/PortableSettings.h"

#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetParts.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Every widget of every composition bound to a connection is bound to one
// the show does not hold; the number of widgets so bound.
int bindToMissingConnections(stored::Json& compositions) {
    int bound = 0;
    const std::function<void(stored::Json&)> walk = [&](stored::Json& value) {
        if (value.is_object()) {
            if (value.contains("connectionId")) {
                value["connectionId"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
                ++bound;
            }
            for (auto& [key, member] : value.items()) walk(member);
        } else if (value.is_array()) {
            for (auto& element : value) walk(element);
        }
    };
    walk(compositions);
    return bound;
}

class PortableSettingsReading : public test::SupportRootTest {};

TEST_F(PortableSettingsReading, WidgetsNamingConnectionsTheShowLacksAreUnassignedWithoutMarkingTheShowChanged) {
    auto json = PortableSettings::makeDefault()->encode();
    ASSERT_TRUE(json.contains("compositions"));
    ASSERT_GT(bindToMissingConnections(json["compositions"]), 0);

    DeviceSettings device;
    device.setNeedsSave(false);
    auto document = PortableSettings::decode(json);
    document->setDeviceSettings(&device);
    int unassigned = 0;
    for (const auto& composition : document->compositions())
        for (const auto& widget : composition->widgets())
            if (widget->connection()) {
                EXPECT_EQ(widget->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
                ++unassigned;
            }
    EXPECT_GT(unassigned, 0);
    // Past the widgets' quiet interval, in which an edit would reach the show.
    test::spinFor(600ms);
    EXPECT_FALSE(device.needsSave()) << "reading the show marked it changed";

    // An edit after the reading still does.
    document->compositions().front()->widgets().front()->common().setName(QStringLiteral("Edited"));
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }, 2s)) << "an edit no longer reaches the show";
}

} // namespace
} // namespace kestrin
