// Every editor's number field that keeps its value when the entry is refused:
// the refused text writes nothing, no line appears in its row, and the field
// shows the stored number again. One table over the real editors, each made
// as its screen makes it, with one accepted entry per field to show that the
// field found is the live one.
#include "families/cuelight/model/CueLightConnection.h"
#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ma3/widgets/MA3CueWidget.h"
#include "families/ma3/widgets/MA3MasterWidget.h"
#include "families/qlab/model/QLabConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/OSCActionsConnectionEditor.h"
#include "views/connections/ConnectionEditorTest.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValueTextField.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/WidgetsPageRun.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetInspector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace kestrin {
namespace refused_numbers_test {
namespace {

// An editor on screen and the stored form of what it edits.
struct Shown {
    std::unique_ptr<QWidget> editor;
    std::function<stored::Json()> stored;
};

class RefusedNumbersTest : public test::RunningDocumentTest {
public:
    void SetUp() override {
        RunningDocumentTest::SetUp();
        inspector = std::make_unique<WidgetInspectorContext>(WidgetInspectorContext{*scene, *document, {}, {}});
    }
    void TearDown() override {
        shown.editor.reset();
        RunningDocumentTest::TearDown();
    }

    // The connection editor of a new connection of the kind, as the
    // connections page makes it, after the connection is set up.
    Shown connection(ConnectionKind kind, const std::function<void(Connection&)>& prepare = {}) {
        const auto made = document->addConnection(kind);
        EXPECT_TRUE(made);
        if (made && prepare) prepare(*made);
        const auto* maker = ConnectionEditors::maker(kind);
        EXPECT_NE(maker, nullptr);
        if (!made || !maker) return {};
        SettingsContext context{*coordinator, *scene, *document};
        const auto type = ConnectionTypeRegistry::type(kind);
        return {std::unique_ptr<QWidget>((*maker)(context, *made, nullptr)),
                [made, type] { return type->encode(*made); }};
    }
    // The OSC actions source's editor, as the actions page makes it.
    Shown oscActions() {
        const auto source = makeOSCActionsConnection();
        return {std::make_unique<OSCActionsConnectionEditor>(source, coordinator->networkModel()),
                [source] { return source->encode(); }};
    }
    // The widget editor of one new widget of the kind, as the widgets page
    // makes it, after the widget is set up.
    Shown widget(WidgetKind kind, const std::function<void(Widget&)>& prepare = {}) {
        Composition* composition = test::activeComposition(*document);
        EXPECT_TRUE(composition);
        if (!composition) return {};
        const auto made = composition->addWidget(kind);
        EXPECT_TRUE(made);
        if (!made) return {};
        if (prepare) prepare(*made);
        return {std::make_unique<SettingsWidgetsDetailEditor>(*inspector, WidgetSelection{made}),
                [made] { return made->encode(); }};
    }

