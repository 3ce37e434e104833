// The multi-value text and number fields, the multi-line editor and the
// labelled text row, driven by keys: what they show for a selection, what
// typing writes, and that showing or passing through a field writes nothing.
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiStepper.h"
#include "views/forms/MultiTextEditor.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NumberFormatter.h"

#include "FormsTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace kestrin {
namespace {

using test::FormItems;
using test::itemsWithNumbers;
using test::itemsWithTexts;
using test::texts;
using test::writes;

const QString mixed = QStringLiteral("Mixed");

// A window holding one control, shown and focused as an operator finds it.
class FieldWindow {
public:
    explicit FieldWindow(QWidget* control) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        // Somewhere for the focus to go when the operator leaves the field.
        other = new QLineEdit(&window);
        other->setObjectName("other");
        layout->addWidget(other);
        window.resize(320, 160);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit* other;
};

void focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

TEST(MultiTextFieldTest, TypingWritesEveryKeystrokeIntoEverySource) {
    struct Case {
        const char* name;
        FormItems items;
        QString shown;
        QString prompt;
        // Keys typed after clearing the field with select-all and backspace
        // (none: the field is left as it is).
        QString typed;
        std::vector<QString> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"agreeing, cleared", itemsWithTexts({"A", "A"}), "A", "Name", QString(), {"", ""}});
    cases.push_back({"agreeing, retyped", itemsWithTexts({"A", "A"}), "A", "Name", "Bo", {"Bo", "Bo"}});
    cases.push_back({"mixed, a letter", itemsWithTexts({"A", "A", "B"}), "", mixed, "x", {"x", "x", "x"}});
    cases.push_back({"mixed, cleared", itemsWithTexts({"A", "B", "A"}), "", mixed, QString(), {"A", "B", "A"}});
    cases.push_back({"one source", itemsWithTexts({"Solo"}), "Solo", "Name", "Duo", {"Duo"}});
    cases.push_back({"no source", itemsWithTexts({}), "", "Name", "lost", {}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* field = new MultiTextField("Name", test::textsOf(c.items), QStringLiteral("Name"));
        FieldWindow window(field);
        EXPECT_EQ(field->lineEdit()->text(), c.shown);
        EXPECT_EQ(field->lineEdit()->placeholderText(), c.prompt);
        focus(field->lineEdit());
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        if (!c.typed.isEmpty()) QTest::keyClicks(field->lineEdit(), c.typed);
        focus(window.other);
        EXPECT_EQ(texts(c.items), c.expected);
    }
}

TEST(MultiTextFieldTest, MixedFieldWritesTheFirstLetterThenFollowsTheCommonText) {
    auto items = itemsWithTexts({"A", "B"});
    auto* field = new MultiTextField("Name", test::textsOf(items));
    for (const auto& item : items) field->refreshOn(item.get(), &test::FormItem::changed);
    FieldWindow window(field);
    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_X);
    EXPECT_EQ(texts(items), (std::vector<QString>{"x", "x"}));
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    // No longer mixed: the empty text is written.
    EXPECT_EQ(texts(items), (std::vector<QString>{"", ""}));
    EXPECT_TRUE(field->lineEdit()->placeholderText().isEmpty());
}

TEST(MultiTextFieldTest, ShowingAndLeavingAFieldWritesNothing) {
    auto items = itemsWithTexts({"A", "B"});
    auto* field = new MultiTextField("Name", test::textsOf(items));
    FieldWindow window(field);
    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
    field->refresh();
    EXPECT_EQ(writes(items), 0);
}

