// The grandMA3 cue, elapsed and master editors over the real settings
// document and a live composition model, reached through the widgets page's
// registration: showing writes nothing; the data pool and sequence rows come
// and go with their observation (hidden, the numbers stay), refuse numbers
// out of range and write every selected widget; the master rows follow the
// type and the master, with the instance row under the first widget's name;
// and the version advisory lists each distinct console that is too old for
// the cue pieces shown, following the consoles' versions.
#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/model/MA3Master.h"
#include "families/ma3/views/MA3WidgetEditors.h"

#include "models/layout/widgets/WidgetParts.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/WidgetEditorFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace kestrin {
namespace ma3_widget_editors_test {
namespace {

using namespace std::chrono_literals;
using P = WidgetMA3ObserveDataPools;
using S = WidgetMA3ObserveSequences;
using C = MA3CueCustomComponent;

// Adds to the shared fixture the steps these tests repeat: making a console of a given version,
// tying a widget to it, and picking or typing as a user would.
class MA3WidgetEditorsTest : public test::WidgetEditorFixture {
protected:
    // ASSERT cannot be used in a function that returns a value, so a failed cast is reported with
    // EXPECT and null is returned, with no version set.
    std::shared_ptr<MA3Connection> console(MA3Version version) {
        auto made = std::dynamic_pointer_cast<MA3Connection>(document->addConnection(ConnectionKind::ma3));
        EXPECT_TRUE(made);
        if (made) made->setVersion(version);
        return made;
    }
    // The widget is given the console's id and not the object, so the console has to be looked up
    // in the document. A failed ASSERT here leaves this helper only, not the test that called it.
    static void bind(Widget& widget, const ConnectionBase& connection) {
        ASSERT_TRUE(widget.connection());
        widget.connection()->setConnectionId(connection.id());
    }
    // Picks by the text the user sees. findText gives -1 when no row has the text, which stops
    // here before it is used as an index. The base class's name is needed because this overload
    // hides the one taking an index.
    static void choose(MixedPicker* picker, const QString& text) {
        const int index = picker->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        WidgetEditorFixture::choose(picker, index);
    }
    // Selecting everything first makes the keys replace the old number instead of adding to it,
    // and Return commits the result. The keys pass through the field's own checks, which setting
    // the text in code would not show.
    static void commitTyped(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(MA3WidgetEditorsTest, TheDataPoolRowFollowsItsObservationAndWritesEveryWidgetInRange) {
    auto widgets = added<MA3CueWidget>(2);
    // Both widgets observe one data pool but with different numbers, 3 and 7. The observation is
    // therefore shared while the number is mixed.
    for (const auto& widget : widgets) widget->setObserveDataPools(P::pool);
    widgets[0]->setDataPool(3);
    widgets[1]->setDataPool(7);
    // The set-up has to settle before the editor opens, or its own changes could be taken for
    // writes made by showing the editor.
    settle();
    auto* editor = open<MA3CueWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    auto* pools = editor->dataPoolsRow()->picker();
    EXPECT_EQ(pools->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(pools->itemText(1), QStringLiteral("Data Pool"));
    EXPECT_EQ(pools->currentText(), QStringLiteral("Data Pool"));
    EXPECT_EQ(editor->dataPoolsRow()->label()->text(), localized("WIDGET_MA3_DATA_POOLS_LABEL"));
    ASSERT_TRUE(editor->dataPoolRow()->isPresent());
    // A mixed number is marked in the label, while the field shows the first widget's value, 3.
    EXPECT_EQ(editor->dataPoolRow()->label()->text(), localized("WIDGET_MA3_DATA_POOL_LABEL") + mixedMark());
    auto* pool = editor->dataPoolRow()->field()->lineEdit();
    EXPECT_EQ(pool->text(), QStringLiteral("3"));
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    commitTyped(pool, QStringLiteral("12"));
    EXPECT_EQ(widgets[0]->dataPool(), 12);
    EXPECT_EQ(widgets[1]->dataPool(), 12);
    // The widgets hold the new number at once, but the label loses its mark only later, so this
    // waits where the two checks above do not.
    EXPECT_TRUE(test::spinUntil(
        [&] { return editor->dataPoolRow()->label()->text() == localized("WIDGET_MA3_DATA_POOL_LABEL"); }));

    // Each entry names the row to type in and what both numbers must be afterwards.
    struct Typed {
        MultiNumberFieldRow* row;
        const char* text;
        std::int64_t dataPool;
        std::int64_t sequence;
    };
    // The entries build on each other, so their order matters. The pool starts at 12: 0, 129 and
    // abc leave it there, then 128 and 1 are taken as the ends of its range. The sequence starts
    // at 1, refuses 10000 and takes 9999.
    const Typed typed[] = {
        {editor->dataPoolRow(), "0", 12, 1},         {editor->dataPoolRow(), "129", 12, 1},
        {editor->dataPoolRow(), "abc", 12, 1},       {editor->dataPoolRow(), "128", 128, 1},
        {editor->dataPoolRow(), "1", 1, 1},          {editor->sequenceRow(), "10000", 1, 1},
        {editor->sequenceRow(), "9999", 1, 9999},
    };
    for (const auto& t : typed) {
        ASSERT_TRUE(t.row->isPresent()) << t.text;
        commitTyped(t.row->field()->lineEdit(), QString::fromLatin1(t.text));
        // Both numbers are checked on both widgets, so a commit that reached only the first widget
        // or spilled into the other row would fail.
        for (const auto& widget : widgets) {
            EXPECT_EQ(widget->dataPool(), t.dataPool) << t.text;
            EXPECT_EQ(widget->sequence(), t.sequence) << t.text;
        }
    }

    // "All" only hides the number; it comes back as it was.
    commitTyped(pool, QStringLiteral("5"));
    choose(pools, QStringLiteral("All"));
    EXPECT_EQ(widgets[0]->observeDataPools(), P::all);
    EXPECT_FALSE(editor->dataPoolRow()->isPresent());
    EXPECT_EQ(widgets[0]->dataPool(), 5);
    choose(pools, QStringLiteral("Data Pool"));
    ASSERT_TRUE(editor->dataPoolRow()->isPresent());
    EXPECT_EQ(editor->dataPoolRow()->field()->lineEdit()->text(), QStringLiteral("5"));

    // A mixed observation: marked, no number row.
    widgets[1]->setObserveSequences(S::all);
    // The change is made on one widget and not through the picker, so the editor has to notice it
    // by itself, which takes a moment.
    EXPECT_TRUE(test::spinUntil([&] {
        return editor->sequencesRow()->label()->text() == localized("WIDGET_MA3_SEQUENCES_LABEL") + mixedMark();
    }));
    EXPECT_FALSE(editor->sequenceRow()->isPresent());
    EXPECT_EQ(widgets[0]->sequence(), 9999);

    // The picker is used once and both widgets must take the choice.
    choose(editor->selectedMasterRow()->picker(), label(MA3SelectedMaster::xFadeB));
    for (const auto& widget : widgets) EXPECT_EQ(widget->selectedMaster(), MA3SelectedMaster::xFadeB);
}

// Returns the rows in the picker's order, so comparing the lists also catches a row that is
// missing, extra or out of place.
QStringList rowTexts(MixedPicker* picker) {
    QStringList texts;
    for (int row = 0; row < picker->count(); ++row) texts << picker->itemText(row);
    return texts;
}

// Each style row reads its pieces' full labels joined by single spaces (the
// Q title too); the elapsed rows by the first widget's previous flag.
TEST_F(MA3WidgetEditorsTest, TheStyleRowsReadTheirPiecesFullLabels) {
    const auto t = [](const char* key) { return localized(key); };
    const QString custom = t("WIDGET_COMMON_STYLE_CUSTOM");
    // Ends with a space so that it can be put straight in front of the pieces that follow it.
    const QString sequence =
        t("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_TITLE") + " " + t("WIDGET_MA3_COMPONENT_FULL_SEQUENCE_NUMBER") + " ";
    const QString number = t("WIDGET_MA3_COMPONENT_FULL_CUE_NUMBER") + " " + t("WIDGET_MA3_COMPONENT_FULL_CUE_LABEL");

    auto cues = added<MA3CueWidget>(1);
    auto elapsed = added<MA3ElapsedWidget>(1);
    // With the previous flag set, the elapsed rows must use the title for the previous time.
    elapsed[0]->setPrevious(true);
    auto masters = added<MA3MasterWidget>(1);
    settle();
    auto* cue = open<MA3CueWidgetEditor>({cues[0]});
    ASSERT_TRUE(cue);
    EXPECT_EQ(rowTexts(cue->stylePicker()),
              (QStringList{t("WIDGET_MA3_COMPONENT_FULL_CUE_INFO"), sequence + t("WIDGET_MA3_COMPONENT_FULL_CUE_INFO"),
                           t("WIDGET_MA3_COMPONENT_FULL_CUE_TITLE") + " " + number,
                           t("WIDGET_MA3_COMPONENT_FULL_Q_TITLE") + " " + number, custom}));

    auto* times = open<MA3ElapsedWidgetEditor>({elapsed[0]});
    ASSERT_TRUE(times);
    // The colon belongs to the title, so these rows are not joined by a single space alone.
    const QString title = t("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    const QStringList formats{t("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"),
                              t("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"),
                              t("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF")};
    // Seven rows in all: the three time formats, the same three behind the sequence title and
    // number, and the custom style last.
    QStringList expected;
    for (const auto& format : formats) expected << title + format;
    for (const auto& format : formats) expected << sequence + title + format;
    expected << custom;
    EXPECT_EQ(rowTexts(times->stylePicker()), expected);

    auto* master = open<MA3MasterWidgetEditor>({masters[0]});
    ASSERT_TRUE(master);
    // The master widget has one ready-made style, followed by the custom one.
    EXPECT_EQ(rowTexts(master->stylePicker()),
              (QStringList{t("WIDGET_MA3_COMPONENT_FULL_MASTER_TYPE") + " " + t("WIDGET_MA3_COMPONENT_FULL_MASTER") + " " +
                               t("WIDGET_MA3_COMPONENT_FULL_VALUE") + " " + t("WIDGET_MA3_COMPONENT_FULL_UNIT"),
                           custom}));
}

TEST_F(MA3WidgetEditorsTest, TheElapsedEditorShowsPreviousFirstAndNoMasterOrAdvisory) {
    auto widgets = added<MA3ElapsedWidget>(1);
    widgets[0]->setPrevious(true);
    settle();
    auto* editor = open<MA3ElapsedWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    // Calling front() on an empty list is undefined, so an editor without rows must end the test
    // here.
    ASSERT_FALSE(editor->familyRows().empty());
    EXPECT_EQ(editor->familyRows().front(), editor->previousRow());
    // The row is asked for by its field name, and null means this editor has none.
    EXPECT_EQ(editor->fieldRow("selectedMaster"), nullptr);
    // findChild looks through the whole tree of children, so an advisory nested in another view
    // would be found as well.
    EXPECT_EQ(editor->findChild<WidgetMA3AdvisoryView*>(), nullptr);
    const QString previous = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    EXPECT_TRUE(editor->stylePicker()->itemText(0).contains(previous + ": "));
    EXPECT_TRUE(editor->dataPoolsRow()->isPresent());
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";
}

TEST_F(MA3WidgetEditorsTest, TheMasterRowsFollowTheTypeAndTheMasterOfEveryWidget) {
    auto widgets = added<MA3MasterWidget>(2);
    // Only the second widget is changed, which makes the type mixed. Neither list of masters would
    // suit both widgets, so both rows stay away, and so do the data pool and instance rows.
    widgets[1]->setMasterType(MA3MasterType::speed);
    settle();
    auto* editor = open<MA3MasterWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->masterTypeRow()->label()->text(), localized("WIDGET_MA3_MASTER_TYPE_LABEL") + mixedMark());
    EXPECT_FALSE(editor->grandMasterRow()->isPresent());
    EXPECT_FALSE(editor->speedMasterRow()->isPresent());
    EXPECT_FALSE(editor->dataPoolRow()->isPresent());
    EXPECT_TRUE(editor->instanceRow()->isHidden());
    test::spinFor(300ms);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    // Both grand: world for both gives each instance 1 and the data pool.
    choose(editor->masterTypeRow()->picker(), label(MA3MasterType::grand));
    ASSERT_TRUE(editor->grandMasterRow()->isPresent());
    // Choosing the type does not bring the instance row; that takes a master with instances, such
    // as world below.
    EXPECT_TRUE(editor->instanceRow()->isHidden());
    choose(editor->grandMasterRow()->picker(), label(MA3MasterSubtype(MA3GrandMaster::world)));
    for (const auto& widget : widgets) EXPECT_EQ(widget->masterSubtypeInstance(), std::optional<std::int64_t>(1));
    EXPECT_TRUE(editor->dataPoolRow()->isPresent());
    // The instance is already in the widgets, but its row appears later. The field is used from
    // here on, so a row that never shows ends the test.
    ASSERT_TRUE(test::spinUntil([&] { return !editor->instanceRow()->isHidden(); }));
    const QString world = localized("WIDGET_MA3_GRAND_MASTER_INSTANCE_WORLD_LABEL");
    EXPECT_EQ(editor->instanceRow()->label()->text(), world);
    auto* instance = editor->instanceRow()->field()->lineEdit();
    EXPECT_EQ(instance->text(), QStringLiteral("1"));

    // World and highlight: marked, no data pool, the first one's instance name.
    widgets[1]->setMasterSubtypeGrand(MA3GrandMaster::highlight);
    ASSERT_TRUE(test::spinUntil([&] {
        return editor->grandMasterRow()->label()->text() == localized("WIDGET_MA3_MASTER_LABEL") + mixedMark();
    }));
    // World for one widget is not enough for the data pool row. The instance row asks for less:
    // both masters have an instance, so it stays, and its label carries no mark although the
    // masters differ.
    EXPECT_FALSE(editor->dataPoolRow()->isPresent());
    EXPECT_FALSE(editor->instanceRow()->isHidden());
    EXPECT_EQ(editor->instanceRow()->label()->text(), world);
    EXPECT_FALSE(editor->instanceRow()->label()->text().endsWith(mixedMark()));

    // The numbers run from 1 to 9999. The refused texts keep the 1 from before, and each accepted
    // one goes to both widgets. Ending on 3 matters, because the next step must clear an instance
    // that is not the starting value.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, std::int64_t>>{
             {"0", 1}, {"10000", 1}, {"x", 1}, {"9999", 9999}, {"3", 3}}) {
        commitTyped(instance, QString::fromLatin1(text));
        for (const auto& widget : widgets)
            EXPECT_EQ(widget->masterSubtypeInstance(), std::optional<std::int64_t>(expected)) << text;
    }

