// The Absolute cue, elapsed and I/O editors over the real settings document
// and a live composition model: showing writes nothing, each row edits every
// selected widget and marks differing values, the typed lists stay as typed
// while the widgets read their numbers and names from them, an edit that
// changes no widget reports nothing, and an edit reaches the live handler
// once the widget's interaction pause is over.
#include "families/absolute/views/AbsoluteWidgetEditors.h"

#include "views/widgets/WidgetReportWaiting.h"

#include "app/ui/SceneViewModel.h"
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
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetInspector.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <future>

namespace kestrin {
namespace absolute_widget_editors_test {
namespace {

using namespace std::chrono_literals;
using CueStyle = AbsoluteCueWidget::Style;
using ElapsedStyle = AbsoluteElapsedWidget::Style;
using IOStyle = AbsoluteIOWidget::Style;
using Playbacks = std::vector<std::int64_t>;
using Names = std::vector<QString>;

QString text(const char* key) { return localized(key); }

// The settings document, composition model and device settings are real, and no window of the
// application is involved. The tests look at an edit in three places: the widget, which changes at
// once, the live handler, which follows after the pause, and the device's needsSave flag, which
// shows that a report arrived.
class AbsoluteWidgetEditorsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        // Connects the document to the device whose needsSave flag the tests read. Without it an
        // edit would have nowhere visible to report to.
        document->setDeviceSettings(&device);
        model = CompositionModel::make(nullptr, document.get());
        // The link goes both ways: the model is made over the document and then handed back to it.
        // Widgets added to the active composition later get their handlers in this model, where
        // live() finds them by widget id.
        document->setCompositionModel(model);
        // The second composition of the default document; at() throws if there are fewer than two.
        // It is activated before widgets are added, so that they come with live handlers.
        composition = document->compositions().at(1);
        document->activateComposition(composition->id(), std::nullopt);
        scene = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
        context = std::make_unique<WidgetInspectorContext>(WidgetInspectorContext{*scene, *document, {}, {}});
        device.setNeedsSave(false);
    }
    void TearDown() override {
        // The editor goes first, while the widgets it edits still exist. Draining the widget queue
        // then lets pending handler work finish before the model and the document are destroyed
        // with the fixture.
        shown.reset();
        test::drainWidgetQueue();
        TempFolder::TearDown();
    }

