// The grandMA2 editor over the running application: made through the
// registry for a connection the document adds, it shows a new connection's
// defaults without writing, keeps the port in the console's range, shows the
// port or the MIDI device by method (a hidden one keeps its value), keeps a
// missing device selected, and always shows the device-id filter.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/ma2/model/MA2Connection.h"
#include "families/ma2/views/MA2ConnectionEditor.h"
#include "foundation/SupportRoot.h"
#include "models/network/NetworkModel.h"
#include "models/network/midi/MIDIOutputEndpoints.h"
#include "models/settings/PortableSettings.h"
#include "support/Fixtures.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/actions/ActionsButtons.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/FieldRows.h"
#include "views/forms/MultiValueTextField.h"
#include "views/settings/SettingsPages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace kestrin {
namespace ma2_connection_editor_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using Method = MA2Connection::Method;

class MA2ConnectionEditorTest : public test::ConnectionEditorTest<MA2Connection, MA2ConnectionEditor> {
protected:
    std::shared_ptr<MA2Connection>& ma2 = connection;
};

TEST_F(MA2ConnectionEditorTest, ANewConnectionShowsThePortTheActionsAndNoFilterAndWritesNothing) {
    open();
    EXPECT_EQ(editor->methodRow()->picker()->currentText(), localized("CONNECTION_MA2_METHOD_UDP_LABEL"));
    EXPECT_EQ(editor->methodRow()->picker()->count(), 3);
    EXPECT_FALSE(editor->portRow()->isHidden());
    EXPECT_EQ(editor->portRow()->field()->lineEdit()->text(), QStringLiteral("6001"));
    EXPECT_TRUE(editor->deviceRow()->isHidden());
    ASSERT_TRUE(editor->actionsJump());
    EXPECT_EQ(editor->actionsJump()->buttons().size(), 1u);
    EXPECT_EQ(editor->deviceIdRow()->picker()->currentText(), localized("COMMON_MSC_NO_FILTER"));
    spinFor(100ms);
    EXPECT_EQ(edits->count(), 0);

    // The console's range only.
    for (const char* refused : {"6101", "5999"}) {
        retype(editor->portRow()->field()->lineEdit(), QString::fromLatin1(refused));
        EXPECT_EQ(ma2->port(), 6001) << refused;
    }
    retype(editor->portRow()->field()->lineEdit(), QStringLiteral("6100"));
    EXPECT_EQ(ma2->port(), 6100);
    pick(editor->deviceIdRow()->picker(), MSCDeviceID::device(3).label());
    EXPECT_EQ(ma2->msc().deviceId, MSCDeviceID::device(3));
}

TEST_F(MA2ConnectionEditorTest, TheMIDIDeviceRowKeepsAMissingDeviceAndSurvivesAMethodSwitch) {
    setEndpoints({{11, "Console A"}, {22, "Console B"}});
    open();
    pick(editor->methodRow()->picker(), localized("CONNECTION_MA2_METHOD_CONNECTION_LABEL"));
    EXPECT_EQ(ma2->method(), Method::midiInputConnection);
    EXPECT_TRUE(editor->portRow()->isHidden());
    ASSERT_FALSE(editor->deviceRow()->isHidden());
    auto* devices = editor->devicePicker();
    EXPECT_EQ(devices->currentText(), localized("CONNECTION_COMMON_MIDI_DEVICE_UNASSIGNED_LABEL"));
    EXPECT_EQ(devices->findText(localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL")), -1);
    pick(devices, QStringLiteral("Console B"));
    EXPECT_EQ(ma2->midiOutputIdentifier(), 22);

    // Unplugged: the missing entry holds the stored id, selected; back again by name.
    setEndpoints({{11, "Console A"}});
    EXPECT_EQ(devices->currentText(), localized("CONNECTION_COMMON_MIDI_DEVICE_MISSING_LABEL"));
    EXPECT_LT(devices->currentIndex(), devices->findText(QStringLiteral("Console A")));
    EXPECT_EQ(ma2->midiOutputIdentifier(), 22);
    setEndpoints({{11, "Console A"}, {22, "Console B"}});
    EXPECT_EQ(devices->currentText(), QStringLiteral("Console B"));

    pick(editor->methodRow()->picker(), localized("CONNECTION_MA2_METHOD_UDP_LABEL"));
    EXPECT_TRUE(editor->deviceRow()->isHidden());
    EXPECT_FALSE(editor->mscSection()->isHidden());
    pick(editor->methodRow()->picker(), localized("CONNECTION_MA2_METHOD_INPUT_LABEL"));
    EXPECT_TRUE(editor->deviceRow()->isHidden());
    EXPECT_TRUE(editor->portRow()->isHidden());
    pick(editor->methodRow()->picker(), localized("CONNECTION_MA2_METHOD_CONNECTION_LABEL"));
    EXPECT_EQ(devices->currentText(), QStringLiteral("Console B"));
    EXPECT_EQ(ma2->midiOutputIdentifier(), 22);
}

} // namespace
} // namespace ma2_connection_editor_test
} // namespace kestrin