TEST(MultiTextFieldTest, AnOutsideEditShowsAndARefusedTextIsNeverStored) {
    auto items = itemsWithTexts({"console", "console"});
    auto* field = new MultiTextField("Host", test::textsOf(items));
    for (const auto& item : items) field->refreshOn(item.get(), &test::FormItem::changed);
    field->setValidator([](const QString& text) -> std::optional<LocalizedStringResource> {
        if (text.contains(' ')) return LocalizedStringResource{"FORMS_TEST_REFUSAL", "A host has no spaces.", {}};
        return std::nullopt;
    });
    FieldWindow window(field);
    focus(window.other);
    items[0]->setText("desk");
    items[1]->setText("desk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->lineEdit()->text() == "desk"; }));
    // Not being typed in, it shows the start of a text longer than itself.
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 0);

    const int before = writes(items);
    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_End);
    QTest::keyClick(field->lineEdit(), Qt::Key_Space);
    EXPECT_EQ(texts(items), (std::vector<QString>{"desk", "desk"}));
    EXPECT_EQ(writes(items), before);
    EXPECT_TRUE(field->errorLabel()->isVisible());
    EXPECT_EQ(field->errorLabel()->text(), "A host has no spaces.");
    EXPECT_EQ(field->errorLabel()->textFormat(), Qt::PlainText);

    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), "2");
    EXPECT_EQ(texts(items), (std::vector<QString>{"desk2", "desk2"}));
    EXPECT_FALSE(field->errorLabel()->isVisible());
}

TEST(MultiTextFieldTest, ADisabledContainerDrawsTheFieldsFaint) {
    auto items = itemsWithTexts({"A"});
    auto numbers = itemsWithNumbers({1});
    QWidget container;
    auto* text = new MultiTextField("Name", test::textsOf(items), std::nullopt, &container);
    auto* number = new MultiValueTextField("Number", test::numbersOf(numbers), IntegerFormatter(0, 9), std::nullopt,
                                           &container);
    EXPECT_DOUBLE_EQ(text->drawnOpacity(), 1.0);
    container.setEnabled(false);
    EXPECT_DOUBLE_EQ(text->drawnOpacity(), 0.3);
    EXPECT_DOUBLE_EQ(number->drawnOpacity(), 0.3);
    container.setEnabled(true);
    EXPECT_DOUBLE_EQ(number->drawnOpacity(), 1.0);
    // The multi-line editor and the stepper keep the toolkit's own disabled look.
    auto* editor = new MultiTextEditor(test::textsOf(items), std::nullopt, &container);
    auto* stepper = new MultiStepperView(QString(), test::numbersOf(numbers), 0, 9, 1, &container);
    container.setEnabled(false);
    EXPECT_DOUBLE_EQ(editor->drawnOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(stepper->drawnOpacity(), 1.0);
}

TEST(MultiValueTextFieldTest, AMixedFieldShowsTheFirstValueAndWritesOnlyACommittedEdit) {
    auto items = itemsWithNumbers({5, 7});
    auto* field = new MultiValueTextField("Size", test::numbersOf(items), IntegerFormatter(1, 63999));
    FieldWindow window(field);
    EXPECT_EQ(field->lineEdit()->text(), "5");
    EXPECT_EQ(field->lineEdit()->placeholderText(), mixed);

    // Shown, entered, Return and left without an edit: the 7 survives.
    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    focus(window.other);
    field->refresh();
    EXPECT_EQ(test::numbers(items), (std::vector<std::int64_t>{5, 7}));
    EXPECT_EQ(writes(items), 0);

    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field->lineEdit(), "9");
    EXPECT_EQ(writes(items), 0) << "typing alone commits nothing";
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(test::numbers(items), (std::vector<std::int64_t>{9, 9}));
    EXPECT_TRUE(field->lineEdit()->placeholderText().isEmpty());
}

TEST(MultiValueTextFieldTest, ARefusedNumberIsNotWrittenAndTheStoredOneShowsAgain) {
    for (const char* typed : {"abc", "70000", "0", "5.0", ""}) {
        SCOPED_TRACE(typed);
        auto items = itemsWithNumbers({901, 901});
        auto* field = new MultiValueTextField("Universe", test::numbersOf(items), IntegerFormatter(1, 63999));
        FieldWindow window(field);
        focus(field->lineEdit());
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), typed);
        focus(window.other);
        EXPECT_EQ(test::numbers(items), (std::vector<std::int64_t>{901, 901}));
        EXPECT_EQ(writes(items), 0);
        // Nothing is said: the stored number takes the refused text's place.
        EXPECT_EQ(field->lineEdit()->text(), "901");
        EXPECT_TRUE(field->findChildren<QLabel*>().isEmpty());
        focus(field->lineEdit());
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->lineEdit(), "902");
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(test::numbers(items), (std::vector<std::int64_t>{902, 902}));
        EXPECT_EQ(field->lineEdit()->text(), "902");
    }
}