    // New widgets of the class on the active composition, with live handlers.
    template <class W>
    std::vector<std::shared_ptr<W>> widgets(std::size_t count) {
        std::vector<std::shared_ptr<W>> made;
        while (made.size() < count) {
            auto widget = std::dynamic_pointer_cast<W>(composition->addWidget(W::staticKind));
            EXPECT_TRUE(widget);
            // Without the break a widget that cannot be made would keep the loop going for ever,
            // since the count would not grow. The expectation above has already marked the test as
            // failed, and the caller gets a shorter list.
            if (!widget) break;
            made.push_back(widget);
        }
        return made;
    }
    template <class T>
    T* show(std::unique_ptr<T> made) {
        // The plain pointer is taken before ownership moves to the fixture. It holds until the
        // next call of show(), which replaces the widget, or until TearDown.
        T* raw = made.get();
        shown = std::move(made);
        shown->resize(480, std::max(200, shown->sizeHint().height()));
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return raw;
    }
    // Setting a fixture up is an edit too: its report lands, then the show counts as saved.
    void settle() {
        // The wait has to be longer than the interaction interval and has to come before the flag
        // is cleared. Cleared first, the flag would be set again by the late report, and a later
        // check that nothing was written would fail.
        test::spinFor(WidgetCommon::interactionInterval + 100ms);
        device.setNeedsSave(false);
    }
    // What the live handler of the widget holds, read on its queue.
    template <class Handler, class Read>
    auto live(const Widget& widget, Read read) {
        using Value = decltype(read(std::declval<const Handler&>()));
        // The result is optional so that a widget without a handler, or with a handler of another
        // class, gives nullopt instead of a crash.
        std::promise<std::optional<Value>> result;
        // Capturing by reference works because the calling thread waits in get() until the task
        // has set the result. For the same reason this must not be called from the widget queue:
        // the task would stand behind the caller that waits for it.
        widgetHandlerQueue()->async([&] {
            const auto handler = std::dynamic_pointer_cast<Handler>(model->handler(widget.id()));
            result.set_value(handler ? std::optional<Value>(read(*handler)) : std::nullopt);
        });
        return result.get_future().get();
    }
    // No Return is sent: these rows take the text with each key, so typing 1,2 passes through 1
    // and "1," on the way. Tests read the widget right after this returns.
    static void type(FormLabeledMultiTextView* row, const QString& typed) {
        auto* edit = row->field()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // keyClicks with an empty text sends nothing, so the selected text needs a Backspace to be
        // cleared.
        if (typed.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
    }
    // Finds a style's row by the title shown, so the tests do not depend on the order of the
    // styles. The result is -1 when no row has that title.
    static int rowOf(const WidgetConfigurationSection* editor, const QString& title) {
        for (int i = 0; i < editor->stylePicker()->count(); ++i)
            if (editor->stylePicker()->itemText(i) == title) return i;
        return -1;
    }

    DeviceSettings device;
    std::unique_ptr<PortableSettings> document;
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::unique_ptr<SceneViewModel> scene;
    std::unique_ptr<WidgetInspectorContext> context;
    std::unique_ptr<QWidget> shown;
};

TEST_F(AbsoluteWidgetEditorsTest, EachEditorOffersEveryStyleInItsWordingOverANewWidgetWithoutWriting) {
    const auto cue = widgets<AbsoluteCueWidget>(1);
    const auto elapsed = widgets<AbsoluteElapsedWidget>(1);
    const auto io = widgets<AbsoluteIOWidget>(1);
    settle();
    // Taken after settle(), so the stored form includes what making the widgets changed. The same
    // encoding is compared again at the end.
    const auto stored = std::tuple(cue[0]->encode(), elapsed[0]->encode(), io[0]->encode());

    const QString cueTitle = text("WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE");
    const QString qTitle = text("WIDGET_ABSOLUTE_COMPONENT_FULL_Q_TITLE");
    const QString number = text("WIDGET_ABSOLUTE_COMPONENT_FULL_CURRENT_CUE_NUMBER");
    const QString label = text("WIDGET_ABSOLUTE_COMPONENT_FULL_CURRENT_CUE_LABEL");
    const QString states = text("WIDGET_ABSOLUTE_COMPONENT_FULL_PLAYBACK_STATES");
    const QString elapsedTitle = text("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    const QString custom = text("WIDGET_COMMON_STYLE_CUSTOM");
    // What one editor should show: its style rows in order, the labels of the rows particular to
    // its kind, and the starting text of the last of those rows.
    struct Case {
        WidgetConfigurationSection* editor;
        std::vector<QString> rows;
        std::vector<QString> familyLabels;
        QString familyText;
    };
    std::vector<std::unique_ptr<QWidget>> editors;
    // The vector takes ownership at once and the plain pointer goes into the case. All three
    // editors stay alive and visible until the test ends, so a late write by one of them is
    // noticed too.
    auto keep = [&](WidgetConfigurationSection* made) {
        editors.emplace_back(made);
        made->show();
        return made;
    };
    const std::vector<Case> cases{
        {keep(new AbsoluteCueWidgetEditor({cue})),
         {cueTitle + " " + number + " " + states, qTitle + number + " " + states,
          cueTitle + " " + number + " " + label + " " + states, qTitle + number + " " + label + " " + states, custom},
         {text("WIDGET_ABSOLUTE_PLAYBACKS_LABEL")},
         "1,2,3,4"},
        {keep(new AbsoluteElapsedWidgetEditor({elapsed})),
         {elapsedTitle + text("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"),
          elapsedTitle + text("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"),
          elapsedTitle + text("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF"), custom},
         {text("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"), text("WIDGET_ABSOLUTE_PLAYBACKS_LABEL")},
         "1,2,3,4"},
        {keep(new AbsoluteIOWidgetEditor({io})),
         {text("WIDGET_ABSOLUTE_COMPONENT_FULL_NAME") + ": " + text("WIDGET_ABSOLUTE_COMPONENT_FULL_ENABLED"),
          text("WIDGET_ABSOLUTE_COMPONENT_FULL_ENABLED"), custom},
         {text("WIDGET_ABSOLUTE_VARIABLE_NAMES_LABEL")},
         ""},
    };
    test::spinFor(300ms);
    for (const auto& c : cases) {
        // Adds the editor's object name to a failure inside the loop, which would otherwise not
        // say which of the three it came from.
        SCOPED_TRACE(c.editor->objectName().toStdString());
        EXPECT_EQ(c.editor->headerLabel()->text(), text("WIDGET_COMMON_CONFIGURATION_SECTION_TITLE"));
        ASSERT_EQ(c.editor->stylePicker()->count(), int(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(c.editor->stylePicker()->itemText(int(i)), c.rows[i]);
        EXPECT_EQ(c.editor->stylePicker()->currentIndex(), 0) << "a new widget has the first preset";
        EXPECT_EQ(c.editor->styleRow()->label()->text(), text("WIDGET_COMMON_STYLE_LABEL"));
        // The pieces of a custom style have a view only while the style is custom; a new widget
        // starts with a preset.
        EXPECT_EQ(c.editor->customStyleView(), nullptr);
        EXPECT_EQ(c.editor->customLabelRow()->label()->text(), text("WIDGET_COMMON_CUSTOM_LABEL_LABEL"));
        EXPECT_TRUE(c.editor->customLabelRow()->field()->lineEdit()->text().isEmpty());
        ASSERT_EQ(c.editor->familyRows().size(), c.familyLabels.size());
        for (std::size_t i = 0; i < c.familyLabels.size(); ++i)
            EXPECT_EQ(c.editor->familyRows()[i]->label()->text(), c.familyLabels[i]) << "one widget is never mixed";
        // The typed list is the last row in each of the three editors. For cue and I/O it is the
        // only row of the kind; for elapsed it follows the previous switch.
        auto* list = qobject_cast<FormLabeledMultiTextView*>(c.editor->familyRows().back());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->field()->lineEdit()->text(), c.familyText);
    }
    EXPECT_EQ(qobject_cast<FormLabeledMultiTextView*>(cases[0].editor->familyRows().back())->keyboardHint(),
              KeyboardHint::numbersAndPunctuation);
    EXPECT_EQ(std::tuple(cue[0]->encode(), elapsed[0]->encode(), io[0]->encode()), stored);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing back";
}

TEST_F(AbsoluteWidgetEditorsTest, AnEditReachesTheLiveHandlerAfterThePauseAndAnEditThatChangesNothingReportsNothing) {
    const auto cues = widgets<AbsoluteCueWidget>(1);
    const auto& cue = cues.front();
    settle();
    auto* editor = show(std::make_unique<AbsoluteCueWidgetEditor>(WidgetEditorProxy<AbsoluteCueWidget>{cues}));
    // A reader and not a value: the handler takes the edit over after the pause, so it has to be
    // possible to ask it again.
    auto observed = [&] {
        return live<AbsoluteCueWidgetHandler>(*cue, [](const AbsoluteCueWidgetHandler& h) {
            return h.observedPlaybacks();
        });
    };

    type(editor->playbacksRow(), "1,2");
    EXPECT_EQ(cue->playbacks(), (Playbacks{1, 2}));
    EXPECT_EQ(test::readOnceReported(observed, Playbacks{1, 2}), (Playbacks{1, 2}));
    EXPECT_TRUE(device.needsSave());
    settle();

    // A blank after the comma is the operator's text; the playbacks stay.
    auto* edit = editor->playbacksRow()->field()->lineEdit();
    // Position 2 in 1,2 lies between the comma and the 2, so the blank turns the text into "1, 2".
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(cue->playbacksString(), "1, 2");
    EXPECT_EQ(cue->playbacks(), (Playbacks{1, 2}));
    // Choosing the style the widget has: nothing changes, nothing reports.
    const auto before = cue->style();
    // activated is the signal Qt sends when a person picks a row, also when it is the current one.
    // Setting the index from code would not send it, so the test emits it directly.
    Q_EMIT editor->stylePicker()->activated(editor->stylePicker()->currentIndex());
    EXPECT_EQ(cue->style(), before);
    // Covers both edits since settle(): the blank, which changed the text but not the playbacks,
    // and the style picked again. The wait is longer than the interval, so a report from either
    // would have arrived.
    test::spinFor(WidgetCommon::interactionInterval + 100ms);
    EXPECT_FALSE(device.needsSave()) << "an edit that changed no widget reached the document";

    Q_EMIT editor->stylePicker()->activated(rowOf(editor, AbsoluteCueWidget::subtitle(CueStyle::custom)));
    EXPECT_EQ(cue->style(), CueStyle::custom);
    // With a custom style the subtitle in the widget list is taken from the style's own pieces
    // instead of a preset's title.
    EXPECT_EQ(cue->common().listSubtitle(), cue->customStyle()->subtitle());
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }, 2s));
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() != nullptr; }, 2s));
    // A widget without formatter text is compared as one with an empty text.
    const auto expected = std::optional(cue->makeFormatterText().value_or(QString()));
    const auto formatter = [&] {
        return live<AbsoluteCueWidgetHandler>(*cue, [](const AbsoluteCueWidgetHandler& h) { return h.formatterText(); });
    };
    EXPECT_EQ(test::readOnceReported(formatter, expected), expected);

    // A change made elsewhere shows, and writes nothing back.
    cue->setPlaybacksString("9");
    EXPECT_TRUE(test::spinUntil([&] { return edit->text() == "9"; }, 2s));
    // Leaving the custom style from outside has to take the pieces away again and move the picker
    // to the new preset, without the editor having been touched.
    cue->setStyle(CueStyle::currentQNumberPlaybacks);
    EXPECT_TRUE(test::spinUntil([&] { return editor->customStyleView() == nullptr; }, 2s));
    EXPECT_EQ(editor->stylePicker()->currentIndex(),
              rowOf(editor, AbsoluteCueWidget::subtitle(CueStyle::currentQNumberPlaybacks)));
}