    // Speed for a grand master with instance 3: no instance, the grand master
    // back to the first, the speed masters offered.
    choose(editor->masterTypeRow()->picker(), label(MA3MasterType::speed));
    // The widgets are checked straight after the choice, without waiting: the type change itself
    // has to drop the instance and reset the grand master. Only the instance row's hiding is
    // waited for below.
    for (const auto& widget : widgets) {
        EXPECT_EQ(widget->masterSubtypeInstance(), std::nullopt);
        EXPECT_EQ(widget->masterSubtypeGrand(), MA3GrandMaster::master);
    }
    EXPECT_TRUE(editor->speedMasterRow()->isPresent());
    EXPECT_FALSE(editor->grandMasterRow()->isPresent());
    EXPECT_TRUE(test::spinUntil([&] { return editor->instanceRow()->isHidden(); }));
}

// The row takes its name from the first widget, so an empty list is the case where there is none
// to ask. It must still be possible to construct the row, and it stays hidden.
TEST_F(MA3WidgetEditorsTest, AnInstanceRowOverNoWidgetIsAbsent) {
    MA3MasterInstanceRow row({});
    EXPECT_FALSE(row.isPresent());
    EXPECT_TRUE(row.isHidden());
}

TEST_F(MA3WidgetEditorsTest, TheAdvisoryNamesEachTooOldConsoleOnceInSelectionOrder) {
    const auto old = console(MA3Version::v211_X);
    const auto middle = console(MA3Version::v221_X);
    const auto other = document->addConnection(ConnectionKind::eos);
    auto widgets = added<MA3CueWidget>(4);
    using Style = MA3CueWidget::Style;
    using List = std::vector<MA3VersionAdvisory>;
    // The pieces that the two number and label styles share, in the order an advisory lists them.
    const std::vector<C> numberAndLabel{C::cueNumber, C::cueLabel};

    // Styles without those pieces, no console, another family's: nothing.
    widgets[0]->setStyle(Style::cueInfo);
    // Each widget misses one condition only. The first two are on an old console but show none of
    // the pieces; the third shows them without a console, and the fourth shows them on another
    // family's. Dropping any one check would produce a line.
    widgets[1]->setStyle(Style::sequenceCueInfo);
    bind(*widgets[0], *old);
    bind(*widgets[1], *old);
    widgets[2]->setStyle(Style::cueNumberLabel);
    widgets[3]->setStyle(Style::qNumberLabel);
    bind(*widgets[3], *other);
    EXPECT_EQ(ma3VersionAdvisories(*document, widgets), List{});

    // Two widgets on one old console: one line; on two consoles: two, in order.
    bind(*widgets[2], *middle);
    bind(*widgets[3], *middle);
    EXPECT_EQ(ma3VersionAdvisories(*document, widgets), (List{{MA3Version::v221_X, numberAndLabel}}));
    // The 2.2.1 console comes first because the third widget uses it, although the 2.1.1 one is
    // older and was added earlier. The first two widgets are also on the 2.1.1 console but show
    // none of the pieces, so they do not move it forward.
    bind(*widgets[3], *old);
    EXPECT_EQ(ma3VersionAdvisories(*document, widgets),
              (List{{MA3Version::v221_X, numberAndLabel}, {MA3Version::v211_X, numberAndLabel}}));

    // A custom style lists each piece once, in order of first use.
    widgets[0]->setStyle(Style::custom);
    // The list is label, space, label, sequence name. The space needs no version and the second
    // label is a repeat, so label and sequence name remain.
    widgets[0]->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
        ma3CueCustomComponents(), {std::int64_t(C::cueLabel), std::int64_t(C::delimiterSpace),
                                   std::int64_t(C::cueLabel), std::int64_t(C::sequenceName)}));
    // This widget is still tied to the 2.1.1 console, which is the version expected in the text.
    const auto advisories = ma3VersionAdvisories(*document, {widgets[0]});
    ASSERT_EQ(advisories.size(), 1u);
    EXPECT_EQ(advisories[0].components, (std::vector<C>{C::cueLabel, C::sequenceName}));
    EXPECT_EQ(advisories[0].requiredVersion(), MA3Version::v250_X);
    const auto text = advisoryText(advisories[0]);
    // The arguments are read by position: the first is the console's own version and the third the
    // one it needs. A shorter list would make that reading invalid.
    ASSERT_EQ(text.arguments.size(), 3u);
    EXPECT_EQ(text.arguments[0], LocalizedStringResource::Argument(QStringLiteral("2.1.1")));
    EXPECT_EQ(text.arguments[2], LocalizedStringResource::Argument(QStringLiteral("2.5.0+")));
    // Without pieces nothing asks for 2.5.0, and a 2.2.1 console is answered with 2.2.1.
    EXPECT_EQ(MA3VersionAdvisory({MA3Version::v221_X, {}}).requiredVersion(), MA3Version::v221_X);
}

