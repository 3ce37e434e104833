// The inspector's general and placement sections over the real settings
// document, its starter widgets and a live composition model: one widget and
// mixed selections are shown without writing anything, edits reach every
// selected widget, mark the show changed and reach the live handler once the
// widget's interaction pause is over, and typed expressions move each widget
// from its own place.
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/FileInformation.h"
#include "views/common/TextStyle.h"
#include "views/common/ViewMotion.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetFormatSection.h"
#include "views/widgets/common/WidgetGeneralSection.h"
#include "views/widgets/common/WidgetInspectorSections.h"
#include "views/widgets/common/WidgetAlignmentSelector.h"
#include "views/widgets/common/WidgetSectionControls.h"
#include "views/widgets/common/WidgetPlacementEditor.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/SerialQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/StaticImageWidget.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValue.h"
#include "views/forms/Stepper.h"

#include "models/layout/LayoutTestSupport.h"
#include "models/layout/LayoutTexts.h"
#include "support/AccentPixels.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

#include <future>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using Field = WidgetPlacementEditor::Field;

class WidgetInspectorTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        document->setDeviceSettings(&device);
        // The document takes new connections only with its network model set.
        document->setNetworkModel(&network);
        model = CompositionModel::make(nullptr, document.get());
        document->setCompositionModel(model);
        // The 1080p starter: Eos elapsed, Eos cue, date and time.
        composition = document->compositions().at(1);
        document->activateComposition(composition->id(), std::nullopt);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        context = std::make_unique<WidgetInspectorContext>(
            WidgetInspectorContext{*scene, *document, [this] { ++openedSettings; }, {}});
        device.setNeedsSave(false);
    }
    void TearDown() override {
        shown.reset();
        test::drainWidgetQueue();
        TempFolder::TearDown();
    }

    std::shared_ptr<Widget> ofKind(WidgetKind kind) const {
        for (const auto& widget : composition->widgets())
            if (widget->kind() == kind) return widget;
        return nullptr;
    }
    // Shows a section as a window of its own, as a person would see it.
    template <class T>
    T* show(std::unique_ptr<T> made) {
        T* raw = made.get();
        shown = std::move(made);
        shown->resize(480, std::max(120, shown->sizeHint().height()));
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return raw;
    }
    // What the live handler of the widget was last given, read on its queue.
    std::optional<WidgetData> liveFrame(const Widget& widget) {
        std::promise<std::optional<WidgetData>> read;
        widgetHandlerQueue()->async([&] {
            const auto handler = model->handler(widget.id());
            read.set_value(handler ? std::optional(handler->data()) : std::nullopt);
        });
        return read.get_future().get();
    }
    // An edit's report: the show is marked changed one interaction pause
    // after the widget's last edit.
    bool reported() { return test::spinUntil([&] { return device.needsSave(); }, 2s); }
    // Setting a fixture up is an edit too: its report lands, then the show counts as saved.
    void settle() {
        test::spinFor(WidgetCommon::interactionInterval + 100ms);
        device.setNeedsSave(false);
    }
    void commitTyped(WidgetPlacementEditor* editor, Field field, const QString& text) {
        auto* edit = editor->field(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    DeviceSettings device;
    NetworkModel network;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<WidgetInspectorContext> context;
    std::unique_ptr<QWidget> shown;
    int openedSettings = 0;
};

TEST_F(WidgetInspectorTest, GeneralSectionShowsOneWidgetWithoutWritingAndEditsIt) {
    const auto cue = ofKind(WidgetKind::eosCue);
    ASSERT_TRUE(cue);
    const auto stored = cue->encode();
    auto* section = show(std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({cue})));
    test::spinFor(300ms);
    EXPECT_EQ(cue->encode(), stored) << "showing writes nothing back";
    EXPECT_FALSE(device.needsSave());

    EXPECT_EQ(section->enabledRow()->label()->text(), localized("WIDGET_COMMON_ENABLED_LABEL"));
    EXPECT_EQ(section->enabledToggle()->checkState(), Qt::Checked);
    EXPECT_EQ(section->typeButton()->text(), title(WidgetKind::eosCue).resolved());
    EXPECT_EQ(section->nameField()->lineEdit()->text(), cue->name());
    ASSERT_NE(section->connectionRow(), nullptr);
    EXPECT_EQ(section->connectionRow()->label()->text(), localized("WIDGET_COMMON_CONNECTION_LABEL"));
    const auto& eos = document->connections().front().connection;
    EXPECT_EQ(section->connectionPicker()->currentData().toUuid(), eos->id());
    EXPECT_EQ(section->connectionPicker()->currentText(), eos->info().name());

    auto* field = section->nameField()->lineEdit();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "Q");
    EXPECT_EQ(cue->name(), "Q");
    EXPECT_TRUE(reported());
    const auto frame = liveFrame(*cue);
    ASSERT_TRUE(frame);

    QTest::mouseClick(section->enabledToggle(), Qt::LeftButton, {}, QPoint(6, section->enabledToggle()->height() / 2));
    EXPECT_FALSE(cue->enabled());

    // An edit made elsewhere shows.
    cue->common().setName("Elsewhere");
    EXPECT_TRUE(test::spinUntil([&] { return field->text() == "Elsewhere"; }, 2s));
}