    std::unique_ptr<WidgetInspectorContext> inspector;
    Shown shown;
};

// The line edit of the field named so (the field or its line edit), inside
// the row of that name when one is given.
QLineEdit* fieldIn(QWidget& editor, const char* name, const char* row) {
    QWidget* within = row ? editor.findChild<QWidget*>(QString::fromLatin1(row)) : &editor;
    if (!within) return nullptr;
    for (auto* field : within->findChildren<MultiValueTextField*>()) {
        if (field->objectName() == QLatin1String(name) || field->lineEdit()->objectName() == QLatin1String(name))
            return field->lineEdit();
    }
    return within->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// The texts the field's row shows: its label, captions, any line under it.
std::multiset<QString> shownTexts(QLineEdit& field, QWidget& editor) {
    QWidget* row = &field;
    while (row && !qobject_cast<FormRow*>(row)) row = row->parentWidget();
    std::multiset<QString> texts;
    if (!row) return texts;
    for (auto* label : row->findChildren<QLabel*>()) {
        if (label->isVisibleTo(&editor) && !label->text().isEmpty()) texts.insert(label->text());
    }
    return texts;
}

void commitTyped(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

TEST_F(RefusedNumbersTest, ARefusedNumberWritesNothingSaysNothingAndShowsTheStoredOneAgain) {
    using Open = std::function<Shown(RefusedNumbersTest&)>;
    const auto ofConnection = [](ConnectionKind kind, std::function<void(Connection&)> prepare = {}) -> Open {
        return [kind, prepare](RefusedNumbersTest& t) { return t.connection(kind, prepare); };
    };
    const auto ofWidget = [](WidgetKind kind, std::function<void(Widget&)> prepare = {}) -> Open {
        return [kind, prepare](RefusedNumbersTest& t) { return t.widget(kind, prepare); };
    };
    // A grand master of the world: it has an instance and a data pool.
    const auto worldMaster = [](Widget& w) {
        auto& master = dynamic_cast<MA3MasterWidget&>(w);
        master.setMasterType(MA3MasterType::grand);
        master.setMasterSubtypeGrand(MA3GrandMaster::world);
    };
    struct Case {
        const char* name;
        Open open;
        const char* field;
        const char* row;
        std::vector<const char*> refused;
        const char* accepted;
    };
    const std::vector<const char*> ports{"0", "70000", "-1", "8o00", "1,000", ""};
    const std::vector<Case> cases{
        {"OSC actions port", [](RefusedNumbersTest& t) { return t.oscActions(); }, "oscActionsPortField", nullptr,
         ports, "9100"},
        {"Absolute port", ofConnection(ConnectionKind::absolute), "portField", nullptr, ports, "9101"},
        {"Emtech port", ofConnection(ConnectionKind::emtech), "portField", nullptr, ports, "9102"},
        {"Hudson port", ofConnection(ConnectionKind::hudson), "portField", nullptr, ports, "9103"},
        {"ShowMotion port", ofConnection(ConnectionKind::showMotion), "portField", nullptr, ports, "9104"},
        {"PosiStageNet port", ofConnection(ConnectionKind::psn), "portField", nullptr, ports, "9105"},
        {"STS port", ofConnection(ConnectionKind::sts), "portField", nullptr, ports, "9106"},
        {"DiGiCo send port", ofConnection(ConnectionKind::digico), "portField", "sendPortRow", ports, "9107"},
        {"DiGiCo receive port", ofConnection(ConnectionKind::digico), "portField", "receivePortRow", ports, "9108"},
        {"disguise port", ofConnection(ConnectionKind::disguise), "portField", nullptr, ports, "9109"},
        {"custom OSC port", ofConnection(ConnectionKind::customOSC), "portField", nullptr, ports, "9110"},
        {"cue light port", ofConnection(ConnectionKind::cueLight,
                                        [](Connection& c) {
                                            dynamic_cast<CueLightConnection&>(c).setMethod(
                                                CueLightConnection::Method::oscUdp);
                                        }),
         "portField", nullptr, ports, "9111"},
        {"ETC Response port", ofConnection(ConnectionKind::etcResponse), "portField", nullptr, ports, "9112"},
        {"grandMA2 port", ofConnection(ConnectionKind::ma2), "ma2PortField", nullptr, {"5999", "6101", "x"}, "6050"},
        {"grandMA3 port", ofConnection(ConnectionKind::ma3), "portField", nullptr, {"1023", "65536", "x"}, "9113"},
        {"QLab port",
         ofConnection(ConnectionKind::qLab,
                      [](Connection& c) { dynamic_cast<QLabConnection&>(c).setServerDiscovery(false); }),
         "portField", nullptr, ports, "9114"},
        {"LTC freewheel frames",
         ofConnection(ConnectionKind::linearTimecode,
                      [](Connection& c) { dynamic_cast<LTCConnection&>(c).setFreewheel(true); }),
         "framesField", nullptr, {"0", "31", "-3", "x"}, "12"},
        // Any number is held to 1 to 999; only what is no number is refused.
        {"LTC audio channel", ofConnection(ConnectionKind::linearTimecode), "audioChannelField", nullptr,
         {"x", "1.5", ""}, "7"},
        {"Eos cue list", ofWidget(WidgetKind::eosCue), "eosCueListField", nullptr, {"0", "1000", "x"}, "12"},
        {"DiGiCo channel number", ofWidget(WidgetKind::digicoChannel), "digicoChannelNumberField", nullptr,
         {"0", "1025", "x"}, "12"},
        {"Emtech player", ofWidget(WidgetKind::emtechCue,
                                   [](Widget& w) {
                                       dynamic_cast<EmtechCueWidget&>(w).setObservePlaybacks(
                                           WidgetEmtechObservePlaybacks::playback);
                                   }),
         "emtechPlayerField", nullptr, {"0", "7", "x"}, "3"},
        {"grandMA3 data pool", ofWidget(WidgetKind::ma3Cue), "ma3DataPoolField", nullptr, {"0", "129", "x"}, "12"},
        {"grandMA3 sequence", ofWidget(WidgetKind::ma3Cue), "ma3SequenceField", nullptr, {"0", "10000", "x"}, "12"},
        {"grandMA3 master data pool", ofWidget(WidgetKind::ma3Master, worldMaster), "ma3DataPoolField", nullptr,
         {"0", "129", "x"}, "12"},
        {"grandMA3 master instance", ofWidget(WidgetKind::ma3Master, worldMaster), "ma3MasterInstanceField", nullptr,
         {"0", "10000", "x"}, "12"},
        {"sACN widget address", ofWidget(WidgetKind::sACN), "sacnAddressField", nullptr, {"0", "513", "x"}, "12"},
        // The rows of a widget's own list: a cue light's light, a strip slot's channel.
        {"cue light slot light", ofWidget(WidgetKind::cueLight), "cueLightSlotLightField", nullptr,
         {"0", "60", "51", "-1", "x", ""}, "12"},
        {"DiGiCo strip slot channel", ofWidget(WidgetKind::digicoStrip), "digicoStripChannelNumberField", nullptr,
         {"0", "1025", "2000", "x", ""}, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown = c.open(*this);
        ASSERT_TRUE(shown.editor);
        shown.editor->resize(640, 900);
        shown.editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.editor.get()));
        QCoreApplication::processEvents();
        QLineEdit* field = fieldIn(*shown.editor, c.field, c.row);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisibleTo(shown.editor.get()));
        ASSERT_TRUE(field->isEnabledTo(shown.editor.get()));
        const QString storedText = field->text();
        const auto stored = shown.stored();
        const auto texts = shownTexts(*field, *shown.editor);
        for (const char* refused : c.refused) {
            SCOPED_TRACE(refused);
            commitTyped(*field, QString::fromUtf8(refused));
            EXPECT_EQ(shown.stored(), stored);
            EXPECT_EQ(field->text(), storedText);
            EXPECT_EQ(shownTexts(*field, *shown.editor), texts);
        }
        commitTyped(*field, QString::fromLatin1(c.accepted));
        EXPECT_NE(shown.stored(), stored) << "the accepted number is stored";
        EXPECT_EQ(field->text(), QString::fromLatin1(c.accepted));
        shown.editor.reset();
    }
}

} // namespace
} // namespace refused_numbers_test
} // namespace kestrin
