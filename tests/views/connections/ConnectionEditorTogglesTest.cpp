// The toggles of the connection editors, each made through the registry as
// the settings screen makes it: the enabled row, the bundle timing of disguise
// and cue lights, LTC's freewheel, QLab's server discovery and Eos's cue
// photos are check boxes that carry their own labels, their marks in the
// accent colour; custom OSC's bundle timing is a switch under its row title.
// A click writes the flag.
#include "families/cuelight/model/CueLightConnection.h"
#include "families/customosc/model/CustomOSCConnection.h"
#include "families/disguise/model/DisguiseConnection.h"
#include "families/eos/model/EosConnection.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/qlab/model/QLabConnection.h"
#include "models/network/ConnectionInfo.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/FormStyle.h"
#include "views/forms/Stepper.h"

#include "support/AccentPixels.h"
#include "views/connections/ConnectionEditorTest.h"

#include <QCheckBox>
#include <QLabel>

#include <functional>

namespace kestrin {
namespace connection_editor_toggles_test {
namespace {

// Drives real editor widgets with simulated clicks and reads the result back from the model. A
// test adds connections to the fixture's document, puts their flags in a known state through the
// setters, builds the editor with open(), finds the control in it and, for a check box, hands it
// to expectCheckBox(). The fixture holds one editor at a time, so a widget pointer taken from it
// is good until the next open(), a reset of the editor or TearDown().
class ConnectionEditorTogglesTest : public test::RunningDocumentTest {
protected:
    void TearDown() override {
        // The editor was built on the coordinator, scene and document of the base fixture, so it
        // is destroyed before the base class tears down.
        editor.reset();
        RunningDocumentTest::TearDown();
    }
    // The connection's editor as the settings screen makes it, shown.
    QWidget* open(Connection& connection) {
        const auto* maker = ConnectionEditors::maker(connection.kind());
        // ASSERT_* cannot be used in a function that returns a value. The failure is recorded
        // here, and the null return lets the calling test stop itself.
        EXPECT_NE(maker, nullptr);
        if (!maker) return nullptr;
        SettingsContext context{*coordinator, *scene, *document};
        // The new editor is made before reset() deletes the former one, so both exist for a moment
        // when a test opens a second connection.
        editor.reset((*maker)(context, connection, nullptr));
        EXPECT_TRUE(editor);
        if (!editor) return nullptr;
        editor->resize(640, 900);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        QCoreApplication::processEvents();
        return editor.get();
    }
    template <class C>
    std::shared_ptr<C> add(ConnectionKind kind) {
        // The cast gives null when C does not match the kind, so callers assert the result before
        // they use it.
        auto added = std::dynamic_pointer_cast<C>(document->addConnection(kind));
        EXPECT_TRUE(added);
        return added;
    }
    // The button of the row named row (or the button itself so named).
    static QAbstractButton* button(QWidget& in, const char* name) {
        // Both lookups search the whole tree below the widget. Null means that the name is absent
        // or that the named row holds no button.
        auto* found = in.findChild<QWidget*>(QString::fromLatin1(name));
        if (!found) return nullptr;
        if (auto* direct = qobject_cast<QAbstractButton*>(found)) return direct;
        return found->findChild<QAbstractButton*>();
    }
    // A check box labelled with its own text, the row beside it showing no
    // other label, its mark in the accent colour once it is on; a click
    // turns the flag on and the next one off.
    static void expectCheckBox(QAbstractButton* control, const char* labelKey, const std::function<bool()>& flag,
                               const std::string& what) {
        // A null control also casts to null, so a control that was not found ends here too. ASSERT
        // leaves this helper but not the test that called it.
        auto* box = qobject_cast<QCheckBox*>(control);
        ASSERT_NE(box, nullptr) << what << ": not a check box";
        EXPECT_EQ(box->text(), FormStyle::buttonText(localized(labelKey))) << what;
        // Climbs to the nearest enclosing FormRow and checks that one alone. A box outside any
        // FormRow passes without this check.
        for (QWidget* up = box->parentWidget(); up; up = up->parentWidget()) {
            if (auto* row = qobject_cast<FormRow*>(up)) {
                EXPECT_FALSE(row->label()->isVisible()) << what << ": a row label beside the box's own";
                break;
            }
        }
        // The flag must start off: a first click on a flag that is on would clear it, and the
        // checks below would read the wrong way round.
        ASSERT_FALSE(flag()) << what;
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(flag()) << what;
        EXPECT_TRUE(box->isChecked()) << what;
        // Counted between the two clicks, while the box is on and its mark is drawn.
        EXPECT_GT(test::accentMarkPixels(*box), 4) << what << ": the mark is not in the accent colour";
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(flag()) << what;
    }

