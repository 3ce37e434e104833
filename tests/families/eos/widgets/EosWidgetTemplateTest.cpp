// The texts the Eos widgets give their handlers: templates and list subtitles
// of every style, the custom pieces and the previous mode.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin::eos_widget_template_test {
using namespace test;

namespace {

// Expected texts are looked up under their keys instead of being written out, so the tests do not
// depend on the wording of a translation.
QString L(const char* key) { return localized(key); }

std::shared_ptr<EosCueWidget> cueWidget() {
    return EosCueWidget::make(true, QPointF(0, 0), QSizeF(480, 240), WidgetAlignment::topLeading, true);
}

std::shared_ptr<EosElapsedWidget> elapsedWidget() {
    return EosElapsedWidget::make(true, QPointF(0, 0), QSizeF(480, 240), WidgetAlignment::topLeading, true);
}

// A template mixes fixed words with numbered placeholders: %05 for the cue number, %06 for the
// label, %07 for the progress and %08 for the note. The list subtitle has the same layout but puts
// the name of each part where the template has a placeholder. Cue is followed by a space, Q is
// not.
TEST(EosCueWidgetTemplate, EachStyleGivesItsTemplateAndSubtitle) {
    using S = EosCueWidget::Style;
    const QString cue = L("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE");
    const QString q = L("WIDGET_EOS_COMPONENT_FULL_Q_TITLE");
    const QString number = L("WIDGET_EOS_COMPONENT_FULL_CUE_NUMBER");
    const QString label = L("WIDGET_EOS_COMPONENT_FULL_CUE_LABEL");
    const QString progress = L("WIDGET_EOS_COMPONENT_FULL_CUE_PROGRESS");
    const QString note = L("WIDGET_EOS_COMPONENT_FULL_CUE_NOTE");
    const struct {
        S style;
        QString formatter;
        QString subtitle;
    } cases[] = {
        {S::cueNumber, cue + " %05", cue + " " + number},
        {S::qNumber, q + "%05", q + number},
        {S::cueNumberLabel, cue + " %05 %06", cue + " " + number + " " + label},
        {S::qNumberLabel, q + "%05 %06", q + number + " " + label},
        {S::cueNumberProgress, cue + " %05 %07", cue + " " + number + " " + progress},
        {S::qNumberProgress, q + "%05 %07", q + number + " " + progress},
        {S::cueNumberLabelProgress, cue + " %05 %06 %07", cue + " " + number + " " + label + " " + progress},
        {S::qNumberLabelProgress, q + "%05 %06 %07", q + number + " " + label + " " + progress},
        {S::label, "%06", label},
        {S::progress, "%07", progress},
        {S::note, "%08", note},
    };
    auto w = cueWidget();
    // A new widget shows the default style.
    EXPECT_EQ(w->makeFormatterText(), cue + " %05 %06 %07");
    EXPECT_EQ(w->common().listSubtitle(), cue + " " + number + " " + label + " " + progress);
    // One widget goes through all styles, so this also shows that nothing of the previous style is
    // left in the template or the subtitle.
    for (const auto& c : cases) {
        w->setStyle(c.style);
        EXPECT_EQ(w->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(w->common().listSubtitle(), c.subtitle) << int(c.style);
        EXPECT_EQ(EosCueWidget::subtitle(c.style), c.subtitle);
    }
    // The table has eleven rows. The twelfth style is custom, whose text depends on the pieces and
    // is tested separately.
    EXPECT_EQ(EosCueWidget::allStyles().size(), 12u);
}

// In the custom style the text is built from the pieces in their order. The list number is a
// setting of the widget, so it goes into the template as a plain digit, while the cue number stays
// a placeholder for the handler to fill.
TEST(EosCueWidgetTemplate, CustomPiecesFixTheListNumber) {
    auto w = cueWidget();
    w->setStyle(EosCueWidget::Style::custom);
    // The default pieces: Q title (brief), number, label, progress.
    EXPECT_EQ(w->makeFormatterText(), L("WIDGET_EOS_COMPONENT_BRIEF_Q_TITLE") + "%05%06%07");
    w->setCueList(3);
    // The pieces are the list title, a space, the list number, a slash and the cue number. With
    // list 3 they give the title followed by " 3/%05".
    w->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(eosCueCustomComponents(), {1, 104, 4, 105, 5}));
    EXPECT_EQ(w->makeFormatterText(), L("WIDGET_EOS_COMPONENT_BRIEF_LIST_TITLE") + " 3/%05");
    // The subtitle names the list number piece instead of showing the 3, so it describes the
    // layout and not the current setting.
    EXPECT_EQ(w->common().listSubtitle(),
              L("WIDGET_EOS_COMPONENT_BRIEF_LIST_TITLE") + L("COMMON_COMPONENT_BRIEF_SPACE") +
                  L("WIDGET_EOS_COMPONENT_BRIEF_LIST_NUMBER") + L("COMMON_COMPONENT_BRIEF_FORWARD_SLASH") +
                  L("WIDGET_EOS_COMPONENT_BRIEF_CUE_NUMBER"));
    w->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(eosCueCustomComponents(), {2, 104, 9, 8}));
    EXPECT_EQ(w->makeFormatterText(), L("WIDGET_EOS_COMPONENT_BRIEF_CUE_TITLE") + " %09%08");
    // An empty list gives an empty template. The widget does not go back to its default pieces.
    w->customStyle()->replaceComponents({});
    EXPECT_EQ(w->makeFormatterText(), QString());
    // Leaving the custom style shows the style's own subtitle again.
    w->setStyle(EosCueWidget::Style::note);
    EXPECT_EQ(w->common().listSubtitle(), L("WIDGET_EOS_COMPONENT_FULL_CUE_NOTE"));
}