TEST_F(WidgetInspectorTest, GeneralSectionMarksMixedValuesAndEditsEveryWidget) {
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto clock = ofKind(WidgetKind::dateTime);
    ASSERT_TRUE(cue && clock);
    clock->common().setEnabled(false);
    settle();
    auto* section = show(std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({cue, clock})));
    test::spinFor(50ms);
    EXPECT_FALSE(device.needsSave());

    const QString mark = mixedMark();
    EXPECT_EQ(section->enabledRow()->label()->text(), localized("WIDGET_COMMON_ENABLED_LABEL") + mark);
    EXPECT_EQ(section->enabledToggle()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(section->typeRow()->label()->text(), localized("WIDGET_COMMON_TYPE_LABEL") + mark);
    EXPECT_EQ(section->typeButton()->text(), mixedPlaceholder());
    EXPECT_EQ(section->nameRow()->label()->text(), localized("WIDGET_COMMON_NAME_LABEL") + mark);
    EXPECT_TRUE(section->nameField()->lineEdit()->text().isEmpty());
    EXPECT_EQ(section->nameField()->lineEdit()->placeholderText(), mixedPlaceholder());
    EXPECT_EQ(section->connectionRow(), nullptr) << "the clock reads no connection";

    // Clearing a mixed field changes neither; a letter names both.
    auto* field = section->nameField()->lineEdit();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_NE(cue->name(), clock->name());
    QTest::keyClicks(field, "Z");
    EXPECT_EQ(cue->name(), "Z");
    EXPECT_EQ(clock->name(), "Z");
    EXPECT_TRUE(test::spinUntil(
        [&] { return section->nameRow()->label()->text() == localized("WIDGET_COMMON_NAME_LABEL"); }, 2s));

    // Mixed turns on for both.
    QTest::mouseClick(section->enabledToggle(), Qt::LeftButton, {}, QPoint(6, section->enabledToggle()->height() / 2));
    EXPECT_TRUE(cue->enabled());
    EXPECT_TRUE(clock->enabled());
    EXPECT_EQ(section->enabledToggle()->checkState(), Qt::Checked);
}

// The Enabled toggle is a check box whose mark is drawn in the accent colour,
// on and in the mixed state alike.
TEST_F(WidgetInspectorTest, TheEnabledToggleIsTintedWithTheAccentColour) {
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto clock = ofKind(WidgetKind::dateTime);
    ASSERT_TRUE(cue && clock);
    auto* one = show(std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({cue})));
    auto* toggle = one->enabledToggle();
    ASSERT_EQ(toggle->checkState(), Qt::Checked);
    EXPECT_GT(test::accentMarkPixels(*toggle), 4);

    clock->common().setEnabled(false);
    settle();
    auto* both = show(std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({cue, clock})));
    toggle = both->enabledToggle();
    ASSERT_EQ(toggle->checkState(), Qt::PartiallyChecked) << "the mixed state stays";
    EXPECT_GT(test::accentMarkPixels(*toggle), 4);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(6, toggle->height() / 2));
    EXPECT_TRUE(clock->enabled());
    EXPECT_EQ(toggle->checkState(), Qt::Checked);
    EXPECT_GT(test::accentMarkPixels(*toggle), 4);
}