TEST_F(AbsoluteWidgetEditorsTest, AMixedSelectionMarksEachRowAndOneEditSetsEveryWidget) {
    const auto cues = widgets<AbsoluteCueWidget>(2);
    // Makes the two differ in style, label and playbacks. The first keeps its default playbacks
    // 1,2,3,4 while the second gets 5, so the playbacks row is mixed as well.
    cues[0]->setStyle(CueStyle::custom);
    cues[1]->setStyle(CueStyle::currentCueNumberLabelPlaybacks);
    cues[0]->setCustomLabel("A");
    cues[1]->setCustomLabel("B");
    cues[1]->setPlaybacksString("5");
    settle();
    const auto stored = std::pair(cues[0]->encode(), cues[1]->encode());
    auto* editor = show(std::make_unique<AbsoluteCueWidgetEditor>(WidgetEditorProxy<AbsoluteCueWidget>{cues}));
    test::spinFor(300ms);
    EXPECT_EQ(std::pair(cues[0]->encode(), cues[1]->encode()), stored);
    EXPECT_FALSE(device.needsSave());

    const QString mark = mixedMark();
    EXPECT_EQ(editor->styleRow()->label()->text(), text("WIDGET_COMMON_STYLE_LABEL") + mark);
    EXPECT_TRUE(editor->stylePicker()->showsMixed());
    EXPECT_EQ(editor->customStyleView(), nullptr) << "one custom, one preset";
    // The cast gives both entries one pointer type, which the braced list needs to be deduced;
    // playbacksRow() returns a more specific row.
    for (FormLabeledMultiTextView* row : {editor->customLabelRow(), static_cast<FormLabeledMultiTextView*>(editor->playbacksRow())}) {
        EXPECT_TRUE(row->label()->text().endsWith(mark)) << row->label()->text().toStdString();
        EXPECT_TRUE(row->field()->lineEdit()->text().isEmpty());
        EXPECT_EQ(row->field()->lineEdit()->placeholderText(), mixedPlaceholder());
    }

    // Clearing a mixed field keeps each widget's own; a letter names both.
    auto* label = editor->customLabelRow()->field()->lineEdit();
    label->setFocus();
    // The mixed field is empty to begin with, so Backspace changes no text and must not be taken
    // as a wish for empty labels. The C that follows is a real change and goes to both widgets
    // without a Return.
    QTest::keyClick(label, Qt::Key_Backspace);
    EXPECT_EQ(std::pair(cues[0]->customLabel(), cues[1]->customLabel()), std::pair(QString("A"), QString("B")));
    QTest::keyClicks(label, "C");
    EXPECT_EQ(std::pair(cues[0]->customLabel(), cues[1]->customLabel()), std::pair(QString("C"), QString("C")));

    // A composed and a decomposed accent are the same label.
    cues[0]->setCustomLabel(QStringLiteral("Caf\u00E9"));
    cues[1]->setCustomLabel(QStringLiteral("Cafe\u0301"));
    EXPECT_TRUE(test::spinUntil(
        [&] { return editor->customLabelRow()->label()->text() == text("WIDGET_COMMON_CUSTOM_LABEL_LABEL"); }, 2s));

    type(editor->playbacksRow(), "8");
    // Both the widget and its live handler are asked, for each cue: the edit has to reach the
    // second selection member as well as the first.
    for (const auto& cue : cues) {
        EXPECT_EQ(cue->playbacks(), Playbacks{8});
        const auto observed = [&] {
            return live<AbsoluteCueWidgetHandler>(*cue, [](const AbsoluteCueWidgetHandler& h) {
                return h.observedPlaybacks();
            });
        };
        EXPECT_EQ(test::readOnceReported(observed, Playbacks{8}), Playbacks{8});
    }
    EXPECT_TRUE(test::spinUntil(
        [&] { return editor->playbacksRow()->label()->text() == text("WIDGET_ABSOLUTE_PLAYBACKS_LABEL"); }, 2s));

    // The first widget is custom already, so this picks the style it has. The choice still has to
    // be applied to the second one, which holds a preset.
    Q_EMIT editor->stylePicker()->activated(rowOf(editor, AbsoluteCueWidget::subtitle(CueStyle::custom)));
    EXPECT_EQ(std::pair(cues[0]->style(), cues[1]->style()), std::pair(CueStyle::custom, CueStyle::custom));
    EXPECT_TRUE(test::spinUntil(
        [&] { return editor->styleRow()->label()->text() == text("WIDGET_COMMON_STYLE_LABEL"); }, 2s));
    ASSERT_TRUE(test::spinUntil([&] { return editor->customStyleView() != nullptr; }, 2s))
        << "every widget custom: the pieces show";
}