    std::unique_ptr<QWidget> editor;
};

TEST_F(ConnectionEditorTogglesTest, EveryEditorsEnabledRowIsAnAccentCheckBoxWithItsOwnLabel) {
    // Goes by the list of kinds, so a kind added to that list is tested without a change here.
    for (const ConnectionKind kind : allConnectionKinds()) {
        const auto connection = document->addConnection(kind);
        ASSERT_TRUE(connection) << rawValue(kind);
        // Cleared before open(), so the editor is built on the state that expectCheckBox()
        // demands.
        connection->setEnabled(false);
        QWidget* shown = open(*connection);
        ASSERT_NE(shown, nullptr) << rawValue(kind);
        auto* section = shown->findChild<ConnectionEnabledSection*>();
        ASSERT_NE(section, nullptr) << rawValue(kind);
        expectCheckBox(
            section->enabledRow()->toggle(), "CONNECTION_COMMON_ENABLED_LABEL",
            [connection] { return connection->enabled(); }, "enabled of kind " + std::to_string(rawValue(kind)));
        // The editor works on this connection, so it goes before the document drops the
        // connection.
        editor.reset();
        document->removeConnections({connection->id()});
    }
}

TEST_F(ConnectionEditorTogglesTest, DisguiseAndCueLightBundleTimingIsACheckBoxWithItsCaptionUnderIt) {
    const auto disguise = add<DisguiseConnection>(ConnectionKind::disguise);
    const auto light = add<CueLightConnection>(ConnectionKind::cueLight);
    ASSERT_TRUE(disguise && light);
    // Set ahead of open(), so the editor is already built for this method when its toggle is
    // looked up.
    light->setMethod(CueLightConnection::Method::oscUdp);
    // The two classes are reached through their own accessors, so std::function hides the type
    // from the loop. The raw pointer stays valid because the shared pointers above live to the end
    // of the test.
    struct Case {
        Connection* connection;
        std::function<bool()> ignored;
        std::function<void(bool)> set;
    } cases[] = {
        {disguise.get(), [disguise] { return disguise->ignoreBundleTimeTags(); },
         [disguise](bool on) { disguise->setIgnoreBundleTimeTags(on); }},
        {light.get(), [light] { return light->ignoreBundleTimeTags(); },
         [light](bool on) { light->setIgnoreBundleTimeTags(on); }},
    };
    for (const auto& c : cases) {
        c.set(false);
        QWidget* shown = open(*c.connection);
        ASSERT_NE(shown, nullptr);
        auto* toggle = button(*shown, "bundleTimingToggle");
        ASSERT_NE(toggle, nullptr);
        const std::string what = "bundle timing of kind " + std::to_string(rawValue(c.connection->kind()));
        // The explanation under the box, in the caption font, swaps with it at once.
        const auto caption = [toggle] {
            for (QWidget* up = toggle->parentWidget(); up; up = up->parentWidget())
                if (auto* row = qobject_cast<CaptionedRow*>(up)) return row->captionLabel();
            // The lambda's return type is deduced, so this null needs the same type as the other
            // return.
            return static_cast<QLabel*>(nullptr);
        };
        ASSERT_NE(caption(), nullptr) << what;
        // The flag says "ignore", so its off state goes with the caption for enabled timing, and
        // its on state, further down, with the one for disabled timing.
        EXPECT_EQ(caption()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO")) << what;
        // The toggle's origin is mapped into the coordinates of the caption's parent, so both y
        // values share one origin; the larger one is lower.
        EXPECT_GT(caption()->y(), toggle->mapTo(caption()->parentWidget(), QPoint()).y()) << what;
        expectCheckBox(toggle, "CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL", c.ignored, what);
        // expectCheckBox() ends with the flag off, so this third click turns it on again. The
        // caption is read with no turn of the event loop in between.
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(caption()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO")) << what;
    }
}

TEST_F(ConnectionEditorTogglesTest, CustomOSCBundleTimingStaysASwitchUnderItsRowTitle) {
    const auto custom = add<CustomOSCConnection>(ConnectionKind::customOSC);
    ASSERT_TRUE(custom);
    QWidget* shown = open(*custom);
    ASSERT_NE(shown, nullptr);
    auto* toggle = button(*shown, "bundleTimingToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_NE(qobject_cast<SwitchButton*>(toggle), nullptr);
    // Expects the FormRow exactly two parents above the switch; another container in between would
    // make the cast null.
    auto* row = qobject_cast<FormRow*>(toggle->parentWidget()->parentWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label()->text(), localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL"));
    EXPECT_TRUE(row->label()->isVisible());
}

TEST_F(ConnectionEditorTogglesTest, FreewheelServerDiscoveryAndCuePhotosAreAccentCheckBoxes) {
    const auto ltc = add<LTCConnection>(ConnectionKind::linearTimecode);
    const auto qLab = add<QLabConnection>(ConnectionKind::qLab);
    const auto eos = add<EosConnection>(ConnectionKind::eos);
    ASSERT_TRUE(ltc && qLab && eos);
    // All three flags start off, as expectCheckBox() requires, whatever their defaults are.
    ltc->setFreewheel(false);
    qLab->setServerDiscovery(false);
    eos->setCuePhotoEnabled(false);
    struct Case {
        Connection* connection;
        const char* control;
        const char* labelKey;
        std::function<bool()> flag;
    } cases[] = {
        {ltc.get(), "freewheelToggle", "CONNECTION_LTC_FREEWHEEL_LABEL", [ltc] { return ltc->freewheel(); }},
        {qLab.get(), "serverDiscoveryRow", "CONNECTION_QLAB_SERVER_DISCOVERY_LABEL",
         [qLab] { return qLab->serverDiscovery(); }},
        {eos.get(), "cuePhotoEnabledRow", "CONNECTION_EOS_CUE_PHOTO_ENABLED_LABEL",
         [eos] { return eos->cuePhotoEnabled(); }},
    };
    for (const auto& c : cases) {
        QWidget* shown = open(*c.connection);
        ASSERT_NE(shown, nullptr) << c.control;
        // The name may belong to the button or to its row, since button() resolves both; it also
        // serves as the text of a failure.
        expectCheckBox(button(*shown, c.control), c.labelKey, c.flag, c.control);
    }
}

} // namespace
} // namespace connection_editor_toggles_test
} // namespace kestrin