TEST_F(WidgetInspectorTest, ConnectionRowBindsEveryWidgetAndMakesNewConnections) {
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto elapsed = ofKind(WidgetKind::eosElapsed);
    ASSERT_TRUE(cue && elapsed);
    const auto first = document->connections().front().connection;
    const auto second = document->addConnection(ConnectionKind::eos);
    ASSERT_TRUE(second);
    cue->connection()->setConnectionId(second->id());
    settle();

    auto* section = show(std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({cue, elapsed})));
    ASSERT_NE(section->connectionPicker(), nullptr);
    EXPECT_EQ(section->connectionRow()->label()->text(), localized("WIDGET_COMMON_CONNECTION_LABEL") + mixedMark());
    auto* picker = section->connectionPicker();
    EXPECT_EQ(picker->currentIndex(), -1);
    // Unassigned, a divider, then the Eos connections in document order.
    ASSERT_EQ(picker->count(), 4);
    EXPECT_EQ(picker->itemData(0).toUuid(), WidgetConnectionCommon::unassignedConnectionId());
    EXPECT_EQ(picker->itemData(2).toUuid(), first->id());
    EXPECT_EQ(picker->itemData(3).toUuid(), second->id());

    Q_EMIT picker->activated(2);
    EXPECT_EQ(cue->connection()->connectionId(), first->id());
    EXPECT_EQ(elapsed->connection()->connectionId(), first->id());
    EXPECT_TRUE(reported());

    // Plus makes a third, binds both and shows it in the settings window.
    const auto before = document->connections().size();
    QTest::mouseClick(section->addConnectionButton(), Qt::LeftButton);
    ASSERT_EQ(document->connections().size(), before + 1);
    const QUuid made = document->connections().back().id();
    EXPECT_EQ(cue->connection()->connectionId(), made);
    EXPECT_EQ(elapsed->connection()->connectionId(), made);
    EXPECT_EQ(scene->settingsSidebarItem(), SettingsRootItem::connections);
    EXPECT_EQ(scene->selectedSettingsConnectionIds(), std::set<QUuid>{made});
    EXPECT_EQ(openedSettings, 1);

    // Ten of a kind is the limit, also for a direct call.
    while (WidgetGeneralSection::canAddConnection(*document, ConnectionKind::eos))
        ASSERT_TRUE(document->addConnection(ConnectionKind::eos));
    EXPECT_TRUE(test::spinUntil([&] { return !section->addConnectionButton()->isEnabled(); }, 2s));
    const auto full = document->connections().size();
    section->addConnection(ConnectionKind::eos);
    EXPECT_EQ(document->connections().size(), full);
}

TEST_F(WidgetInspectorTest, TypeMenuConvertsTheWidgetsAndSelectsTheLastCopy) {
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto elapsed = ofKind(WidgetKind::eosElapsed);
    auto* section = show(std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({cue, elapsed})));
    // Every kind is offered, under the seven categories.
    int entries = 0;
    for (auto* action : section->typeButton()->menu()->actions()) {
        if (action->menu()) entries += int(action->menu()->actions().size());
        else if (!action->isSeparator()) ++entries;
    }
    EXPECT_EQ(entries, 45);

    section->convertWidgets(WidgetKind::dateTime);
    ASSERT_EQ(composition->widgets().size(), 3u);
    for (const auto& widget : composition->widgets()) EXPECT_EQ(widget->kind(), WidgetKind::dateTime);
    // The copy of the last selected (the elapsed widget, second in the list).
    ASSERT_EQ(scene->selectedSettingsWidgetIds().size(), 1u);
    EXPECT_EQ(*scene->selectedSettingsWidgetIds().begin(), composition->widgets().at(0)->id());
}

TEST_F(WidgetInspectorTest, PlacementExpressionsMoveEachWidgetFromItsOwnPlace) {
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto clock = ofKind(WidgetKind::dateTime);
    cue->placement().setLocation({100, 300});
    clock->placement().setLocation({200, 300});
    settle();
    auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue, clock}));
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing back";

    EXPECT_EQ(editor->positionRow()->label()->text(), localized("WIDGET_COMMON_POSITION_LABEL") + mixedMark());
    EXPECT_TRUE(editor->field(Field::x)->text().isEmpty());
    EXPECT_EQ(editor->field(Field::x)->placeholderText(), mixedPlaceholder());
    EXPECT_EQ(editor->field(Field::y)->text(), "300");

    commitTyped(editor, Field::x, "+10");
    EXPECT_EQ(cue->placement().location().x(), 110);
    EXPECT_EQ(clock->placement().location().x(), 210);
    EXPECT_TRUE(editor->field(Field::x)->text().isEmpty());
    EXPECT_TRUE(reported());
    // The report gave the live handler the new place.
    const auto frame = liveFrame(*cue);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->location.x(), 110);

    commitTyped(editor, Field::x, "50");
    EXPECT_EQ(cue->placement().location().x(), 50);
    EXPECT_EQ(clock->placement().location().x(), 50);
    EXPECT_EQ(editor->field(Field::x)->text(), "50");
    EXPECT_EQ(editor->positionRow()->label()->text(), localized("WIDGET_COMMON_POSITION_LABEL"));

    // Text that is no number changes nothing and shows the value again.
    for (const char* refused : {"abc", "1,5", "12.", "0/5", "/0", "1e3"}) {
        commitTyped(editor, Field::x, refused);
        EXPECT_EQ(cue->placement().location().x(), 50) << refused;
        EXPECT_EQ(editor->field(Field::x)->text(), "50") << refused;
    }
    // Past the edge: clamped into the composition, per widget.
    commitTyped(editor, Field::x, "5000");
    EXPECT_EQ(cue->placement().location().x(), 1920 - cue->placement().size().width());
    EXPECT_EQ(clock->placement().location().x(), 1920 - clock->placement().size().width());
    EXPECT_FALSE(editor->stepper(Field::x)->upButton()->isEnabled());
    EXPECT_TRUE(editor->stepper(Field::x)->downButton()->isEnabled());
}