TEST_F(AbsoluteWidgetEditorsTest, TypedListsStayAsTypedAndTheWidgetsFollowWhatTheyRead) {
    const auto cues = widgets<AbsoluteCueWidget>(1);
    const auto ios = widgets<AbsoluteIOWidget>(1);
    settle();
    auto cueEditor = std::make_unique<AbsoluteCueWidgetEditor>(WidgetEditorProxy<AbsoluteCueWidget>{cues});
    auto ioEditor = std::make_unique<AbsoluteIOWidgetEditor>(WidgetEditorProxy<AbsoluteIOWidget>{ios});
    cueEditor->show();
    ioEditor->show();

    // Digits are collected and other characters separate them: "1, 2, 2, x3" drops the repeated 2
    // and reads the 3 behind the x. Twenty nines exceed the 64-bit range and are left out, not
    // clamped. In "4;12 7-8" the hyphen is neither a minus nor a range, so 7 and 8 are two
    // playbacks, and the typed order is kept.
    const std::vector<std::pair<QString, Playbacks>> playbacks{
        {"1, 2, 2, x3", {1, 2, 3}},
        {"", {}},
        {"99999999999999999999", {}},
        {"4;12 7-8", {4, 12, 7, 8}},
    };
    for (const auto& [typed, read] : playbacks) {
        type(cueEditor->playbacksRow(), typed);
        EXPECT_EQ(cues[0]->playbacksString(), typed);
        // The field is not rewritten into a tidied list: what was typed stays, even where it reads
        // as no playbacks.
        EXPECT_EQ(cueEditor->playbacksRow()->field()->lineEdit()->text(), typed);
        EXPECT_EQ(cues[0]->playbacks(), read) << typed.toStdString();
    }
    const auto observed = [&] {
        return live<AbsoluteCueWidgetHandler>(*cues[0], [](const AbsoluteCueWidgetHandler& h) {
            return h.observedPlaybacks();
        });
    };
    // The handler is asked once, after the loop, so the expected value is that of the last row of
    // the table. Adding a row at the end means changing it here too.
    EXPECT_EQ(test::readOnceReported(observed, Playbacks{4, 12, 7, 8}), (Playbacks{4, 12, 7, 8}));

    // Names are split at commas, trimmed and kept once, so " A , B , A" gives A and B. An empty
    // place between two commas counts as an empty name, and an empty text gives one empty name,
    // unlike the playbacks, where it gives an empty list.
    const std::vector<std::pair<QString, Names>> names{
        {" A , B , A", {"A", "B"}},
        {"A,,B", {"A", "", "B"}},
        {"", {""}},
        {"Door,  Lift ", {"Door", "Lift"}},
    };
    for (const auto& [typed, read] : names) {
        type(ioEditor->variableNamesRow(), typed);
        EXPECT_EQ(ios[0]->ioVariableNamesString(), typed);
        EXPECT_EQ(ios[0]->ioVariableNames(), read) << typed.toStdString();
    }
    const auto observedNames = [&] {
        return live<AbsoluteIOWidgetHandler>(*ios[0], [](const AbsoluteIOWidgetHandler& h) {
            return h.observedVariableNames();
        });
    };
    EXPECT_EQ(test::readOnceReported(observedNames, Names{"Door", "Lift"}), (Names{"Door", "Lift"}));
}

