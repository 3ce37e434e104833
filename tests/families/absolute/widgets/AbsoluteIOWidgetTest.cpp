// The Absolute I/O widget: the typed names, the stored form, and the texts
// its handler builds from a table of variables.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "families/absolute/widgets/AbsoluteIOWidgetHandler.h"

#include <gtest/gtest.h>

namespace kestrin::absolute_io_widget_test {
using namespace test;

namespace {

using Style = AbsoluteIOWidget::Style;

// By default the widget shows name and state, as the template "%03: %04".
std::shared_ptr<AbsoluteIOWidget> newWidget() {
    return AbsoluteIOWidget::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, true);
}

// Decodes the literals as UTF-8, which keeps the two forms of "é" apart in the test data.
QString s(const char* text) { return QString::fromUtf8(text); }

TEST(AbsoluteIOWidget, TypedNamesAreTrimmedPiecesEachOnce) {
    // In " A , B,A" the pieces are trimmed first, so the last A counts as a repeat and goes. An
    // empty piece is a name like the others: "A,,B" has three names and empty text has one. Case
    // matters, so "b" and "B" both stay.
    const std::pair<const char*, std::vector<QString>> cases[] = {
        {" A , B,A", {s("A"), s("B")}}, {"A,,B", {s("A"), s(""), s("B")}}, {"", {s("")}},
        {"b, B", {s("b"), s("B")}},     {"Door\n, Gate\t", {s("Door"), s("Gate")}},
        // A precomposed and a decomposed "é" are one name; the first form typed stays.
        {"Caf\u00e9, Cafe\u0301", {s("Caf\u00e9")}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(parseIOVariableNames(s(text)), names) << text;

    auto widget = newWidget();
    SignalCount changes(widget.get(), &AbsoluteIOWidget::ioVariableNamesChanged);
    widget->setIOVariableNamesString(s("A,B"));
    widget->setIOVariableNamesString(s("A, B"));
    // "A, B" gives the same names as "A,B", so it does not signal, yet the typed text is replaced
    // by the newer one.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(widget->ioVariableNamesString(), s("A, B"));
    widget->setIOVariableNamesString(s("B,A"));
    // The order of the names counts, so swapping them is a change.
    EXPECT_EQ(changes.count(), 2);
    // Another Unicode form of the same names is no edit.
    widget->setIOVariableNamesString(s("Caf\u00e9, Gate"));
    EXPECT_EQ(changes.count(), 3);
    widget->setIOVariableNamesString(s("Cafe\u0301, Gate"));
    EXPECT_EQ(changes.count(), 3);
    // The text still follows what was typed last, although the names count as unchanged.
    EXPECT_EQ(widget->ioVariableNamesString(), s("Cafe\u0301, Gate"));
    widget->setIOVariableNamesString(s("Cafe, Gate"));
    // Dropping the accent makes a different name, unlike a change of Unicode form.
    EXPECT_EQ(changes.count(), 4);
}

TEST(AbsoluteIOWidget, TheStoredFormReadsBack) {
    auto widget = newWidget();
    EXPECT_EQ(widget->makeFormatterText(), s("%03: %04"));
    widget->setStyle(Style::custom);
    EXPECT_EQ(widget->makeFormatterText(), s("%03: %04"));
    widget->setIOVariableNamesString(s("Door,Gate"));
    const auto json = widget->encode();
    EXPECT_EQ(json.at("customLabel"), "");
    EXPECT_EQ(json.at("ioVariableNames"), nlohmann::ordered_json::array({"Door", "Gate"}));
    EXPECT_FALSE(json.contains("row"));

    auto read = json;
    // A missing custom label reads as empty, while missing variable names, checked below, make the
    // widget unreadable.
    read.erase("customLabel");
    read["style"] = -5;
    read["ioVariableNames"] = {"A", "B"};
    const auto decoded = AbsoluteIOWidget::decode(read, {}, std::nullopt);
    EXPECT_EQ(decoded->style(), Style::nameEnabled);
    EXPECT_EQ(decoded->customLabel(), QString());
    EXPECT_EQ(decoded->ioVariableNames(), (std::vector<QString>{s("A"), s("B")}));
    // The typed text is not stored, so it is rebuilt from the names with bare commas.
    EXPECT_EQ(decoded->ioVariableNamesString(), s("A,B"));
    auto without = json;
    without.erase("ioVariableNames");
    EXPECT_THROW(AbsoluteIOWidget::decode(without, {}, std::nullopt), StoredValueError);
    // A name stored twice, also in two canonical forms, is no readable widget.
    for (const auto& names : {nlohmann::ordered_json::array({"A", "B", "A"}),
                              nlohmann::ordered_json::array({"Caf\u00e9", "Cafe\u0301"})}) {
        auto repeated = json;
        repeated["ioVariableNames"] = names;
        EXPECT_THROW(AbsoluteIOWidget::decode(repeated, {}, std::nullopt), StoredValueError) << names.dump();
    }
}

TEST(AbsoluteIOWidgetHandler, OneEntryPerWatchedName) {
    auto widget = newWidget();
    widget->setIOVariableNamesString(s("Door, Gate, %04, Caf\u00e9"));
    widget->setCustomLabel(s("Stage"));
    auto handler = std::dynamic_pointer_cast<AbsoluteIOWidgetHandler>(
        widget->makeHandler(widget->data(), Resolution(1920, 1080), {}));
    ASSERT_TRUE(handler);
    // The table holds "gate" in lower case while the widget watches "Gate", and a name that looks
    // like a placeholder.
    AbsoluteIOVariables table;
    table.insert(s("Door"), {s("Door"), true});
    table.insert(s("gate"), {s("gate"), false});
    table.insert(s("%04"), {s("%04"), false});
    // The console writes the name decomposed.
    table.insert(s("Cafe\u0301"), {s("Cafe\u0301"), true});
    const QString on = AbsoluteIOWidgetHandler::enabledText();
    const QString off = AbsoluteIOWidgetHandler::disabledText();
    const QString unknown = AbsoluteIOWidgetHandler::unknownText();
    // Fails if the lookup merely returned its key, which the comparisons below would not notice.
    EXPECT_NE(on, s("WIDGET_ABSOLUTE_IO_ENABLED_LABEL"));
    widgetHandlerQueue()->sync([&] {
        // Entries follow the order of the watched names. "Gate" is unknown since lookup minds the
        // case, "%04" stays a name and is not filled in as the state, and the decomposed entry is
        // found but shown in the form the widget has.
        EXPECT_EQ(handler->textFor(table),
                  "Door: " + on + ", Gate: " + unknown + ", %04: " + off + s(", Caf\u00e9: ") + on);
    });

    widget->setStyle(Style::custom);
    // Custom label, name and state, with 104 as the space between them. The label is repeated in
    // each entry.
    widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(absoluteIOCustomComponents(), {5, 104, 3, 104, 4}));
    // Built after the style and pieces are set, since the handler learns of widget edits through
    // the change applied to it.
    auto change = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
    widgetHandlerQueue()->sync([&] {
        change.apply(*handler);
        EXPECT_EQ(handler->textFor(table), "Stage Door " + on + ", Stage Gate " + unknown + ", Stage %04 " + off +
                                               s(", Stage Caf\u00e9 ") + on);
    });
    widget->customStyle()->replaceComponents({});
    change = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
    widgetHandlerQueue()->sync([&] {
        change.apply(*handler);
        // Without pieces the four entries are empty, but the three separators between them remain.
        EXPECT_EQ(handler->textFor(table), s(", , , "));
    });
}

} // namespace

} // namespace kestrin::absolute_io_widget_test