TEST(MultiValueTextFieldTest, PointSizesOfSeveralObjectsSurviveBeingPassedThrough) {
    struct Size : QObject {
        double points;
        int writes = 0;
    };
    std::vector<std::shared_ptr<Size>> sizes;
    for (double points : {24.0, 36.25}) {
        sizes.push_back(std::make_shared<Size>());
        sizes.back()->points = points;
    }
    const auto binding = MultiBinding<double>::over(sizes, [](const Size& s) { return s.points; },
                                                    [](Size& s, double v) { s.points = v, ++s.writes; });
    auto* field = new MultiValueTextField("Size", binding, DecimalFormatter(5, 400, 1));
    FieldWindow window(field);
    EXPECT_EQ(field->lineEdit()->text(), "24");
    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    focus(window.other);
    EXPECT_EQ(sizes[1]->points, 36.25) << "a value the field cannot show exactly is not rounded";
    EXPECT_EQ(sizes[0]->writes + sizes[1]->writes, 0);
    focus(field->lineEdit());
    QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field->lineEdit(), "12.5");
    focus(window.other);
    EXPECT_EQ(sizes[0]->points, 12.5);
    EXPECT_EQ(sizes[1]->points, 12.5);
}

TEST(MultiValueTextFieldTest, WithoutASourceTheFieldIsNotShown) {
    FormItems none;
    auto* field = new MultiValueTextField("Size", test::numbersOf(none), IntegerFormatter(1, 9));
    FieldWindow window(field);
    EXPECT_FALSE(field->lineEdit()->isVisible());
}