// Two editors over the same widgets (the main window's inspector and the
// settings window's): a text typed in one shows in the other, also where its
// numbers or names stay the same.
TEST_F(AbsoluteWidgetEditorsTest, ATypedListShowsInEveryEditorOfTheWidget) {
    const auto cues = widgets<AbsoluteCueWidget>(1);
    const auto ios = widgets<AbsoluteIOWidget>(1);
    settle();
    // The editors are locals declared after the widget lists, so they are destroyed before the
    // lists are released.
    AbsoluteCueWidgetEditor cueTyping(WidgetEditorProxy<AbsoluteCueWidget>{cues});
    AbsoluteCueWidgetEditor cueShowing(WidgetEditorProxy<AbsoluteCueWidget>{cues});
    AbsoluteIOWidgetEditor ioTyping(WidgetEditorProxy<AbsoluteIOWidget>{ios});
    AbsoluteIOWidgetEditor ioShowing(WidgetEditorProxy<AbsoluteIOWidget>{ios});
    for (QWidget* editor : std::initializer_list<QWidget*>{&cueTyping, &cueShowing, &ioTyping, &ioShowing}) editor->show();

    // A blank after the comma of 1,2: the same playbacks, another text.
    const auto blankAfterComma = [](FormLabeledMultiTextView* row, const QString& start) {
        // Typing the start text first, then pausing, separates the two changes: the blank that
        // follows alters the text alone. Without the pause the other editor could pick up the
        // final text together with the new playbacks, and the case would prove less.
        type(row, start);
        // A person's pause: the other editor shows the text so far.
        test::spinFor(50ms);
        auto* edit = row->field()->lineEdit();
        // From the end the cursor walks left until it stands just behind the comma: position 2 in
        // 1,2 and position 5 in "Door,Lift".
        QTest::keyClick(edit, Qt::Key_End);
        while (edit->cursorPosition() > start.indexOf(QLatin1Char(',')) + 1) QTest::keyClick(edit, Qt::Key_Left);
        QTest::keyClick(edit, Qt::Key_Space);
    };
    blankAfterComma(cueTyping.playbacksRow(), QStringLiteral("1,2"));
    EXPECT_EQ(cues[0]->playbacksString(), QStringLiteral("1, 2"));
    EXPECT_EQ(cues[0]->playbacks(), (Playbacks{1, 2}));
    // The playbacks are 1 and 2 before and after the blank, so the second editor cannot rely on a
    // change of the numbers; it has to follow the text itself.
    EXPECT_TRUE(test::spinUntil(
        [&] { return cueShowing.playbacksRow()->field()->lineEdit()->text() == QStringLiteral("1, 2"); }, 2s))
        << cueShowing.playbacksRow()->field()->lineEdit()->text().toStdString();

    blankAfterComma(ioTyping.variableNamesRow(), QStringLiteral("Door,Lift"));
    EXPECT_EQ(ios[0]->ioVariableNamesString(), QStringLiteral("Door, Lift"));
    // The blank before Lift is trimmed when the names are read, so here too the text is the one
    // thing that changed.
    EXPECT_EQ(ios[0]->ioVariableNames(), (Names{"Door", "Lift"}));
    EXPECT_TRUE(test::spinUntil(
        [&] { return ioShowing.variableNamesRow()->field()->lineEdit()->text() == QStringLiteral("Door, Lift"); }, 2s))
        << ioShowing.variableNamesRow()->field()->lineEdit()->text().toStdString();
}