TEST_F(MA3WidgetEditorsTest, TheCueEditorsAdvisoryFollowsTheConsolesVersion) {
    const auto ma3 = console(MA3Version::v221_X);
    auto widgets = added<MA3CueWidget>(1);
    widgets[0]->setStyle(MA3CueWidget::Style::cueNumberLabel);
    bind(*widgets[0], *ma3);
    settle();
    auto* editor = open<MA3CueWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    auto* advisory = editor->advisory();
    // The line must be there as soon as the editor opens, with no wait, and it is read by index
    // just below.
    ASSERT_EQ(advisory->lines().size(), 1u);
    EXPECT_EQ(advisory->lines()[0]->text(),
              advisoryText({MA3Version::v221_X, {C::cueNumber, C::cueLabel}}).resolved());
    // The expected text above comes from the same function as the line, so it would match even if
    // the versions were missing from both. These checks look for the numbers themselves.
    EXPECT_TRUE(advisory->lines()[0]->text().contains(QStringLiteral("2.2.1+")));
    EXPECT_TRUE(advisory->lines()[0]->text().contains(QStringLiteral("2.5.0+")));

    // Only the console changes here, neither the widget nor the editor. The advisory therefore has
    // to follow the console, in both directions: the line goes at 2.5.0 and returns at 2.1.1.
    ma3->setVersion(MA3Version::v250_X);
    EXPECT_TRUE(test::spinUntil([&] { return advisory->lines().empty(); }));
    ma3->setVersion(MA3Version::v211_X);
    EXPECT_TRUE(test::spinUntil([&] { return advisory->lines().size() == 1u; }));
    // The console stays at 2.1.1, so only the new style, which shows neither cue number nor label,
    // can clear the line.
    choose(editor->stylePicker(), MA3CueWidget::subtitle(MA3CueWidget::Style::cueInfo));
    EXPECT_TRUE(test::spinUntil([&] { return advisory->lines().empty(); }));
}

} // namespace
} // namespace ma3_widget_editors_test
} // namespace kestrin
