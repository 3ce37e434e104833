#pragma once

// A family's cue and elapsed kinds in the running application, as an
// operator sets them up: each added from the widgets page's add-widget menu,
// which selects it and shows its editor, then edited there: another style
// picked with the keyboard, then custom with a label typed; the elapsed kind
// also switched to the previous cue. The new widgets follow the show's
// connection of their family.
#include "models/layout/composition/Composition.h"
#include "views/composition/CompositionToolbarButtons.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/WidgetForm.h"
#include "views/settings/WidgetsPageRun.h"
#include "views/settings/widgets/SettingsWidgets.h"
#include "views/settings/widgets/SettingsWidgetsDetail.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

namespace kestrin::test {

// The widget the kind's menu item adds to the active composition; none when
// the item is missing, disabled or added nothing.
template <class W>
std::shared_ptr<W> addFromWidgetsMenu(SettingsWidgets& page, Composition& composition) {
    QAction* entry = page.addWidgetButton()->entry(W::staticKind);
    EXPECT_TRUE(entry && entry->isEnabled()) << std::string(widgetClassName(W::staticKind));
    if (!entry || !entry->isEnabled()) return nullptr;
    const auto before = composition.widgets().size();
    entry->trigger();
    EXPECT_EQ(composition.widgets().size(), before + 1) << std::string(widgetClassName(W::staticKind));
    if (composition.widgets().size() != before + 1) return nullptr;
    return std::dynamic_pointer_cast<W>(composition.widgets().back());
}

// The kind's editor once the inspector shows it for this widget alone.
template <class Editor, class W>
Editor* inspectorFor(SettingsHome& settings, const W& widget) {
    using namespace std::chrono_literals;
    Editor* shown = nullptr;
    spinUntil([&] {
        auto* detail = qobject_cast<SettingsWidgetsDetail*>(settings.pageViews(SettingsRootItem::widgets).detail);
        auto* host = detail ? detail->editor() : nullptr;
        shown = host ? qobject_cast<Editor*>(host->kindEditor()) : nullptr;
        if (shown && (!shown->isVisible() || shown->proxy().sources.size() != 1 ||
                      shown->proxy().sources.front().get() != &widget))
            shown = nullptr;
        return shown != nullptr;
    }, 3s);
    return shown;
}

// Down picks the style after the shown one, End the last (custom); the
// custom style's view then shows, and the typed label is the widget's.
template <class W, class Editor>
void pickStylesAndLabel(W& widget, Editor& editor, const QString& label) {
    using namespace std::chrono_literals;
    const auto name = std::string(widgetClassName(W::staticKind));
    MixedPicker* picker = editor.stylePicker();
    ASSERT_NE(picker, nullptr) << name;
    const auto shownStyle = widget.style();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_NE(widget.style(), shownStyle) << name;
    ASSERT_GE(picker->currentIndex(), 0) << name;
    EXPECT_EQ(widget.style(), W::allStyles().at(std::size_t(picker->currentIndex()))) << name;
    QTest::keyClick(picker, Qt::Key_End);
    EXPECT_EQ(widget.style(), W::Style::custom) << name;
    EXPECT_TRUE(spinUntil([&] { return editor.customStyleView() && editor.customStyleView()->isVisible(); }, 2s))
        << name;
    ASSERT_NE(editor.customLabelRow(), nullptr) << name;
    typeAndCommit(editor.customLabelRow()->field()->lineEdit(), label);
    EXPECT_EQ(widget.customLabel(), label) << name;
}

// Both kinds, from the settings window the caller opened. Returns the two
// widgets (none where a step failed) for checks of the family's own.
template <class Cue, class CueEditor, class Elapsed, class ElapsedEditor>
std::pair<std::shared_ptr<Cue>, std::shared_ptr<Elapsed>> addAndEditCueAndElapsed(RunningApplication& app,
                                                                                  const QUuid& connection) {
    SettingsHome* settings = openSettingsPage(*app.window, SettingsRootItem::widgets);
    EXPECT_NE(settings, nullptr);
    Composition* composition = activeComposition(app.document());
    EXPECT_NE(composition, nullptr);
    if (!settings || !composition) return {};
    auto* page = qobject_cast<SettingsWidgets*>(settings->pageViews(SettingsRootItem::widgets).content);
    EXPECT_NE(page, nullptr);
    if (!page) return {};

    const auto cue = addFromWidgetsMenu<Cue>(*page, *composition);
    EXPECT_TRUE(cue);
    if (!cue) return {};
    EXPECT_EQ(cue->connectionId(), std::optional<QUuid>(connection));
    auto* cueEditor = inspectorFor<CueEditor>(*settings, *cue);
    EXPECT_NE(cueEditor, nullptr);
    if (!cueEditor) return {cue, nullptr};
    pickStylesAndLabel(*cue, *cueEditor, QStringLiteral("Deck"));

    const auto elapsed = addFromWidgetsMenu<Elapsed>(*page, *composition);
    EXPECT_TRUE(elapsed);
    if (!elapsed) return {cue, nullptr};
    EXPECT_EQ(elapsed->connectionId(), std::optional<QUuid>(connection));
    auto* elapsedEditor = inspectorFor<ElapsedEditor>(*settings, *elapsed);
    EXPECT_NE(elapsedEditor, nullptr);
    if (!elapsedEditor) return {cue, elapsed};
    EXPECT_FALSE(elapsed->previous());
    EXPECT_NE(elapsedEditor->previousRow(), nullptr);
    if (!elapsedEditor->previousRow()) return {cue, elapsed};
    QTest::mouseClick(elapsedEditor->previousRow()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(elapsed->previous());
    pickStylesAndLabel(*elapsed, *elapsedEditor, QStringLiteral("Since the last cue"));
    EXPECT_TRUE(elapsed->previous()) << "picking a style keeps previous";
    EXPECT_EQ(cue->customLabel(), QStringLiteral("Deck")) << "the elapsed edits stayed on their widget";
    return {cue, elapsed};
}

} // namespace kestrin::test