TEST_F(AbsoluteWidgetEditorsTest, ElapsedRowsFollowTheFirstWidgetsPreviousFlagAndTheSwitchSetsEveryWidget) {
    const auto elapsed = widgets<AbsoluteElapsedWidget>(2);
    // Only the second widget gets the previous flag and another style. The first keeps its
    // defaults, which is what makes the wording test below tell the two apart.
    elapsed[1]->setPrevious(true);
    elapsed[1]->setStyle(ElapsedStyle::elapsedhhmmssff);
    settle();
    auto* editor = show(std::make_unique<AbsoluteElapsedWidgetEditor>(WidgetEditorProxy<AbsoluteElapsedWidget>{elapsed}));
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave());

    const auto& styles = AbsoluteElapsedWidget::allStyles();
    // Compares the picker's rows with the subtitles for the given flag and stops at the first that
    // differs. It reports with a bool instead of an expectation so that it can be polled.
    auto rowsSay = [&](bool previous) {
        for (std::size_t i = 0; i < styles.size(); ++i)
            if (editor->stylePicker()->itemText(int(i)) != AbsoluteElapsedWidget::subtitle(styles[i], previous))
                return false;
        return true;
    };
    EXPECT_TRUE(rowsSay(false)) << "the first widget's flag is off";
    ASSERT_EQ(editor->familyRows().size(), 2u);
    EXPECT_EQ(editor->familyRows()[0], editor->previousRow()) << "previous, then playbacks";
    EXPECT_EQ(editor->familyRows()[1], editor->playbacksRow());
    EXPECT_EQ(editor->previousRow()->label()->text(), text("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL") + mixedMark());
    EXPECT_TRUE(editor->previousRow()->toggle()->isMixed());
    EXPECT_FALSE(editor->previousRow()->captionLabel()->isVisibleTo(editor)) << "no caption while mixed";

    // One click on the mixed switch turns the flag on for both, the first widget having had it off
    // and the second on. The mark then goes and the caption comes back.
    QTest::mouseClick(editor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(elapsed[0]->previous());
    EXPECT_TRUE(elapsed[1]->previous());
    EXPECT_TRUE(test::spinUntil([&] { return device.needsSave(); }, 2s));
    EXPECT_TRUE(test::spinUntil([&] { return rowsSay(true); }, 2s));
    EXPECT_EQ(editor->previousRow()->label()->text(), text("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"));
    EXPECT_EQ(editor->previousRow()->captionLabel()->text(), text("WIDGET_COMMON_ELAPSED_PREVIOUS_ENABLED_INFO"));

    // The first widget alone decides the wording, whatever the others hold.
    elapsed[1]->setPrevious(false);
    // A fixed wait, because the point is that nothing changes: polling for a state that already
    // holds would succeed at once and prove nothing.
    test::spinFor(100ms);
    EXPECT_TRUE(rowsSay(true));
    elapsed[0]->setPrevious(false);
    EXPECT_TRUE(test::spinUntil([&] { return rowsSay(false); }, 2s));

    // The two widgets still differ in style at this point, which must not keep the playbacks from
    // reaching both handlers.
    type(editor->playbacksRow(), "3");
    for (const auto& widget : elapsed) {
        const auto observed = [&] {
            return live<AbsoluteElapsedWidgetHandler>(*widget, [](const AbsoluteElapsedWidgetHandler& h) {
                return h.observedPlaybacks();
            });
        };
        EXPECT_EQ(test::readOnceReported(observed, Playbacks{3}), Playbacks{3});
    }
}