// The placeholder follows the time format: %04 for ssff, %06 for mmssff and %08 for hhmmssff. The
// previous mode changes only the title in front of it. List styles put the list number into the
// template, but only its name into the subtitle.
TEST(EosElapsedWidgetTemplate, EachStyleGivesItsTemplateAndSubtitleInBothModes) {
    using S = EosElapsedWidget::Style;
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    const QString list = L("WIDGET_EOS_COMPONENT_FULL_LIST_TITLE") + " 12 ";
    const QString listLabel = L("WIDGET_EOS_COMPONENT_FULL_LIST_NUMBER") + " ";
    const QString ssff = L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF");
    const QString mmssff = L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF");
    const QString hhmmssff = L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF");
    const struct {
        S style;
        bool previous;
        QString formatter;
        QString subtitle;
    } cases[] = {
        {S::elapsedssff, false, elapsed + "%04", elapsed + ssff},
        {S::elapsedmmssff, false, elapsed + "%06", elapsed + mmssff},
        {S::elapsedhhmmssff, true, previous + "%08", previous + hhmmssff},
        {S::listElapsedssff, false, list + elapsed + "%04", listLabel + elapsed + ssff},
        {S::listElapsedmmssff, false, list + elapsed + "%06", listLabel + elapsed + mmssff},
        {S::listElapsedhhmmssff, true, list + previous + "%08", listLabel + previous + hhmmssff},
    };
    auto fresh = elapsedWidget();
    EXPECT_EQ(fresh->makeFormatterText(), elapsed + "%04");
    EXPECT_EQ(fresh->common().listSubtitle(), elapsed + ssff);
    for (const auto& c : cases) {
        // Each row starts from a new widget, so a previous mode left on by an earlier row cannot
        // affect the next one.
        auto w = elapsedWidget();
        w->setCueList(12);
        w->setStyle(c.style);
        w->setPrevious(c.previous);
        EXPECT_EQ(w->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(w->common().listSubtitle(), c.subtitle) << int(c.style);
    }
}

// Switching the mode exchanges piece 2 for 52 and back. The other pieces must keep their ids, so
// the list may not simply be built anew.
TEST(EosElapsedWidgetTemplate, PreviousSwapsTheTitlePiecesOnly) {
    auto w = elapsedWidget();
    w->setStyle(EosElapsedWidget::Style::custom);
    // A plain auto makes a copy, which is needed to compare with the list after the change.
    const auto before = w->customStyle()->components();
    SignalCount pieces(w->customStyle(), &WidgetCustomStyleCommon::componentsChanged);
    w->setPrevious(true);
    const auto after = w->customStyle()->components();
    EXPECT_EQ(w->customStyle()->encodeIds(), (std::vector<std::int64_t>{52, 103, 104, 4}));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after[0].id, before[0].id);
    for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i].id, before[i].id) << i;
    EXPECT_EQ(w->makeFormatterText(), L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %04");
    EXPECT_EQ(w->common().listSubtitle(), L("WIDGET_COMMON_COMPONENT_BRIEF_PREVIOUS_ELAPSED_TITLE") +
                                              L("COMMON_COMPONENT_BRIEF_COLON") + L("COMMON_COMPONENT_BRIEF_SPACE") +
                                              L("WIDGET_COMMON_COMPONENT_BRIEF_TIME_FORMAT_SSFF"));
    // The whole exchange is announced once. Setting the same mode again must not signal at all.
    EXPECT_EQ(pieces.count(), 1);
    w->setPrevious(true); // unchanged: nothing happens
    EXPECT_EQ(pieces.count(), 1);
    w->setPrevious(false);
    EXPECT_EQ(w->customStyle()->encodeIds(), (std::vector<std::int64_t>{2, 103, 104, 4}));
    // A list without the title is left as it was.
    w->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(eosElapsedCustomComponents(), {1, 104, 3, 104, 5}));
    const auto plain = w->customStyle()->components();
    w->setCueList(3);
    w->setPrevious(true);
    // With neither title in the list there is nothing to exchange, so the mode changes while the
    // user's own pieces stay untouched.
    EXPECT_EQ(w->customStyle()->components(), plain);
    EXPECT_EQ(w->makeFormatterText(), L("WIDGET_EOS_COMPONENT_FULL_LIST_TITLE") + " 3 %05");
    w->customStyle()->replaceComponents({});
    EXPECT_EQ(w->makeFormatterText(), QString());
}