TEST_F(WidgetInspectorTest, PlacementCommitsATypedFieldOnLeavingAndReturnCommitsItAsItStands) {
    const auto cue = ofKind(WidgetKind::eosCue);
    cue->placement().setLocation({12.34567, 40});
    settle();
    auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue}));
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
    EXPECT_EQ(editor->field(Field::x)->text(), "12.346");

    // Gaining focus commits nothing, and neither does passing through: the
    // stored x keeps the digits its text does not show.
    editor->field(Field::x)->setFocus();
    EXPECT_EQ(cue->placement().location(), QPointF(12.34567, 40));
    editor->field(Field::y)->setFocus();
    EXPECT_EQ(cue->placement().location(), QPointF(12.34567, 40));
    // Return commits the field as it stands; a relative text committed by
    // Return is not applied again on leaving.
    auto* x = editor->field(Field::x);
    x->setFocus();
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(cue->placement().location(), QPointF(12.346, 40));
    x->selectAll();
    QTest::keyClicks(x, "+10");
    QTest::keyClick(x, Qt::Key_Return);
    editor->field(Field::y)->setFocus();
    EXPECT_EQ(cue->placement().location(), QPointF(22.346, 40));

    // A changed text is committed by leaving its field.
    auto* y = editor->field(Field::y);
    y->setFocus();
    y->selectAll();
    QTest::keyClicks(y, "-15");
    editor->field(Field::x)->setFocus();
    EXPECT_EQ(cue->placement().location().y(), 25);

    // A move elsewhere (a drag on the canvas) shows at once.
    cue->placement().setLocation({30, 25});
    EXPECT_TRUE(test::spinUntil([&] { return editor->field(Field::x)->text() == "30"; }, 2s));

    // Going away commits what was typed and not yet committed.
    auto* width = editor->field(Field::width);
    const QSizeF size = cue->placement().size();
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "*2");
    shown->hide();
    EXPECT_EQ(cue->placement().size().width(), std::min(1920.0, size.width() * 2));
}

TEST_F(WidgetInspectorTest, PlacementTakenDownWhileShownCommitsTheTextsThatDifferFromTheWidgets) {
    const auto cue = ofKind(WidgetKind::eosCue);
    cue->placement().setLocation({12, 40});
    cue->placement().setSize({300, 60});
    settle();
    auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue}));
    // Typed, never committed, and the fields never left: a new selection
    // takes the editor down.
    editor->field(Field::y)->setText("70");
    editor->field(Field::height)->setText("90");
    shown.reset();
    EXPECT_EQ(cue->placement().location(), QPointF(12, 70));
    EXPECT_EQ(cue->placement().size(), QSizeF(450, 90)) << "locked: the width follows";
}

TEST_F(WidgetInspectorTest, PlacementGoingAwayInTheTurnOfAnOutsideMoveKeepsTheMove) {
    // A canvas drag lands and the editor hides (a recording starts) before
    // the editor's refresh of its texts has run.
    struct Case {
        const char* name;
        bool typedElsewhere; // the operator typed into another field first
    };
    for (const Case c : {Case{"nothing typed", false}, Case{"another field typed", true}}) {
        SCOPED_TRACE(c.name);
        const auto cue = ofKind(WidgetKind::eosCue);
        cue->placement().setLocation({12, 40});
        cue->placement().setSize({300, 60});
        settle();
        auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue}));
        shown->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
        if (c.typedElsewhere) {
            auto* height = editor->field(Field::height);
            height->setFocus();
            height->selectAll();
            QTest::keyClicks(height, "80");
        }
        cue->placement().setLocation({30, 25});
        shown->hide();
        EXPECT_EQ(cue->placement().location(), QPointF(30, 25));
        EXPECT_EQ(cue->placement().size().height(), c.typedElsewhere ? 80 : 60);
        shown.reset();
    }
}

