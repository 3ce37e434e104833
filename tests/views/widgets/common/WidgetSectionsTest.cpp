// The shared widget inspector sections over the starter widgets of a real
// show: edits reach every selected widget, the document and the drawn layer;
// values the widgets do not share show as mixed; showing a section writes
// nothing; edits made elsewhere show at once.
#include "views/widgets/common/WidgetAlignmentSelector.h"
#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetFontEditor.h"
#include "views/widgets/common/WidgetFontSizeEditor.h"
#include "views/widgets/common/WidgetFormatSection.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include "models/device/DeviceSettings.h"
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/MultiValueTextField.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace kestrin {
namespace widget_sections_test {
namespace {

// Appended to a row label while the selected widgets disagree. The leading space belongs to it,
// since the tests compare whole label texts.
const QString mark = QStringLiteral(" \u2014");

// Builds the exact text a row label should show: the localised string for the key, plus the mark
// when the selection is mixed. Looking the string up keeps the tests independent of the language
// they run in.
QString text(const char* key, bool mixed = false) { return localized(key) + (mixed ? mark : QString()); }

// Everything the section scheduled runs.
void settle() {
    // Several passes, so that an update which queues a further update still gets its turn. Nothing
    // here waits for time to pass, so a widget's debounced report may still be outstanding
    // afterwards; tests that care about the document use spinFor or spinUntil instead.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Types into a number field and commits, as Return does.
void type(MultiValueTextField* field, const QString& value) {
    // Selecting everything first makes the keys replace the old text. Without it, typing 500 into
    // a field that shows 24 would mix the two numbers.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), value);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

// The previous switch as the elapsed editors draw it.
std::unique_ptr<MultiToggleFieldRow> previousRow(const std::vector<std::shared_ptr<EosElapsedWidget>>& widgets) {
    // The form is a local and is gone by the time a test uses the row, so the row has to work
    // without it. It is drawn with no parent, which leaves the returned pointer as its owner. The
    // cast gives null if the first drawn row is of another type.
    WidgetForm form(WidgetSelection(widgets.begin(), widgets.end()), {widgetfields::elapsedPrevious()});
    return std::unique_ptr<MultiToggleFieldRow>(qobject_cast<MultiToggleFieldRow*>(form.draw(nullptr, {}, {}).front()));
}

// Chooses a row the way an operator does. In Qt, setCurrentIndex alone never emits activated,
// which stands for a choice made by the user, so the signal is sent by hand after the index has
// changed.
void pick(QComboBox* picker, int index) {
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

// The first show of a computer: the 720p composition active with its Eos
// elapsed, Eos cue and date and time widgets, drawn into a probe; edits raise
// the document's changed flag.
class WidgetSectionsTest : public test::TempFolder {
protected:
    // Builds the chain an edit travels along: widget, composition, document, device settings. The
    // device settings and the composition model are attached before a composition is activated,
    // and the widgets are looked up only once the composition is known.
    void SetUp() override {
        TempFolder::SetUp();
        document = PortableSettings::makeDefault();
        document->setDeviceSettings(&device);
        model = CompositionModel::make(sink, document.get());
        document->setCompositionModel(model);
        composition = document->compositions().front();
        document->activateComposition(composition->id(), std::nullopt);
        // Lowered after activation, so that whatever the set-up itself changed does not count as
        // an edit in the tests.
        device.setNeedsSave(false);
        elapsed = std::dynamic_pointer_cast<EosElapsedWidget>(widget(WidgetKind::eosElapsed));
        cue = std::dynamic_pointer_cast<EosCueWidget>(widget(WidgetKind::eosCue));
        // A widget of the wrong type or a missing one gives null from the cast and stops here. The
        // assertion only leaves this function, so a derived SetUp has to check for the failure
        // itself before it goes on.
        ASSERT_TRUE(elapsed && cue);
    }
    void TearDown() override {
        // The widgets' pending reports go before the document.
        test::spinFor(300ms);
    }
    // Gives the first widget of the kind in the composition's order, or null when there is none;
    // SetUp turns that null into a fatal failure.
    std::shared_ptr<Widget> widget(WidgetKind kind) const {
        for (const auto& w : composition->widgets())
            if (w->kind() == kind) return w;
        return nullptr;
    }
    // The order matters: fields that can show only one value take it from the first widget, so
    // with this pair they show the cue's, for example 24 when the cue has 24 and the elapsed
    // widget 36.
    WidgetSelection both() const { return {cue, elapsed}; }
    // The document hears of an edit once the widget's debouncer ran.
    bool documentChanged() { return test::spinUntil([&] { return device.needsSave(); }, 3s); }
    // That nothing happens can only be shown by waiting. The 400 ms are longer than the 300 ms the
    // tests allow for pending reports, so a late one would still be caught. The caller must have
    // lowered the flag beforehand, as this does not do it.
    bool documentStaysUnchanged() {
        test::spinFor(400ms);
        return !device.needsSave();
    }

    // Declared before the document, which is given its address. Members are destroyed in reverse
    // order, so the settings outlive the document that points to them.
    DeviceSettings device;
    std::unique_ptr<PortableSettings> document;
    // Collects an entry for each layer drawn, tagged with the widget's id; the redraw test counts
    // those entries instead of looking at pixels.
    std::shared_ptr<test::LayerSinkProbe> sink = std::make_shared<test::LayerSinkProbe>();
    std::shared_ptr<CompositionModel> model;
    std::shared_ptr<Composition> composition;
    std::shared_ptr<EosElapsedWidget> elapsed;
    std::shared_ptr<EosCueWidget> cue;
};

// ---- Format section ----

TEST_F(WidgetSectionsTest, FontEditsGoToEverySelectedWidgetAndTheDocument) {
    // One edit made through the editor's own controls, and the condition that must then hold for
    // each widget taken separately. An edit that reached only the first widget would fail on the
    // second.
    struct Case {
        const char* name;
        std::function<void(WidgetFontEditor&)> edit;
        std::function<bool(WidgetTextFormatCommon&)> holds;
    };
    // The picker's row for Avenir, looked up instead of written as a number. This relies on the
    // picker listing the fonts in the order of sortedCases(); with the names the picker test
    // expects, the row is 1.
    const auto avenir = int(std::find(sortedCases().begin(), sortedCases().end(), WidgetFont::avenir) -
                            sortedCases().begin());
    // Typed sizes are held between 5 and 400: 500 and 1000000 both become 400, while 2 and -3 both
    // become 5. Inside that range the value is stored as typed, so 13.55 keeps both decimals even
    // though the field may show fewer.
    const std::vector<Case> cases{
        {"font", [&](WidgetFontEditor& e) { pick(e.fontPicker(), avenir); },
         [](WidgetTextFormatCommon& f) { return f.font() == WidgetFont::avenir; }},
        {"preset", [](WidgetFontEditor& e) {
             e.sizeEditor()->presetAction(WidgetFontSize::Preset::pt60)->trigger();
         }, [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 60; }},
        {"typed size", [](WidgetFontEditor& e) { type(e.sizeEditor()->field(), "31.5"); },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 31.5; }},
        {"above the largest size", [](WidgetFontEditor& e) { type(e.sizeEditor()->field(), "500"); },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 400; }},
        {"below the smallest size", [](WidgetFontEditor& e) { type(e.sizeEditor()->field(), "2"); },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 5; }},
        // Clamped, not refused: any number is taken.
        {"far above the largest size", [](WidgetFontEditor& e) { type(e.sizeEditor()->field(), "1000000"); },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 400; }},
        {"a negative size", [](WidgetFontEditor& e) { type(e.sizeEditor()->field(), "-3"); },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 5; }},
        {"more fraction digits than shown", [](WidgetFontEditor& e) { type(e.sizeEditor()->field(), "13.55"); },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 13.55; }},
        {"a decimal comma where the locale writes one",
         [](WidgetFontEditor& e) {
             // The default locale belongs to the whole process, so it is saved here and put back
             // straight after typing. type() presses Return before it comes back, so 27,5 is read
             // while German still applies, and later cases and tests get their usual decimal
             // point.
             const QLocale before;
             QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
             type(e.sizeEditor()->field(), "27,5");
             QLocale::setDefault(before);
         },
         [](WidgetTextFormatCommon& f) { return f.fontSize().rawValue == 27.5; }},
        {"bold", [](WidgetFontEditor& e) { e.boldToggle()->click(); },
         [](WidgetTextFormatCommon& f) { return f.bold(); }},
        {"italic", [](WidgetFontEditor& e) { e.italicToggle()->click(); },
         [](WidgetTextFormatCommon& f) { return f.italic(); }},
        {"underline over a mixed pair", [](WidgetFontEditor& e) { e.underlineToggle()->click(); },
         [](WidgetTextFormatCommon& f) { return f.underline(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pair that differs in everything.
        cue->textFormat()->setFont(WidgetFont::menlo);
        elapsed->textFormat()->setFont(WidgetFont::arial);
        cue->textFormat()->setFontSize({24});
        elapsed->textFormat()->setFontSize({36});
        cue->textFormat()->setBold(false);
        elapsed->textFormat()->setBold(false);
        cue->textFormat()->setItalic(false);
        elapsed->textFormat()->setItalic(false);
        // One widget underlined and the other not, so the toggle starts out partially checked. A
        // click must turn both on; flipping each widget's own flag would merely swap them and
        // leave the pair mixed.
        cue->textFormat()->setUnderline(false);
        elapsed->textFormat()->setUnderline(true);
        // Resetting the pair is itself an edit that the document hears of late. The first wait
        // lets that report arrive and the second collects stragglers before the flag is lowered.
        // Otherwise the reset could raise the flag and documentChanged() would pass without the
        // edit under test.
        test::spinUntil([&] { return device.needsSave(); }, 1s);
        test::spinFor(300ms);
        device.setNeedsSave(false);

        WidgetFormatSection section(std::make_shared<WidgetFormatProxy>(both()));
        section.show();
        ASSERT_TRUE(section.fontEditor());
        c.edit(*section.fontEditor());
        EXPECT_TRUE(c.holds(*cue->textFormat()));
        EXPECT_TRUE(c.holds(*elapsed->textFormat()));
        EXPECT_TRUE(documentChanged());
        settle();
        // The field shows the stored size, not what was typed.
        EXPECT_EQ(section.fontEditor()->sizeEditor()->field()->lineEdit()->text(),
                  WidgetFontSizeFormatter{}.text(cue->textFormat()->fontSize().rawValue));
    }
}

TEST_F(WidgetSectionsTest, AFontSizeEditRedrawsTheWidgetsLayerOnce) {
    // The Eos cue widget draws while its connection is off too.
    ASSERT_TRUE(test::spinUntil([&] {
        for (const auto& entry : sink->entries())
            if (entry.id == cue->id()) return true;
        return false;
    }, 3s));
    // Entries pile up in the sink, so a redraw of the cue shows as one more entry with its id and
    // layers of other widgets do not disturb the count.
    auto layersOfCue = [&] {
        std::size_t n = 0;
        for (const auto& entry : sink->entries()) n += entry.id == cue->id() ? 1 : 0;
        return n;
    };
    // Lets the drawing caused by the set-up come to rest, so that the base count does not miss a
    // layer which would later pass for a result of the edit.
    test::spinFor(300ms);
    const auto before = layersOfCue();
    WidgetFormatSection section(std::make_shared<WidgetFormatProxy>(WidgetSelection{cue}));
    section.fontEditor()->sizeEditor()->presetAction(WidgetFontSize::Preset::pt72)->trigger();
    // The first wait proves that a redraw comes at all, the second leaves time for a surplus one.
    // Only then does the comparison with before + 1 rule out both a missing and a doubled redraw.
    ASSERT_TRUE(test::spinUntil([&] { return layersOfCue() > before; }, 3s));
    test::spinFor(500ms);
    EXPECT_EQ(layersOfCue(), before + 1);
    // The newest layer must be the cue's as well, so no other widget was drawn after the edit's
    // own redraw.
    const auto& last = sink->entries().back();
    ASSERT_EQ(last.id, cue->id());
}

TEST_F(WidgetSectionsTest, DifferingFormatValuesShowAsMixed) {
    cue->textFormat()->setFont(WidgetFont::menlo);
    elapsed->textFormat()->setFont(WidgetFont::arial);
    cue->textFormat()->setFontSize({24});
    elapsed->textFormat()->setFontSize({36});
    elapsed->textFormat()->setUnderline(true);
    cue->alignable()->setWrapping(WidgetWrapping::overflow);
    elapsed->alignable()->setWrapping(WidgetWrapping::wrap);
    WidgetFormatSection section(std::make_shared<WidgetFormatProxy>(both()));
    auto* font = section.fontEditor();
    EXPECT_EQ(font->fontRow()->label()->text(), text("WIDGET_COMMON_FONT_LABEL", true));
    EXPECT_TRUE(font->fontPicker()->showsMixed());
    EXPECT_EQ(font->sizeEditor()->label()->text(), text("WIDGET_COMMON_FONT_SIZE_LABEL", true));
    EXPECT_EQ(font->sizeEditor()->field()->lineEdit()->text(), "24") << "the first widget's size";
    EXPECT_EQ(font->sizeEditor()->field()->lineEdit()->placeholderText(), mixedPlaceholder());
    // The check marks follow the size in the field, the first widget's 24, and not the other's 36.
    // Two presets are expected at 24, pt24 and extraLarge. Going through the whole list also
    // catches a mark on a preset that should have none.
    for (const auto preset : WidgetFontSize::allPresets()) {
        const bool expected = preset == WidgetFontSize::Preset::pt24 || preset == WidgetFontSize::Preset::extraLarge;
        EXPECT_EQ(font->sizeEditor()->presetChecked(preset), expected) << WidgetFontSize::title(preset).toStdString();
        // The menu entry carries its mark in a property of its own, which has to agree with what
        // the editor reports.
        EXPECT_EQ(font->sizeEditor()->presetAction(preset)->property("checkMark").toBool(), expected);
    }
    // One differing switch is enough to mark the row that holds them: underline is on for one
    // widget only, while bold agrees at off and so stays plainly unchecked.
    EXPECT_EQ(font->decorationRow()->label()->text(), text("WIDGET_COMMON_DECORATION_LABEL", true));
    EXPECT_EQ(font->boldToggle()->checkState(), Qt::Unchecked);
    EXPECT_EQ(font->underlineToggle()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(section.wrappingRow()->label()->text(), text("WIDGET_COMMON_WRAPPING_LABEL", true));
    EXPECT_TRUE(section.wrappingPicker()->showsMixed());

    // Choosing a mode and a font sets both; the marks go.
    pick(section.wrappingPicker(), 1);
    // Row 1 of this picker is truncate, a mode neither widget had before: the cue was at overflow
    // and the elapsed widget at wrap. The widgets are read without settle(), so the choice must be
    // written at once.
    EXPECT_EQ(cue->alignable()->wrapping(), WidgetWrapping::truncate);
    EXPECT_EQ(elapsed->alignable()->wrapping(), WidgetWrapping::truncate);
    // Row 0 is Arial, which the elapsed widget already uses. Only the cue really changes, from
    // Menlo, and that must be enough for the mark to go. The labels are read after settle(), once
    // the refresh has run.
    pick(font->fontPicker(), 0);
    settle();
    EXPECT_EQ(font->fontRow()->label()->text(), text("WIDGET_COMMON_FONT_LABEL"));
    EXPECT_EQ(font->fontPicker()->currentText(), "Arial");
    EXPECT_EQ(section.wrappingRow()->label()->text(), text("WIDGET_COMMON_WRAPPING_LABEL"));
    // A size that is no preset checks none; 13.5 is written as such and checks micro.
    cue->textFormat()->setFontSize({20});
    elapsed->textFormat()->setFontSize({20});
    settle();
    for (const auto preset : WidgetFontSize::allPresets()) EXPECT_FALSE(font->sizeEditor()->presetChecked(preset));
    cue->textFormat()->setFontSize({13.5});
    elapsed->textFormat()->setFontSize({13.5});
    settle();
    EXPECT_EQ(font->sizeEditor()->field()->lineEdit()->text(), "13.5");
    EXPECT_TRUE(font->sizeEditor()->presetChecked(WidgetFontSize::Preset::micro));
}

// The size field writes and reads sizes in the operator's own locale, as the
// preset menu names them.
TEST_F(WidgetSectionsTest, TheSizeFieldWritesTheSizeInTheOperatorsLocale) {
    // Takes the current default locale when it is made and puts it back when the test ends,
    // whichever way it ends. It has to exist before the setDefault call below, or it would
    // remember German.
    struct LocaleGuard {
        QLocale before;
        ~LocaleGuard() { QLocale::setDefault(before); }
    } guard;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    cue->textFormat()->setFontSize({13.5});
    WidgetFormatSection section(std::make_shared<WidgetFormatProxy>(WidgetSelection{cue}));
    section.show();
    QLineEdit* field = section.fontEditor()->sizeEditor()->field()->lineEdit();
    EXPECT_EQ(field->text(), "13,5");
    // Only the first four characters are compared: they are the size, 13,5, and what follows in
    // the menu title is of no concern here.
    EXPECT_EQ(section.fontEditor()->sizeEditor()->presetAction(WidgetFontSize::Preset::micro)->text().left(4), "13,5");
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "22,5");
    QTest::keyClick(field, Qt::Key_Return);
    // Read straight after Return, with no settle() between: the commit writes to the widget
    // directly, and only the way back into the section is queued.
    EXPECT_EQ(cue->textFormat()->fontSize().rawValue, 22.5);
    // A text that is no number writes nothing and says nothing; the stored
    // size shows again.
    field->selectAll();
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(cue->textFormat()->fontSize().rawValue, 22.5);
    EXPECT_EQ(field->text(), "22,5");
    // A whole number is written without a decimal part, so the field reads 27 and not 27,0. The
    // change comes from outside the field, hence the settle() before reading.
    cue->textFormat()->setFontSize({27});
    settle();
    EXPECT_EQ(field->text(), "27");
}

TEST_F(WidgetSectionsTest, TheFontPickerListsTheFontsByName) {
    WidgetFormatSection section(std::make_shared<WidgetFormatProxy>(WidgetSelection{cue}));
    QStringList names;
    for (int i = 0; i < section.fontEditor()->fontPicker()->count(); ++i)
        names << section.fontEditor()->fontPicker()->itemText(i);
    // The order counts as much as the names, because other tests choose by row: row 0 has to be
    // Arial and row 1 Avenir.
    EXPECT_EQ(names, (QStringList{"Arial", "Avenir", "Courier New", "Gill Sans", "Helvetica", "Menlo"}));
}

TEST_F(WidgetSectionsTest, TheFormatSectionIsThereOnlyForWidgetsWithATextFormatOrAlignment) {
    // A widget that has no text format to offer. A single one in the selection takes both sections
    // away, even beside a cue that has everything; an empty selection, on the other hand, keeps
    // them.
    auto image = std::make_shared<OpaqueWidget>(WidgetKind::staticImage, nlohmann::ordered_json{{"enabled", true}},
                                                WidgetMigrationIds{});
    struct Case {
        const char* name;
        WidgetSelection widgets;
        bool present;
    };
    const std::vector<Case> cases{
        {"one text widget", {cue}, true},
        {"nothing selected", {}, true},
        {"an image among them", {cue, image}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        // The host owns both sections and deletes them at the end of each round, so the plain
        // references stay valid for the whole body of the loop.
        auto& format = *new WidgetFormatSection(std::make_shared<WidgetFormatProxy>(c.widgets), &host);
        auto& color = *new WidgetColorSection(std::make_shared<WidgetColorProxy>(c.widgets), &host);
        // isVisible() is true only when the parents are shown too, so the host has to be shown
        // before the checks. Showing a parent leaves alone a child that was hidden explicitly, so
        // an absent section must have hidden itself.
        host.show();
        EXPECT_EQ(format.isPresent(), c.present);
        EXPECT_EQ(format.isVisible(), c.present);
        EXPECT_EQ(color.isPresent(), c.present);
        EXPECT_EQ(color.isVisible(), c.present);
        // A section that is absent need not have built its editors, so they are looked at only for
        // the present ones.
        if (!c.present) continue;
        EXPECT_TRUE(format.fontEditor());
        EXPECT_TRUE(format.alignmentSelector());
        EXPECT_EQ(format.alignmentSelector()->label()->text(), text("WIDGET_COMMON_ALIGNMENT_LABEL"));
        EXPECT_EQ(format.fontEditor()->fontRow()->label()->text(), text("WIDGET_COMMON_FONT_LABEL"));
    }
}

// ---- Alignment selector ----

TEST_F(WidgetSectionsTest, TheAlignmentCellsShowWhatTheWidgetsUse) {
    // The three colours a cell can have: the accent when every selected widget uses that
    // alignment, the accent at 60 percent when only some do, and the placeholder colour when none
    // does. They come from the palette of a fresh widget, so the test follows the platform's
    // theme.
    const QColor accent = QWidget().palette().color(QPalette::Highlight);
    QColor faded = accent;
    faded.setAlphaF(0.6f);
    const QColor secondary = QWidget().palette().color(QPalette::PlaceholderText);
    struct Case {
        const char* name;
        std::vector<WidgetAlignment> alignments; // one per selected widget
        bool marked;
        std::vector<WidgetAlignment> full;
        std::vector<WidgetAlignment> partly;
    };
    using A = WidgetAlignment;
    const std::vector<Case> cases{
        {"one widget", {A::center}, false, {A::center}, {}},
        {"two that agree", {A::bottom, A::bottom}, false, {A::bottom}, {}},
        {"two corners", {A::topLeading, A::bottomTrailing}, true, {}, {A::topLeading, A::bottomTrailing}},
        {"none selected", {}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetSelection widgets{cue, elapsed};
        // Cuts the pair down to the number of alignments in the case: one entry leaves the cue
        // alone, no entry leaves nothing. A case must not list more than two, since growing the
        // list would add null widgets.
        widgets.resize(c.alignments.size());
        std::vector<WidgetAlignableCommon*> sources;
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            widgets[i]->alignable()->setAlignment(c.alignments[i]);
            sources.push_back(widgets[i]->alignable());
        }
        WidgetAlignmentSelector selector(sources);
        selector.show();
        EXPECT_EQ(selector.label()->text(), text("WIDGET_COMMON_ALIGNMENT_LABEL", c.marked));
        // Each cell is checked, not just the chosen ones. With two corners, topLeading and
        // bottomTrailing are faded and all the others have the placeholder colour; no cell gets
        // the full accent, as the widgets share none.
        for (const auto alignment : allWidgetAlignments()) {
            const bool full = std::count(c.full.begin(), c.full.end(), alignment) > 0;
            const bool partly = std::count(c.partly.begin(), c.partly.end(), alignment) > 0;
            EXPECT_EQ(selector.cellColor(alignment), full ? accent : partly ? faded : secondary)
                << static_cast<int>(alignment);
        }
        // The grid: the cell in row r and column c is alignment 3r + c + 1.
        for (const auto alignment : allWidgetAlignments()) {
            const QPoint at = selector.cell(alignment)->geometry().center();
            // Whole-number division turns a cell's centre into a third of the grid. In the 80 by
            // 80 grid a centre at (40, 40) gives 120 / 80 = 1 for both row and column, so the
            // middle cell must be alignment 3 + 1 + 1 = 5.
            const int r = at.y() * 3 / selector.grid()->height();
            const int col = at.x() * 3 / selector.grid()->width();
            EXPECT_EQ(static_cast<int>(alignment), 3 * r + col + 1);
        }
        EXPECT_EQ(selector.grid()->size(), QSize(80, 80));

        // A click sets it on every widget, and it is then the common one.
        QTest::mouseClick(selector.cell(A::top), Qt::LeftButton);
        for (const auto& w : widgets) EXPECT_EQ(w->alignable()->alignment(), A::top);
        // With nothing selected the click has no widget to write to, so no cell can become the
        // common one. The click itself must still do no harm, and the label must stay without a
        // mark.
        if (!widgets.empty()) { EXPECT_EQ(selector.cellColor(A::top), accent); }
        EXPECT_EQ(selector.label()->text(), text("WIDGET_COMMON_ALIGNMENT_LABEL"));
    }
}

TEST_F(WidgetSectionsTest, ClickingTheCommonAlignmentReportsNothing) {
    cue->alignable()->setAlignment(WidgetAlignment::trailing);
    test::spinFor(300ms);
    // Setting the alignment above reports to the document as well. The flag is lowered after the
    // wait, and the counter below starts only now, so both see nothing but the clicks.
    device.setNeedsSave(false);
    WidgetAlignmentSelector selector({cue->alignable()});
    test::SignalCount changes(cue->alignable(), &WidgetAlignableCommon::alignmentChanged);
    QTest::mouseClick(selector.cell(WidgetAlignment::trailing), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(documentStaysUnchanged());
    // The counter-check: a click on another cell must raise both the count and the flag. Without
    // it, a counter or flag that never reacts would pass the first half too.
    QTest::mouseClick(selector.cell(WidgetAlignment::leading), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(documentChanged());
}

// ---- Colour section ----

TEST_F(WidgetSectionsTest, TheColourSectionShowsAndEditsTheSelectedWidgetsColours) {
    // Two widgets' backgrounds and what the section should make of them. The row is marked as soon
    // as colour or style differs. The colour well is enabled once at least one widget draws a
    // background, so none beside glow enables it.
    struct Case {
        const char* name;
        StoredColor firstBackground;
        WidgetBackground firstStyle;
        StoredColor secondBackground;
        WidgetBackground secondStyle;
        bool backgroundMarked;
        std::optional<int> shownStyle; // none: mixed
        bool colourEnabled;
    };
    const StoredColor black{0, 0, 0, 1};
    const StoredColor red{1, 0, 0, 1};
    // Style 0 in the picker is none and 2 is fill. In the second case nothing is drawn and yet the
    // row is marked, because the stored colours, black and red, differ all the same.
    const std::vector<Case> cases{
        {"agreeing, no background", black, WidgetBackground::none, black, WidgetBackground::none, false, 0, false},
        {"colours differ, no background", black, WidgetBackground::none, red, WidgetBackground::none, true, 0, false},
        {"none and glow", black, WidgetBackground::none, black, WidgetBackground::glow, true, std::nullopt, true},
        {"both filled", red, WidgetBackground::fill, red, WidgetBackground::fill, false, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cue->textColor()->setTextBackgroundColor(c.firstBackground);
        cue->textColor()->setTextBackgroundStyle(c.firstStyle);
        elapsed->textColor()->setTextBackgroundColor(c.secondBackground);
        elapsed->textColor()->setTextBackgroundStyle(c.secondStyle);
        WidgetColorSection section(std::make_shared<WidgetColorProxy>(both()));
        EXPECT_EQ(section.textColorRow()->label()->text(), text("WIDGET_TEXT_COLOR_LABEL"));
        EXPECT_EQ(section.backgroundRow()->label()->text(), text("WIDGET_COMMON_BACKGROUND_LABEL", c.backgroundMarked));
        // A mixed style has no row of its own, so the index is compared only when the widgets
        // agree.
        EXPECT_EQ(section.backgroundStylePicker()->showsMixed(), !c.shownStyle);
        if (c.shownStyle) { EXPECT_EQ(section.backgroundStylePicker()->currentIndex(), *c.shownStyle); }
        EXPECT_EQ(section.backgroundColorPicker()->isEnabled(), c.colourEnabled);
        // The well shows the first widget's colour even when the pair differs: black in the case
        // of black and red.
        EXPECT_EQ(section.backgroundColorPicker()->shownColor(), c.firstBackground);
    }

    // Nothing selected: white text, no marks, no background colour to pick.
    {
        WidgetColorSection none(std::make_shared<WidgetColorProxy>(WidgetSelection{}));
        ASSERT_TRUE(none.isPresent());
        // The row labels are the only ones: the wells show no title of their own.
        EXPECT_TRUE(none.textColorPicker()->titleLabel()->isHidden());
        EXPECT_TRUE(none.backgroundColorPicker()->titleLabel()->isHidden());
        EXPECT_EQ(none.textColorPicker()->shownColor(), (StoredColor{1, 1, 1, 1}));
        EXPECT_EQ(none.backgroundRow()->label()->text(), text("WIDGET_COMMON_BACKGROUND_LABEL"));
        EXPECT_FALSE(none.backgroundColorPicker()->isEnabled());
    }

    // All at none, then fill: every widget fills and the colour well wakes.
    cue->textColor()->setTextBackgroundStyle(WidgetBackground::none);
    elapsed->textColor()->setTextBackgroundStyle(WidgetBackground::none);
    test::spinFor(300ms);
    device.setNeedsSave(false);
    WidgetColorSection section(std::make_shared<WidgetColorProxy>(both()));
    EXPECT_FALSE(section.backgroundColorPicker()->isEnabled());
    pick(section.backgroundStylePicker(), 2);
    EXPECT_EQ(cue->textColor()->textBackgroundStyle(), WidgetBackground::fill);
    EXPECT_EQ(elapsed->textColor()->textBackgroundStyle(), WidgetBackground::fill);
    // Read without settle(): the well has to follow the chosen style at once, so the operator can
    // go on to the colour.
    EXPECT_TRUE(section.backgroundColorPicker()->isEnabled());
    EXPECT_TRUE(documentChanged());

    // Colours picked in the panels, transparency kept, reach both widgets.
    const StoredColor seeThrough{0.2, 0.4, 0.6, 0.5};
    for (auto* picker : {section.textColorPicker(), section.backgroundColorPicker()}) {
        picker->openPanel();
        // Changing the dialog's current colour makes it report a new one, as a pick in the panel
        // would; no confirming button is pressed.
        picker->panel()->setCurrentColor(seeThrough.toQColor());
    }
    for (const auto& w : both()) {
        // Compared with a tolerance because the colour passes through QColor and the dialog, which
        // keep its parts as whole numbers. In steps of 1/255, for instance, 0.5 becomes 128/255,
        // about 0.502.
        EXPECT_NEAR(w->textColor()->textColor().opacity, 0.5, 0.01);
        EXPECT_NEAR(w->textColor()->textBackgroundColor().blue, 0.6, 0.01);
        EXPECT_NEAR(w->textColor()->textBackgroundColor().opacity, 0.5, 0.01);
    }
    settle();
    EXPECT_EQ(section.textColorRow()->label()->text(), text("WIDGET_TEXT_COLOR_LABEL"));
}

TEST_F(WidgetSectionsTest, AHexColourTypedIntoThePanelIsStoredAsTyped) {
    // Kept for its opacity. A text such as #00ff00 names no transparency, so typing it must leave
    // the stored opacity as it was.
    const StoredColor before = cue->textColor()->textColor();
    WidgetColorSection section(std::make_shared<WidgetColorProxy>(both()));
    section.show();
    auto* picker = section.textColorPicker();
    QTest::mouseClick(picker->well(), Qt::LeftButton);
    ASSERT_NE(picker->panel(), nullptr);
    QLineEdit* hex = nullptr;
    // The dialog offers no accessor for this field, so it is found by what it shows: the line edit
    // whose text begins with a hash sign. This needs the dialog drawn by Qt itself, since a native
    // one has no such child.
    for (auto* edit : picker->panel()->findChildren<QLineEdit*>())
        if (edit->text().startsWith(u'#')) hex = edit;
    ASSERT_NE(hex, nullptr) << "the panel's hex field";
    hex->setFocus();
    hex->selectAll();
    // Key by key, each write reaching the widgets and coming back before the
    // next key: "#00f" is already a colour on the way.
    for (const char key : std::string("#00ff00")) {
        // After the fourth key the text is #00f, which is blue, and the widgets store it. If the
        // refresh then wrote it back as #0000ff, the remaining keys would land in a different
        // text. settle() after each key gives such a rewrite its chance to show.
        QTest::keyClick(hex, key);
        settle();
    }
    EXPECT_EQ(hex->text(), QStringLiteral("#00ff00"));
    for (const auto& w : both()) {
        const StoredColor stored = w->textColor()->textColor();
        // Exact comparison works here because 0 and 1 are the ends of the range and lose nothing
        // in rounding.
        EXPECT_EQ(stored.red, 0);
        EXPECT_EQ(stored.green, 1);
        EXPECT_EQ(stored.blue, 0);
        EXPECT_NEAR(stored.opacity, before.opacity, 1e-6);
    }
    EXPECT_TRUE(documentChanged());
    // A colour set elsewhere still shows in the open panel.
    cue->textColor()->setTextColor(StoredColor{1, 0, 0, 1});
    settle();
    // Only the cue turned red; the other widget is still green. The panel shows the first widget's
    // colour, so it must change although the pair now differs.
    EXPECT_EQ(hex->text(), QStringLiteral("#ff0000"));
    picker->panel()->close();
}

// ---- Elapsed-previous option ----

TEST_F(WidgetSectionsTest, ThePreviousSwitchShowsAndSetsEveryElapsedWidget) {
    // A second elapsed widget that is not added to the composition. The row works on whatever
    // selection it is given, and this test reads the widgets themselves, not the document.
    auto second = EosElapsedWidget::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::center, true);
    struct Case {
        const char* name;
        std::vector<bool> flags;
        bool marked;
        // Both states have their own explanation; with a mixed pair neither would be true for all,
        // so none is shown. An empty selection reads as off.
        std::optional<const char*> caption;
    };
    const std::vector<Case> cases{
        {"one on", {true}, false, "WIDGET_COMMON_ELAPSED_PREVIOUS_ENABLED_INFO"},
        {"one off", {false}, false, "WIDGET_COMMON_ELAPSED_PREVIOUS_DISABLED_INFO"},
        {"on and off", {true, false}, true, std::nullopt},
        {"none", {}, false, "WIDGET_COMMON_ELAPSED_PREVIOUS_DISABLED_INFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<EosElapsedWidget>> widgets{elapsed, second};
        widgets.resize(c.flags.size());
        for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i]->setPrevious(c.flags[i]);
        const auto drawn = previousRow(widgets);
        auto& row = *drawn;
        EXPECT_EQ(row.label()->text(), text("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL", c.marked));
        EXPECT_EQ(row.toggle()->isMixed(), c.marked);
        // The row is never shown on screen, so isVisible() would be false in every case.
        // isVisibleTo() asks whether the caption would show if the row did.
        EXPECT_EQ(row.captionLabel()->isVisibleTo(&row), c.caption.has_value());
        if (c.caption) { EXPECT_EQ(row.captionLabel()->text(), localized(*c.caption)); }
        if (widgets.empty()) continue;
        // One click sets the same flag everywhere; the mark goes and the caption follows.
        row.toggle()->click();
        // The result is read from the first widget because it depends on the start: a switch that
        // is on goes off, one that is off goes on. The others then have to match it.
        const bool now = widgets.front()->previous();
        for (const auto& w : widgets) EXPECT_EQ(w->previous(), now);
        if (c.marked) { EXPECT_TRUE(now) << "a mixed switch turns on"; }
        EXPECT_EQ(row.label()->text(), text("WIDGET_COMMON_ELAPSED_PREVIOUS_LABEL"));
        EXPECT_EQ(row.captionLabel()->text(), localized(now ? "WIDGET_COMMON_ELAPSED_PREVIOUS_ENABLED_INFO"
                                                            : "WIDGET_COMMON_ELAPSED_PREVIOUS_DISABLED_INFO"));
    }
}

// ---- Custom style ----

class CustomStyleTest : public WidgetSectionsTest {
protected:
    void SetUp() override {
        WidgetSectionsTest::SetUp();
        // A fatal failure in the base SetUp only ends that function. Going on would use the cue
        // pointer although it may be null.
        if (HasFatalFailure()) return;
        other = EosCueWidget::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::center, true);
        // setWidgets takes the complete list, so the present one is copied, extended and handed
        // back. As part of the composition, the second cue belongs to the document like the first.
        composition->setWidgets([&] {
            auto list = composition->widgets();
            list.push_back(other);
            return list;
        }());
        set(*cue, {number, hyphen, label});
        set(*other, {number});
        test::spinFor(300ms);
        device.setNeedsSave(false);
    }
    // Replaces the whole list. The raw ids are wrapped with the widget's own family, so they have
    // to be ids which that family knows.
    static void set(Widget& w, std::vector<std::int64_t> raws) {
        w.customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(w.customStyle()->family(), raws));
    }
    // Finds an entry by the raw id in its data, not by its title, which depends on the language.
    // Gives null when the piece is not offered, so callers must ask only for pieces that are.
    static QAction* menuItem(QMenu* menu, std::int64_t raw) {
        for (auto* action : menu->actions())
            if (action->data().toLongLong() == raw) return action;
        return nullptr;
    }
    // The cue comes first with three pieces and the other widget has one, so the pair starts out
    // mixed and the views show the cue's three.
    WidgetSelection pair() const { return {cue, other}; }
    // Raw ids of the pieces used here. The colon is in neither starting list, which makes it the
    // one to add.
    static constexpr std::int64_t number = 5, hyphen = 101, colon = 103, label = 6;
    std::shared_ptr<EosCueWidget> other;
};

// The cast is there only to reach customStyle() from a const widget; the ids are read and nothing
// is changed through it.
std::vector<std::int64_t> ids(const Widget& w) { return const_cast<Widget&>(w).customStyle()->encodeIds(); }

TEST_F(CustomStyleTest, TheStripShowsTheFirstWidgetsPiecesAndEditsGiveEveryWidgetTheSameList) {
    WidgetCustomStyleView view(pair(), true);
    view.resize(500, 80);
    view.show();
    auto* row = view.horizontal();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label()->text(), text("WIDGET_COMMON_CUSTOM_LABEL", true));
    EXPECT_EQ(row->previewRow()->label()->text(), text("WIDGET_COMMON_CUSTOM_PREVIEW_LABEL", true));
    EXPECT_EQ(row->preview()->text(), cue->customStyle()->subtitle());
    ASSERT_EQ(row->strip()->currentBlocks().size(), 3u);
    // Every piece of the family is offered, in its order, also those in use.
    const auto& family = cue->customStyle()->family().allCases();
    ASSERT_EQ(row->addMenu()->actions().size(), qsizetype(family.size()));
    for (std::size_t i = 0; i < family.size(); ++i)
        EXPECT_EQ(row->addMenu()->actions()[qsizetype(i)]->data().toLongLong(), family[i].rawValue);

    menuItem(row->addMenu(), colon)->trigger();
    // The second widget held just the number. Adding does not append to its own list, which would
    // give number and colon; it receives the first widget's list with the colon at the end.
    const std::vector<std::int64_t> four{number, hyphen, label, colon};
    EXPECT_EQ(ids(*cue), four);
    EXPECT_EQ(ids(*other), four);
    EXPECT_TRUE(documentChanged());
    settle();
    EXPECT_EQ(row->label()->text(), text("WIDGET_COMMON_CUSTOM_LABEL"));
    EXPECT_EQ(row->strip()->currentBlocks().size(), 4u);

    // A piece already there is added again.
    menuItem(row->addMenu(), number)->trigger();
    EXPECT_EQ(ids(*other), (std::vector<std::int64_t>{number, hyphen, label, colon, number}));

    // The hyphen's remove mark removes it from both.
    set(*other, {number});
    settle();
    auto* strip = row->strip();
    const auto hyphenBlock = strip->currentBlocks()[1];
    // The mark's rectangle counts from the same origin as the content widget's position, while
    // mouseClick wants a point inside that widget. Taking off pos() converts one into the other,
    // also when the content is scrolled.
    const QPoint button = strip->removeButtonRect(hyphenBlock).center().toPoint() - strip->widget()->pos();
    QTest::mouseClick(strip->widget(), Qt::LeftButton, {}, button);
    // Removal goes by the chip and not by the kind of piece: only the entry at index 1 goes, and
    // the number that occurs twice stays twice. The second widget had been cut back to one piece
    // and gets the full result.
    EXPECT_EQ(ids(*cue), (std::vector<std::int64_t>{number, label, colon, number}));
    EXPECT_EQ(ids(*other), ids(*cue));
    EXPECT_EQ(strip->currentBlocks().size(), 4u);
}

TEST_F(CustomStyleTest, ATapOnAChipWritesNothing) {
    WidgetCustomStyleView view(pair(), true);
    view.resize(500, 80);
    view.show();
    auto* strip = view.horizontal()->strip();
    ASSERT_EQ(strip->currentBlocks().size(), 3u);
    // A press and a release on a chip's label, no movement between them.
    const auto chip = strip->chipRect(strip->currentBlocks()[1]);
    // Six pixels in from the left edge, at half height: on the label and away from the remove
    // mark, which would delete the piece.
    const QPoint onLabel = (chip.topLeft() + QPointF(6, chip.height() / 2)).toPoint() - strip->widget()->pos();
    QTest::mousePress(strip->widget(), Qt::LeftButton, {}, onLabel);
    EXPECT_FALSE(strip->draggedBlock()) << "no drag before the pointer moves";
    QTest::mouseRelease(strip->widget(), Qt::LeftButton, {}, onLabel);
    settle();
    // The lists differ, which makes a stray write visible. Had the release counted as a finished
    // drag, the second widget would now hold the cue's three pieces.
    EXPECT_EQ(ids(*cue), (std::vector<std::int64_t>{number, hyphen, label}));
    EXPECT_EQ(ids(*other), (std::vector<std::int64_t>{number})) << "the other widget keeps its own pieces";
    test::spinFor(400ms);
    EXPECT_FALSE(device.needsSave());
}

TEST_F(CustomStyleTest, ADragReordersEveryWidgetAndADragBackRebuildsNothing) {
    set(*other, {number, hyphen, label});
    WidgetCustomStyleView view(pair(), true);
    view.resize(500, 80);
    view.show();
    auto* strip = view.horizontal()->strip();
    // The first chip dragged past the end.
    strip->dragChanged(strip->currentBlocks()[0], 1000);
    // The chip is looked up again by its id, because the drag has moved it since it was first read
    // and dragEnded needs its present state. This works only while a drag is running; otherwise
    // draggedBlock() is empty.
    strip->dragEnded(*std::find_if(strip->currentBlocks().begin(), strip->currentBlocks().end(),
                                   [&](const auto& b) { return b.id == *strip->draggedBlock(); }));
    const std::vector<std::int64_t> moved{hyphen, label, number};
    EXPECT_EQ(ids(*cue), moved);
    EXPECT_EQ(ids(*other), moved);
    settle();
    // Laid out afresh in the new order.
    const auto rebuilt = strip->currentBlocks();
    ASSERT_EQ(rebuilt.size(), 3u);
    // A chip's location is its centre, so the first one in a fresh layout sits at half its own
    // width from the left edge.
    EXPECT_EQ(rebuilt[0].location.x(), rebuilt[0].width / 2);

    // Back where it was: the same pieces, the same chips.
    const auto start = rebuilt[1];
    // Three pixels are a drag, but too short to pass a neighbour, so the order stays hyphen,
    // label, number when the chip is let go.
    strip->dragChanged(start, 3);
    auto dragged = *std::find_if(strip->currentBlocks().begin(), strip->currentBlocks().end(),
                                 [&](const auto& b) { return b.id == start.id; });
    strip->dragEnded(dragged);
    settle();
    EXPECT_EQ(ids(*cue), moved);
    // The id tells an old chip from a rebuilt one: the order alone would look the same after a
    // needless new layout.
    EXPECT_EQ(strip->currentBlocks()[1].id, start.id) << "no new layout";
}

TEST_F(CustomStyleTest, TheLastPieceHasNoRemoveMarkButTheListDeletesIt) {
    set(*cue, {number});
    WidgetCustomStyleView view({cue}, true);
    auto* strip = view.horizontal()->strip();
    ASSERT_EQ(strip->currentBlocks().size(), 1u);
    // The strip refuses to remove the only piece, while the compact list further down may empty
    // the widget completely.
    EXPECT_FALSE(strip->isRemovable(strip->currentBlocks()[0].customComponent));

    // The compact size swaps the strip for a navigation row and a list. The horizontal row is gone
    // after this, so the strip pointer taken from it must not be used any more.
    view.setHorizontalSizeClass(HorizontalSizeClass::compact);
    EXPECT_FALSE(view.horizontal());
    ASSERT_TRUE(view.navigationRow() && view.vertical());
    EXPECT_EQ(view.navigationRow()->findChild<QLabel*>("rowLabel")->text(), text("WIDGET_COMMON_CUSTOM_LABEL"));
    EXPECT_EQ(view.navigationRow()->findChild<QLabel*>("rowValue")->text(),
              localized("WIDGET_COMMON_CUSTOM_BUTTON_TITLE"));
    view.show();
    QTest::mouseClick(view.navigationRow(), Qt::LeftButton);
    auto* list = view.vertical();
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->list()->count(), 1);
    // Deleting works on the selection, so the button is enabled only now; once the list is empty
    // it has to be disabled again.
    list->list()->item(0)->setSelected(true);
    ASSERT_TRUE(list->deleteButton()->isEnabled());
    list->deleteButton()->click();
    EXPECT_TRUE(ids(*cue).empty());
    EXPECT_EQ(list->list()->count(), 0);
    EXPECT_TRUE(list->preview()->text().isEmpty());
    EXPECT_FALSE(list->deleteButton()->isEnabled());
    list->backButton()->click();
    EXPECT_TRUE(view.navigationRow()->isVisible());
}

TEST_F(CustomStyleTest, TheListMovesAndAddsForEveryWidget) {
    WidgetCustomStyleView view(pair(), true);
    view.setHorizontalSizeClass(HorizontalSizeClass::compact);
    auto* list = view.vertical();
    ASSERT_EQ(list->list()->count(), 3);
    EXPECT_EQ(list->previewLabel()->text(), text("WIDGET_COMMON_CUSTOM_PREVIEW_LABEL", true));
    // The target counts positions before the piece is taken out, so 3 means behind the last of
    // three: number, hyphen, label becomes hyphen, label, number.
    list->moveOffsets({0}, 3);
    EXPECT_EQ(ids(*cue), (std::vector<std::int64_t>{hyphen, label, number}));
    EXPECT_EQ(ids(*other), ids(*cue));
    // Index 2 is the number after the move above. One step up takes it past the label, and the
    // second widget must follow although only the list was touched.
    list->list()->item(2)->setSelected(true);
    list->moveUpButton()->click();
    EXPECT_EQ(ids(*other), (std::vector<std::int64_t>{hyphen, number, label}));
    menuItem(list->addMenu(), colon)->trigger();
    EXPECT_EQ(ids(*cue), (std::vector<std::int64_t>{hyphen, number, label, colon}));
    EXPECT_EQ(ids(*other), ids(*cue));
    settle();
    EXPECT_EQ(list->list()->count(), 4);
    EXPECT_EQ(list->list()->item(3)->text(), cue->customStyle()->components()[3].label.resolved());
}

TEST_F(CustomStyleTest, AnInvisibleOrEmptySelectionShowsAndAddsNothing) {
    QWidget host;
    // Built with the visible flag off. The host is shown, so only the view itself can be what
    // keeps it hidden, and it must not build its row either.
    auto& hidden = *new WidgetCustomStyleView(pair(), false, &host);
    host.show();
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(hidden.horizontal());

    WidgetCustomStyleView empty({}, true);
    ASSERT_TRUE(empty.horizontal());
    EXPECT_EQ(empty.horizontal()->label()->text(), text("WIDGET_COMMON_CUSTOM_LABEL"));
    EXPECT_TRUE(empty.horizontal()->preview()->text().isEmpty());
    // The pieces on offer come from the family of the selected widgets; with no widget there is no
    // family, so the menu is empty while the row itself exists.
    EXPECT_TRUE(empty.horizontal()->addMenu()->actions().isEmpty());
    EXPECT_FALSE(empty.horizontal()->strip()->isVisibleTo(empty.horizontal()));
}

// ---- Showing writes nothing; outside edits show ----

TEST_F(WidgetSectionsTest, SettingUpAndPassingThroughTheSectionsWritesNothing) {
    // The pair differs on purpose. A section that wrote back what it shows would level the sizes
    // to 24 or the text colours to red, which equal values would hide.
    cue->textFormat()->setFontSize({24});
    elapsed->textFormat()->setFontSize({36});
    cue->textColor()->setTextColor(StoredColor{1, 0, 0, 1});
    test::spinFor(300ms);
    device.setNeedsSave(false);
    // Counters on each signal an edit of these widgets could send. They are connected after the
    // values above are set and before any section exists, so they see just what building, using
    // and closing the sections causes.
    std::vector<std::unique_ptr<test::SignalCount>> counts;
    for (const auto& w : both()) {
        counts.push_back(std::make_unique<test::SignalCount>(w->textFormat(), &WidgetTextFormatCommon::textFormatChanged));
        counts.push_back(std::make_unique<test::SignalCount>(w->textColor(), &WidgetTextColorCommon::textColorChanged));
        counts.push_back(std::make_unique<test::SignalCount>(w->alignable(), &WidgetAlignableCommon::alignmentChanged));
        counts.push_back(std::make_unique<test::SignalCount>(w->alignable(), &WidgetAlignableCommon::wrappingChanged));
        counts.push_back(std::make_unique<test::SignalCount>(w->customStyle(), &WidgetCustomStyleCommon::componentsChanged));
    }
    counts.push_back(std::make_unique<test::SignalCount>(elapsed.get(), &EosElapsedWidget::previousChanged));
    // Made here and shared with the sections, so that the counters below watch the very sources
    // the sections write through, and those sources outlive the sections.
    auto formatProxy = std::make_shared<WidgetFormatProxy>(both());
    auto colorProxy = std::make_shared<WidgetColorProxy>(both());
    for (const auto& source : *formatProxy->decorationSources())
        counts.push_back(std::make_unique<test::SignalCount>(source.get(), &WidgetTextFormatSource::textFormatChanged));
    for (const auto& source : *colorProxy->colorSources())
        counts.push_back(std::make_unique<test::SignalCount>(source.get(), &WidgetTextColorSource::textColorChanged));
    {
        // The host lives in a block of its own, so the sections are already destroyed when the
        // counters are read; a write made while closing would be counted too.
        QWidget host;
        auto* format = new WidgetFormatSection(formatProxy, &host);
        new WidgetColorSection(colorProxy, &host);
        new WidgetCustomStyleView(both(), true, &host);
        // The row comes without a parent and owned by the pointer; releasing it and setting the
        // parent hands it to the host, which then deletes it with the others.
        previousRow({elapsed}).release()->setParent(&host);
        host.show();
        settle();
        // Return in the untouched size field and leaving it commit nothing.
        auto* field = format->fontEditor()->sizeEditor()->field();
        // The field shows the cue's 24 while the elapsed widget has 36. If Return committed the
        // shown text, 24 would be written to both. The direct commit() after it stands for leaving
        // the field.
        field->lineEdit()->setFocus();
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        field->commit();
        // Opening the colour panel is no pick.
        host.findChild<MultiColorPicker*>()->openPanel();
        settle();
    }
    // Not a single signal may have been sent, not even one that carried the old value.
    for (const auto& count : counts) EXPECT_EQ(count->count(), 0);
    EXPECT_EQ(cue->textFormat()->fontSize().rawValue, 24);
    EXPECT_EQ(elapsed->textFormat()->fontSize().rawValue, 36);
    EXPECT_TRUE(documentStaysUnchanged());
}

TEST_F(WidgetSectionsTest, EditsMadeElsewhereShowInTheSections) {
    WidgetFormatSection format(std::make_shared<WidgetFormatProxy>(both()));
    WidgetColorSection color(std::make_shared<WidgetColorProxy>(both()));
    const auto previous = previousRow({elapsed});
    auto* font = format.fontEditor();
    // As the canvas or another editor would.
    for (const auto& w : both()) {
        // Written directly to the widgets, past the sections, which can learn of it only through
        // the widgets' signals.
        w->textFormat()->setFont(WidgetFont::helvetica);
        w->textFormat()->setFontSize({48});
        w->textFormat()->setItalic(true);
        w->alignable()->setAlignment(WidgetAlignment::bottomLeading);
        w->alignable()->setWrapping(WidgetWrapping::wrap);
        w->textColor()->setTextBackgroundStyle(WidgetBackground::fill);
        w->textColor()->setTextBackgroundColor(StoredColor{0, 1, 0, 1});
    }
    // Set on the cue alone, so that bold must show as partial beside italic, which both widgets
    // have; this one difference marks the whole decoration row.
    cue->textFormat()->setBold(true);
    // Turned over from whatever it was, so the switch has to change in any case and the final
    // comparison cannot pass by standing still.
    elapsed->setPrevious(!elapsed->previous());
    settle();
    EXPECT_EQ(font->fontPicker()->currentText(), "Helvetica");
    EXPECT_EQ(font->sizeEditor()->field()->lineEdit()->text(), "48");
    EXPECT_TRUE(font->sizeEditor()->presetChecked(WidgetFontSize::Preset::pt48));
    EXPECT_EQ(font->italicToggle()->checkState(), Qt::Checked);
    EXPECT_EQ(font->boldToggle()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(font->decorationRow()->label()->text(), text("WIDGET_COMMON_DECORATION_LABEL", true));
    EXPECT_EQ(format.alignmentSelector()->commonAlignment(), WidgetAlignment::bottomLeading);
    // Row 2 is wrap in the wrapping picker and, just below, fill in the background picker.
    EXPECT_EQ(format.wrappingPicker()->currentIndex(), 2);
    EXPECT_EQ(color.backgroundStylePicker()->currentIndex(), 2);
    EXPECT_TRUE(color.backgroundColorPicker()->isEnabled());
    EXPECT_EQ(color.backgroundColorPicker()->shownColor(), (StoredColor{0, 1, 0, 1}));
    EXPECT_EQ(previous->toggle()->isChecked(), elapsed->previous());
}

} // namespace
} // namespace widget_sections_test
} // namespace kestrin