// Checks that setting a value a widget already has stays silent, and that several quick edits to
// one widget reach the document as a single change.
TEST(EosWidgetChanges, EditsReachTheDocumentOnceAfterTheDebounce) {
    CountingWidgetDocument document;
    auto cue = cueWidget();
    auto elapsed = elapsedWidget();
    Composition composition(&document, QSizeF(1920, 1080), {cue, elapsed}, {}, {});
    SignalCount styles(cue.get(), &CueListTextWidget::styleChanged);
    cue->setStyle(EosCueWidget::Style::cueNumberLabelProgress); // already so: silent
    cue->setCueList(1);
    cue->setCustomLabel(QString());
    // The wait gives a pending change time to arrive. Without it the check for an empty list would
    // pass before the debounce had run out.
    spinFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(document.applied.empty());
    EXPECT_EQ(styles.count(), 0);
    cue->setStyle(EosCueWidget::Style::qNumber);
    cue->setCueList(2);
    cue->setCustomLabel(QStringLiteral("x"));
    elapsed->setPrevious(true);
    // Three edits to the cue widget and one to the elapsed widget make two entries, one per
    // widget.
    ASSERT_TRUE(spinUntil([&] { return document.applied.size() == 2; }));
    // Reaching two is not enough: a late third entry would only show after this further wait.
    spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(document.applied.size(), 2u);
    EXPECT_EQ(styles.count(), 1);
}

} // namespace

} // namespace kestrin::eos_widget_template_test