TEST_F(WidgetInspectorTest, AlignmentAndWrappingEditsReachTheLiveHandler) {
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto elapsed = ofKind(WidgetKind::eosElapsed);
    ASSERT_TRUE(cue && elapsed);
    // What the live handler of the widget draws with, read on its queue.
    auto liveAlignable = [&](const Widget& widget) {
        std::promise<std::optional<WidgetAlignableData>> read;
        widgetHandlerQueue()->async([&] {
            const auto handler = std::dynamic_pointer_cast<WidgetTextHandler>(model->handler(widget.id()));
            read.set_value(handler ? handler->alignable() : std::nullopt);
        });
        return read.get_future().get();
    };
    cue->alignable()->setAlignment(WidgetAlignment::topLeading);
    elapsed->alignable()->setAlignment(WidgetAlignment::topLeading);
    settle();
    WidgetSelection both{cue, elapsed};
    QWidget* made = nullptr;
    for (const auto& maker : widgetInspectorSections())
        if (std::string_view(maker.name) == "format") made = maker.make(*context, both, nullptr);
    ASSERT_TRUE(made);
    auto* section = show(std::unique_ptr<WidgetFormatSection>(qobject_cast<WidgetFormatSection*>(made)));
    ASSERT_TRUE(section && section->alignmentSelector() && section->wrappingPicker());

    QTest::mouseClick(section->alignmentSelector()->cell(WidgetAlignment::bottomTrailing), Qt::LeftButton);
    ASSERT_TRUE(reported());
    for (const auto& widget : both) {
        const auto live = liveAlignable(*widget);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->alignment, WidgetAlignment::bottomTrailing);
    }

    device.setNeedsSave(false);
    const auto before = cue->alignable()->wrapping();
    auto* picker = section->wrappingPicker();
    for (int index = 0; index < picker->count() && cue->alignable()->wrapping() == before; ++index) {
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }
    const auto chosen = cue->alignable()->wrapping();
    ASSERT_NE(chosen, before);
    ASSERT_TRUE(reported());
    for (const auto& widget : both) {
        const auto live = liveAlignable(*widget);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->wrapping, chosen);
    }
}

TEST_F(WidgetInspectorTest, ABurstOfEditsOfOneWidgetGivesOneReportAfterTheLastOfThem) {
    // Each case shows its section over the Eos cue widget and makes one edit
    // of the burst at a time; a little under the interaction pause lies
    // between two edits.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>(const std::shared_ptr<Widget>&)> make;
        std::function<void(QWidget*, int)> edit;
    };
    const auto typeInto = [](QLineEdit* field, int i) {
        field->setFocus();
        QTest::keyClicks(field, QString::number(i));
    };
    constexpr WidgetAlignment cells[] = {WidgetAlignment::topLeading, WidgetAlignment::topTrailing,
                                         WidgetAlignment::bottomLeading, WidgetAlignment::bottomTrailing};
    const std::vector<Case> cases{
        {"name keystrokes",
         [&](const std::shared_ptr<Widget>& w) {
             return std::make_unique<WidgetGeneralSection>(*context, WidgetGeneralProxy({w}));
         },
         [&](QWidget* s, int i) { typeInto(static_cast<WidgetGeneralSection*>(s)->nameField()->lineEdit(), i); }},
        {"position steps",
         [](const std::shared_ptr<Widget>& w) {
             return std::make_unique<WidgetPlacementEditor>(WidgetSelection{w});
         },
         [](QWidget* s, int) { Q_EMIT static_cast<WidgetPlacementEditor*>(s)->stepper(Field::x)->incremented(); }},
        {"alignment clicks",
         [](const std::shared_ptr<Widget>& w) {
             w->alignable()->setAlignment(WidgetAlignment::center);
             return std::make_unique<WidgetFormatSection>(std::make_shared<WidgetFormatProxy>(WidgetSelection{w}));
         },
         [&](QWidget* s, int i) {
             QTest::mouseClick(static_cast<WidgetFormatSection*>(s)->alignmentSelector()->cell(cells[i]),
                               Qt::LeftButton);
         }},
        {"custom label keystrokes in the kind's editor",
         [&](const std::shared_ptr<Widget>& w) {
             return std::unique_ptr<QWidget>(makeWidgetEditor(*context, {w}, WidgetKind::eosCue, nullptr));
         },
         [&](QWidget* s, int i) {
             typeInto(s->findChild<MultiTextField*>(QStringLiteral("widgetCustomLabelField"))->lineEdit(), i);
         }},
    };
    const auto cue = ofKind(WidgetKind::eosCue);
    ASSERT_TRUE(cue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = c.make(cue);
        ASSERT_TRUE(made);
        settle();
        auto* section = show(std::move(made));
        test::spinFor(50ms);
        ASSERT_FALSE(device.needsSave()) << "showing writes nothing back";
        const auto stored = cue->encode();

        QElapsedTimer sinceEdit;
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                test::spinFor(WidgetCommon::interactionInterval / 2);
                // A stalled turn longer than the pause may report; none sooner.
                if (sinceEdit.elapsed() < WidgetCommon::interactionInterval.count()) {
                    EXPECT_FALSE(device.needsSave()) << "edit " << i << ": reported before the pause";
                }
            }
            c.edit(section, i);
            sinceEdit.start();
        }
        ASSERT_NE(cue->encode(), stored) << "the burst edited the widget";
        EXPECT_FALSE(device.needsSave()) << "reported at once";

        ASSERT_TRUE(reported());
        // A coarse timer may fire a few milliseconds early.
        EXPECT_GE(sinceEdit.elapsed(), WidgetCommon::interactionInterval.count() * 9 / 10);
        device.setNeedsSave(false);
        test::spinFor(WidgetCommon::interactionInterval * 2);
        EXPECT_FALSE(device.needsSave()) << "a second report";
        shown.reset();
    }
}