TEST(MultiTextEditorTest, EditsTheWholeTextAndFollowsTheFirstSourcesAlignment) {
    auto items = itemsWithTexts({"one", "two"});
    items[0]->alignment = Qt::AlignHCenter;
    items[1]->alignment = Qt::AlignTrailing;
    const auto alignments = MultiBinding<Qt::Alignment>::over(
        items, [](const test::FormItem& item) { return item.alignment; }, [](test::FormItem&, Qt::Alignment) {});
    auto* editor = new MultiTextEditor(test::textsOf(items), alignments);
    FieldWindow window(editor);
    EXPECT_EQ(editor->height(), 70);
    EXPECT_TRUE(editor->editor()->toPlainText().isEmpty());
    EXPECT_EQ(editor->lineAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(editor->editor()->document()->defaultTextOption().alignment(), Qt::AlignHCenter);

    focus(editor->editor());
    QTest::keyClick(editor->editor(), Qt::Key_Q);
    EXPECT_EQ(texts(items), (std::vector<QString>{"q", "q"}));
    QTest::keyClick(editor->editor(), Qt::Key_Return);
    QTest::keyClicks(editor->editor(), "r");
    EXPECT_EQ(texts(items), (std::vector<QString>{"q\nr", "q\nr"}));

    auto plain = itemsWithTexts({"x"});
    MultiTextEditor leading(test::textsOf(plain));
    EXPECT_EQ(leading.lineAlignment(), Qt::AlignLeading);
    EXPECT_EQ(MultiTextEditor(test::textsOf(plain), MultiBinding<Qt::Alignment>()).lineAlignment(), Qt::AlignLeading);
}

// A keystroke writes the text as it stood with the key added: no-break
// spaces and line separators stay what they are in every source.
TEST(MultiTextEditorTest, AKeystrokeKeepsNoBreakSpacesAndLineSeparators) {
    const QString stored = QStringLiteral("Act\u00a01\u2028Scene\u00a02\nFinale");
    auto items = itemsWithTexts({"", ""});
    for (auto& item : items) item->text = stored;
    auto* editor = new MultiTextEditor(test::textsOf(items));
    FieldWindow window(editor);
    editor->refresh();
    EXPECT_EQ(writes(items), 0) << "showing the text writes nothing";

    focus(editor->editor());
    QTest::keyClick(editor->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor->editor(), "!");
    EXPECT_EQ(texts(items), (std::vector<QString>{stored + "!", stored + "!"}));
    const int written = writes(items);
    editor->refresh();
    EXPECT_EQ(writes(items), written) << "the shown text is the stored one";
    EXPECT_EQ(texts(items), (std::vector<QString>{stored + "!", stored + "!"}));
}

TEST(MultiTextEditorTest, AMixedEditorIsEmptyAndWritesNothingUntilTyped) {
    auto items = itemsWithTexts({"a\nb", "c"});
    auto* editor = new MultiTextEditor(test::textsOf(items));
    FieldWindow window(editor);
    focus(editor->editor());
    focus(window.other);
    editor->refresh();
    EXPECT_EQ(writes(items), 0);
    EXPECT_EQ(texts(items), (std::vector<QString>{"a\nb", "c"}));
}

TEST(FormLabeledMultiTextViewTest, TheLabelMarksMixedTextsAndThePromptFollows) {
    struct Case {
        const char* name;
        bool multiline;
        FormItems items;
        QString label;
        QString prompt;
    };
    std::vector<Case> cases;
    cases.push_back({"single, agreeing", false, itemsWithTexts({"Go", "Go"}), "Label", "Cue label"});
    cases.push_back({"single, mixed", false, itemsWithTexts({"Go", "Stop"}), "Label \u2014", mixed});
    cases.push_back({"multi, mixed", true, itemsWithTexts({"Go", "Stop"}), "Label \u2014", QString()});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* row = new FormLabeledMultiTextView(std::nullopt, "Label", "Cue label", c.multiline, test::textsOf(c.items));
        FieldWindow window(row);
        EXPECT_EQ(row->label()->text(), c.label);
        EXPECT_EQ(row->label()->textFormat(), Qt::PlainText);
        if (c.multiline) {
            ASSERT_NE(row->editor(), nullptr);
            focus(row->editor()->editor());
            QTest::keyClick(row->editor()->editor(), Qt::Key_Z);
        } else {
            ASSERT_NE(row->field(), nullptr);
            EXPECT_EQ(row->field()->lineEdit()->placeholderText(), c.prompt);
            focus(row->field()->lineEdit());
            QTest::keyClick(row->field()->lineEdit(), Qt::Key_End);
            QTest::keyClick(row->field()->lineEdit(), Qt::Key_Z);
        }
        // Every source agrees now: the mark goes.
        EXPECT_FALSE(test::textsOf(c.items).isMixed());
        EXPECT_EQ(row->label()->text(), "Label");
    }
}

TEST(FormLabeledMultiTextViewTest, AnEditMadeElsewhereShowsInTheLabelAndTheField) {
    auto items = itemsWithTexts({"Go", "Go"});
    auto* row = new FormLabeledMultiTextView(std::nullopt, "Label", "Cue label", false, test::textsOf(items));
    for (const auto& item : items) row->refreshOn(item.get(), &test::FormItem::changed);
    FieldWindow window(row);
    items[1]->setText("Stop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->label()->text() == "Label \u2014"; }));
    EXPECT_TRUE(row->field()->lineEdit()->text().isEmpty());
    EXPECT_EQ(row->field()->lineEdit()->placeholderText(), mixed);
    items[0]->setText("Stop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->label()->text() == "Label"; }));
    EXPECT_EQ(row->field()->lineEdit()->text(), "Stop");
    EXPECT_EQ(writes(items), 2) << "only the two edits made elsewhere";
}

} // namespace
} // namespace kestrin