TEST_F(AbsoluteWidgetEditorsTest, TheInspectorReachesEachAbsoluteEditorByItsKind) {
    const auto cue = widgets<AbsoluteCueWidget>(2);
    const auto elapsed = widgets<AbsoluteElapsedWidget>(1);
    const auto io = widgets<AbsoluteIOWidget>(1);
    settle();
    // Pairs a selection with the object name its kind editor should have.
    struct Case {
        WidgetSelection selection;
        const char* editor; // none: two kinds, no kind editor
    };
    const std::vector<Case> cases{
        {{cue[1], cue[0]}, "absoluteCueWidgetEditor"},
        {{elapsed[0]}, "absoluteElapsedWidgetEditor"},
        {{io[0]}, "absoluteIOWidgetEditor"},
        {{cue[0], io[0]}, nullptr},
    };
    for (const auto& c : cases) {
        // Built anew for each case and gone at the end of the round. It is not shown, so what is
        // tested here is the choice of the editor and not its look.
        SettingsWidgetsDetailEditor detail(*context, c.selection);
        if (!c.editor) {
            // A cue and an I/O widget share no kind, so the detail has no kind editor to offer for
            // them.
            EXPECT_EQ(detail.kindEditor(), nullptr);
            continue;
        }
        ASSERT_NE(detail.kindEditor(), nullptr) << c.editor;
        EXPECT_EQ(detail.kindEditor()->objectName(), QString::fromLatin1(c.editor));
        EXPECT_EQ(detail.sections().back(), detail.kindEditor()) << "after the common sections";
        auto* section = qobject_cast<WidgetConfigurationSection*>(detail.kindEditor());
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->widgets(), c.selection) << "in selection order";
    }
    // Gives late reports from the four details a chance to arrive before the flag is read.
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "building the editors writes nothing";
}

} // namespace
} // namespace absolute_widget_editors_test
} // namespace kestrin