TEST_F(WidgetInspectorTest, SizeFieldsKeepTheAspectRatioWhileLocked) {
    const auto cue = ofKind(WidgetKind::eosCue);
    cue->placement().setSize({200, 100});
    auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue}));
    EXPECT_TRUE(editor->aspectRatioIsLocked());
    commitTyped(editor, Field::width, "300");
    EXPECT_EQ(cue->placement().size(), QSizeF(300, 150));
    EXPECT_EQ(editor->field(Field::height)->text(), "150");
    Q_EMIT editor->stepper(Field::width)->incremented();
    EXPECT_EQ(cue->placement().size(), QSizeF(301, 150.5));
    EXPECT_EQ(editor->field(Field::height)->text(), "150.5");
    QTest::mouseClick(editor->lockButton(), Qt::LeftButton);
    EXPECT_FALSE(editor->aspectRatioIsLocked());
    commitTyped(editor, Field::width, "5");
    EXPECT_EQ(cue->placement().size(), QSizeF(10, 150.5));
}

TEST_F(WidgetInspectorTest, LockedSizeRefusesATypedSideWhoseOtherSideWouldLeaveItsRange) {
    // In the 1920 x 1080 composition a side lies between 10 and its
    // composition side; a refused widget keeps its size, the others take it.
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto clock = ofKind(WidgetKind::dateTime);
    struct Case {
        const char* name;
        QSizeF cueSize, clockSize;
        Field field;
        const char* typed;
        QSizeF cueAfter, clockAfter;
        const char* widthText; // the fields afterwards: empty while the widgets differ
        const char* heightText;
    };
    const std::vector<Case> cases{
        {"height under 10", {200, 100}, {200, 100}, Field::width, "5", {200, 100}, {200, 100}, "200", "100"},
        {"width past 1920", {200, 100}, {200, 100}, Field::height, "1000", {200, 100}, {200, 100}, "200", "100"},
        {"height past 1080", {200, 100}, {200, 100}, Field::width, "*12", {200, 100}, {200, 100}, "200", "100"},
        {"width under 10", {200, 100}, {200, 100}, Field::height, "-96", {200, 100}, {200, 100}, "200", "100"},
        {"only one fits", {200, 100}, {100, 100}, Field::width, "15", {200, 100}, {15, 15}, "", ""},
        {"both fit", {200, 100}, {100, 100}, Field::height, "50", {100, 50}, {50, 50}, "", "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cue->placement().setLocation({0, 0});
        clock->placement().setLocation({0, 200});
        cue->placement().setSize(c.cueSize);
        clock->placement().setSize(c.clockSize);
        settle();
        auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue, clock}));
        ASSERT_TRUE(editor->aspectRatioIsLocked());
        commitTyped(editor, c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(cue->placement().size(), c.cueAfter);
        EXPECT_EQ(clock->placement().size(), c.clockAfter);
        EXPECT_EQ(editor->field(Field::width)->text(), QString::fromLatin1(c.widthText));
        EXPECT_EQ(editor->field(Field::height)->text(), QString::fromLatin1(c.heightText));
        const bool refused = c.cueAfter == c.cueSize && c.clockAfter == c.clockSize;
        if (refused) {
            test::spinFor(WidgetCommon::interactionInterval + 100ms);
            EXPECT_FALSE(device.needsSave()) << "a refused entry writes nothing";
        } else {
            EXPECT_TRUE(reported());
        }
    }
}

