// The Absolute widget editors inside the running settings window, over the
// coordinator's own models: picking each Absolute widget on the widgets page
// opens its kind's editor after the common sections, and an edit there
// reaches the widget's live handler in the composition once the widget's
// interaction pause is over.
#include "views/widgets/WidgetReportWaiting.h"

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/SerialQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"
#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"
#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/main/MainWindow.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "families/absolute/views/AbsoluteWidgetEditors.h"
#include "views/forms/WidgetForm.h"

#include "support/Fixtures.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <future>

namespace kestrin {
namespace absolute_widget_editors_window_test {
namespace {

using namespace std::chrono_literals;
using Playbacks = std::vector<std::int64_t>;

class AbsoluteWidgetEditorsWindowTest : public test::MainWindowTest {
protected:

    // What the composition's live handler of the widget holds, read on its queue.
    template <class Handler, class Read>
    auto live(const Widget& widget, Read read) {
        using Value = decltype(read(std::declval<const Handler&>()));
        // The read runs as a block on the handler queue, and the promise carries its value back to
        // the test thread. An empty optional stands for no handler of the asked type.
        std::promise<std::optional<Value>> result;
        widgetHandlerQueue()->async([&] {
            // A missing handler and one of another kind both become null in this cast, and the
            // next line turns that into nullopt instead of reading through it.
            const auto handler = std::dynamic_pointer_cast<Handler>(coordinator_->compositionModel()->handler(widget.id()));
            result.set_value(handler ? std::optional<Value>(read(*handler)) : std::nullopt);
        });
        // Blocks until the queue has run the block, which keeps the widget, the reader and the
        // promise alive while the block uses them by reference.
        return result.get_future().get();
    }
    // Selecting the old text first makes the keys replace it instead of adding to it. Key clicks
    // go through the line edit as user input, so it emits textEdited, which a plain setText would
    // not.
    static void type(FormLabeledMultiTextView* row, const QString& text) {
        auto* edit = row->field()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(AbsoluteWidgetEditorsWindowTest, EachAbsoluteKindIsEditedOnTheWidgetsPageAndTheLiveHandlerFollows) {
    PortableSettings& document = *coordinator_->portableSettings();
    const auto composition = document.composition(document.addComposition(Resolution(1920, 1080)));
    ASSERT_TRUE(composition);
    // Emptied so that the list holds just the three widgets added below, which the row count of 3
    // relies on.
    composition->setWidgets({});
    // live() looks handlers up in the coordinator's composition model and not in this composition,
    // so this one has to be the active one.
    document.setActiveCompositionId(composition->id());
    const auto cue = composition->addWidget(WidgetKind::absoluteCue);
    const auto elapsed = composition->addWidget(WidgetKind::absoluteElapsed);
    const auto io = composition->addWidget(WidgetKind::absoluteIO);
    ASSERT_TRUE(cue && elapsed && io);

    // The sidebar item is chosen before the window opens, because the casts below take the current
    // widget of each column to be the widgets page and its detail.
    scene_->setSettingsSidebarItem(SettingsRootItem::widgets);
    window_->openSettingsWindow();
    SettingsHome& settings = *window_->settingsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    // The cast gives null when the column shows another page, so the assertion after it also
    // checks where the window opened.
    auto* page = qobject_cast<SettingsWidgets*>(settings.contentColumn()->currentWidget());
    auto* detail = qobject_cast<SettingsWidgetsDetail*>(settings.detailColumn()->currentWidget());
    ASSERT_TRUE(page && detail);
    ASSERT_EQ(page->list()->count(), 3);
    // Runs the event loop for the interaction interval and 100 ms more, so that the effects of the
    // setup settle before the save flag is cleared.
    test::spinFor(WidgetCommon::interactionInterval + 100ms);
    // Adding the widgets was an edit too. With the flag cleared here, the check after the first
    // pick tells whether opening an editor marks the settings as changed.
    coordinator_->deviceSettings()->setNeedsSave(false);

    // The editor of the widget picked in the list, once it shows.
    auto pick = [&](const std::shared_ptr<Widget>& widget) -> QWidget* {
        // Rows are clicked in turn until the selection is the wanted widget alone, so the test
        // does not depend on the order in which the list shows the kinds.
        for (int row = 0; row < page->list()->count(); ++row) {
            auto* item = page->list()->item(row);
            page->list()->clearSelection();
            QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {},
                              page->list()->visualItemRect(item).center());
            if (scene_->selectedSettingsWidgetIds() == std::set<QUuid>{widget->id()}) break;
        }
        // Also reached when no row matched, and then it reports the failure. It cannot be an
        // ASSERT, which returns without a value, while this lambda returns a pointer.
        EXPECT_EQ(scene_->selectedSettingsWidgetIds(), std::set<QUuid>{widget->id()});
        QWidget* editor = nullptr;
        // The detail column may still show the editor of the widget picked before, so the wait
        // compares the editor's widgets and not just its presence. After two seconds the last
        // editor seen is returned, and the caller's cast to its own editor type gives null if that
        // is of another kind.
        test::spinUntil(
            [&] {
                auto* shown = detail->editor();
                editor = shown ? shown->kindEditor() : nullptr;
                return editor && qobject_cast<WidgetConfigurationSection*>(editor)->widgets() ==
                                     WidgetSelection{widget};
            },
            2s);
        return editor;
    };

    auto* cueEditor = qobject_cast<AbsoluteCueWidgetEditor*>(pick(cue));
    ASSERT_NE(cueEditor, nullptr);
    EXPECT_EQ(detail->editor()->sections().back(), cueEditor) << "after the common sections";
    // Leaves time for a write that arrives late, so that the check below does not pass merely by
    // looking too early.
    test::spinFor(50ms);
    EXPECT_FALSE(coordinator_->deviceSettings()->needsSave()) << "opening the editor writes nothing";
    type(cueEditor->playbacksRow(), "7, 9");
    const auto cuePlaybacks = [&] {
        return live<AbsoluteCueWidgetHandler>(*cue, [](const AbsoluteCueWidgetHandler& h) {
            return h.observedPlaybacks();
        });
    };
    // The handler gets the edit after the interaction pause and not with the last key, so the read
    // goes through the waiting helper together with the value it should reach.
    EXPECT_EQ(test::readOnceReported(cuePlaybacks, Playbacks{7, 9}), (Playbacks{7, 9}));
    EXPECT_TRUE(coordinator_->deviceSettings()->needsSave());
    // Raises the picker's own signal with index 1 instead of clicking through its entries.
    Q_EMIT cueEditor->stylePicker()->activated(1);
    // Taken from the model after the style change, so the check below compares the handler's
    // template with the widget's and holds in whatever language the texts are.
    const auto cueText = cue->makeFormatterText().value_or(QString());
    const auto cueFormatter = [&] {
        return live<AbsoluteCueWidgetHandler>(*cue, [](const AbsoluteCueWidgetHandler& h) { return h.formatterText(); });
    };
    EXPECT_EQ(test::readOnceReported(cueFormatter, cueText), cueText);

    auto* elapsedEditor = qobject_cast<AbsoluteElapsedWidgetEditor*>(pick(elapsed));
    ASSERT_NE(elapsedEditor, nullptr);
    QTest::mouseClick(elapsedEditor->previousRow()->toggle(), Qt::LeftButton);
    // The model is checked directly after the click, without a wait; it is the live handler that
    // follows later.
    EXPECT_TRUE(std::dynamic_pointer_cast<AbsoluteElapsedWidget>(elapsed)->previous());
    type(elapsedEditor->playbacksRow(), "12");
    const auto elapsedPlaybacks = [&] {
        return live<AbsoluteElapsedWidgetHandler>(*elapsed, [](const AbsoluteElapsedWidgetHandler& h) {
            return h.observedPlaybacks();
        });
    };
    // Typed key by key, the field passes through "1" on its way to "12". The expected value is the
    // single playback 12, not 1 and 2.
    EXPECT_EQ(test::readOnceReported(elapsedPlaybacks, Playbacks{12}), Playbacks{12});

    auto* ioEditor = qobject_cast<AbsoluteIOWidgetEditor*>(pick(io));
    ASSERT_NE(ioEditor, nullptr);
    type(ioEditor->variableNamesRow(), "House, Stage");
    const auto ioNames = [&] {
        return live<AbsoluteIOWidgetHandler>(*io, [](const AbsoluteIOWidgetHandler& h) {
            return h.observedVariableNames();
        });
    };
    // The space after the comma is not part of the second name.
    const std::vector<QString> typedNames{"House", "Stage"};
    EXPECT_EQ(test::readOnceReported(ioNames, typedNames), typedNames);
}

} // namespace
} // namespace absolute_widget_editors_window_test
} // namespace kestrin