TEST_F(WidgetInspectorTest, PlacementEditorIsCompactBelowFourHundredPoints) {
    const auto cue = ofKind(WidgetKind::eosCue);
    auto* editor = show(std::make_unique<WidgetPlacementEditor>(WidgetSelection{cue}));
    shown->resize(399, shown->height());
    EXPECT_TRUE(test::spinUntil([&] { return editor->isCompact(); }, 2s));
    EXPECT_EQ(editor->field(Field::x)->maximumWidth(), WidgetPlacementEditor::compactTextFieldWidth);
    shown->resize(400, shown->height());
    EXPECT_TRUE(test::spinUntil([&] { return !editor->isCompact(); }, 2s));
    EXPECT_EQ(editor->field(Field::x)->maximumWidth(), WidgetPlacementEditor::textFieldWidth);
}

// The reset row is there only while some selected widget has a natural
// size: one button at its own size, enabled while some widget differs from it.
TEST_F(WidgetInspectorTest, TheResetRowIsAButtonAtItsOwnSizeOnlyForWidgetsWithANaturalSize) {
    const auto cue = ofKind(WidgetKind::eosCue);
    {
        auto* section = show(std::make_unique<WidgetSizingSection>(WidgetSelection{cue}));
        EXPECT_EQ(section->resetButton(), nullptr);
    }
    const auto image = StaticImageWidget::make(true, QPointF(10, 20), QSizeF(400, 200), WidgetAlignment::center, true);
    auto* section = show(std::make_unique<WidgetSizingSection>(WidgetSelection{cue, image}));
    auto* reset = section->resetButton();
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->isVisible());
    EXPECT_EQ(reset->text(), localized("WIDGET_COMMON_RESET_SIZE_BUTTON_TITLE"));
    EXPECT_FALSE(reset->isEnabled()) << "no picture: no natural size to go back to";
    EXPECT_EQ(reset->width(), reset->sizeHint().width()) << "not stretched across the section";
    EXPECT_LE(reset->mapTo(section, QPoint()).x(), section->placementEditor()->mapTo(section, QPoint()).x())
        << "at the section's leading edge";
}

// A kind's own editor, as a family would register it, in place of the
// family's real one for as long as it lives.
constexpr WidgetKind editedKind = WidgetKind::eosCue;
int madeOver = -1;
class StandInEditor {
public:
    StandInEditor() {
        if (const auto* real = WidgetEditors::maker(editedKind)) real_ = *real;
        WidgetEditors::Registration(editedKind, [](WidgetInspectorContext&, const WidgetSelection& widgets,
                                                   QWidget* parent) -> QWidget* {
            madeOver = int(widgets.size());
            auto* editor = new QLabel(QStringLiteral("cue editor"), parent);
            editor->setObjectName(QStringLiteral("kindEditor"));
            return editor;
        });
    }
    ~StandInEditor() {
        if (real_) WidgetEditors::Registration(editedKind, *real_);
    }

private:
    std::optional<WidgetEditors::Maker> real_;
};

TEST_F(WidgetInspectorTest, DetailEditorPutsTheKindEditorAfterTheCommonSectionsForOneKind) {
    const StandInEditor standIn;
    const auto cue = ofKind(WidgetKind::eosCue);
    const auto clock = ofKind(WidgetKind::dateTime);
    SettingsWidgetsDetailEditor one(*context, {cue});
    EXPECT_EQ(one.navigationTitle(), title(WidgetKind::eosCue).resolved()) << "the kind's title, not the name";
    ASSERT_EQ(one.sections().size(), 5u);
    EXPECT_NE(qobject_cast<WidgetGeneralSection*>(one.sections()[0]), nullptr);
    EXPECT_NE(qobject_cast<WidgetSizingSection*>(one.sections()[1]), nullptr);
    // The section headers' symbols, the sizing one "square.resize".
    std::vector<QString> symbols;
    for (int i = 0; i < 4; ++i)
        symbols.push_back(one.sections()[std::size_t(i)]->findChild<QLabel*>("sectionSymbol")->property("kestrinSymbol").toString());
    EXPECT_EQ(symbols, (std::vector<QString>{"gearshape", "square.resize", "textformat", "paintpalette"}));
    EXPECT_NE(qobject_cast<WidgetFormatSection*>(one.sections()[2]), nullptr);
    EXPECT_NE(qobject_cast<WidgetColorSection*>(one.sections()[3]), nullptr);
    EXPECT_EQ(one.sections()[4], one.kindEditor());
    EXPECT_EQ(madeOver, 1);

    SettingsWidgetsDetailEditor mixed(*context, {cue, clock});
    EXPECT_EQ(mixed.navigationTitle(), Texts::widgetCommonEditMultipleNavigationTitle(2).resolved());
    EXPECT_EQ(mixed.kindEditor(), nullptr);
    EXPECT_EQ(mixed.sections().size(), 4u) << "both kinds have a text format and colours";

    // A kind whose family makes no editor shows the common sections only:
    // the date/time editor is set aside for it.
    std::optional<WidgetEditors::Maker> clockEditor;
    if (const auto* real = WidgetEditors::maker(WidgetKind::dateTime)) clockEditor = *real;
    WidgetEditors::Registration(WidgetKind::dateTime,
                                [](WidgetInspectorContext&, const WidgetSelection&, QWidget*) -> QWidget* { return nullptr; });
    SettingsWidgetsDetailEditor unregistered(*context, {clock});
    EXPECT_EQ(unregistered.kindEditor(), nullptr);
    if (clockEditor) WidgetEditors::Registration(WidgetKind::dateTime, *clockEditor);
}

// A widget that is not editable offers no settings, only a word why; in a
// selection it keeps the others' settings away too.
TEST_F(WidgetInspectorTest, ANotEditableWidgetShowsWhyInPlaceOfItsSettings) {
    const auto* entry = WidgetKindRegistry::shared().entry(WidgetKind::eosCue);
    ASSERT_TRUE(entry);
    const auto locked = entry->makeNew(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, false);
    ASSERT_TRUE(locked);
    for (const WidgetSelection& widgets : {WidgetSelection{locked}, WidgetSelection{ofKind(WidgetKind::eosCue), locked}}) {
        SettingsWidgetsDetailEditor editor(*context, widgets);
        EXPECT_TRUE(editor.sections().empty());
        EXPECT_EQ(editor.kindEditor(), nullptr);
        const auto* info = editor.findChild<QLabel*>(QStringLiteral("widgetNotEditableInfo"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->text(), localized("WIDGET_COMMON_NOT_EDITABLE_INFO"));
        EXPECT_EQ(info->textFormat(), Qt::PlainText);
    }
    SettingsWidgetsDetailEditor editable(*context, {ofKind(WidgetKind::eosCue)});
    EXPECT_FALSE(editable.findChild<QLabel*>(QStringLiteral("widgetNotEditableInfo")));
    EXPECT_FALSE(editable.sections().empty());
}

TEST_F(WidgetInspectorTest, FileInformationFollowsTheUnsavedFlag) {
    // At the foot of a column, as in the sidebar.
    auto* column = show(std::make_unique<QWidget>());
    auto* layout = new QVBoxLayout(column);
    layout->addStretch(1);
    auto* line = new FileInformation(device, column);
    layout->addWidget(line);
    EXPECT_TRUE(line->note()->isHidden());
    EXPECT_EQ(line->maximumHeight(), 0);
    // A widget edit the document saves brings the note in.
    composition->widgets().front()->common().setName("Edited");
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }, 2s));
    EXPECT_TRUE(line->showsNote());
    EXPECT_FALSE(line->note()->isHidden());
    EXPECT_EQ(line->note()->text(), localized("SETTINGS_FILE_UNSAVED_INFO"));
    // A caption with the style's own inset on every side.
    const QStyle& style = *line->style();
    EXPECT_EQ(line->note()->contentsMargins(),
              QMargins(style.pixelMetric(QStyle::PM_LayoutLeftMargin), style.pixelMetric(QStyle::PM_LayoutTopMargin),
                       style.pixelMetric(QStyle::PM_LayoutRightMargin), style.pixelMetric(QStyle::PM_LayoutBottomMargin)));
    EXPECT_EQ(line->note()->font(), TextStyle::font(TextStyle::Style::caption, line->font()));
    // It slides in with the default motion.
    Motion* slide = line->slide();
    ASSERT_TRUE(slide->isMoving());
    EXPECT_EQ(slide->duration(), MotionCurve::standard().durationMs());
    slide->pause();
    const int full = line->note()->sizeHint().height();
    slide->setCurrentTime(slide->duration() / 2);
    EXPECT_GT(line->maximumHeight(), 0);
    EXPECT_LT(line->maximumHeight(), full);
    slide->resume();
    device.setNeedsSave(false);
    EXPECT_TRUE(test::spinUntil([&] { return line->note()->isHidden(); }, 5s));
    EXPECT_EQ(line->maximumHeight(), 0);
}

} // namespace
} // namespace kestrin
