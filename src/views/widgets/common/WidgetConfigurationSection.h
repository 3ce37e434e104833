#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"
#include "views/forms/MultiValue.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QString>

class QLabel;

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrin {

class FormLabeledMultiTextView;
class FormRow;
class WidgetCustomStyleView;
enum class HorizontalSizeClass;

// The section that is a kind's whole editor: the style picker, the custom
// style (only while every widget has the custom style), the custom label,
// then the family's own rows. Every row reads the selected widgets afresh
// on each refresh, marks its label while they differ and writes an edit
// into every one of them; showing writes nothing. Main thread.
class WidgetConfigurationSection : public WidgetInspectorSection {
    Q_OBJECT
public:
    struct StyleRow {
        std::int64_t style;
        QString title;
    };
    struct Pattern {
        WidgetSelection widgets;
        // Each widget's style as its stored number.
        MultiBinding<std::int64_t> style;
        // Every style in declaration order, custom last; asked again on each
        // refresh, since a row's wording may follow another setting.
        std::function<std::vector<StyleRow>()> styleRows;
        std::int64_t customStyle = 9999;
        MultiBinding<QString> customLabel;
        // The kind's described values, drawn after the custom label.
        std::vector<WidgetFormField> fields;
        // A kind without styles shows no style picker and always its custom style.
        bool hasStyle = true;
        // A kind whose text is never built from pieces has neither.
        bool hasCustomStyle = true;
        bool hasCustomLabel = true;
        // The described value after whose row the custom label stands; empty: before them all.
        std::string customLabelAfter;
        // A kind whose label row edits another text (a variable pattern) gives
        // its placeholder and a note under it.
        std::optional<QString> customLabelPlaceholder;
        std::optional<QString> customLabelFooter;
    };

    explicit WidgetConfigurationSection(Pattern pattern, QWidget* parent = nullptr);

    // The pattern over a kind without styles: its custom style is the whole
    // template. W has customLabel()/setCustomLabel().
    template <class W>
    static Pattern styleless(const std::vector<std::shared_ptr<W>>& widgets) {
        Pattern made;
        made.widgets.assign(widgets.begin(), widgets.end());
        made.styleRows = [] { return std::vector<StyleRow>{}; };
        made.hasStyle = false;
        made.customLabel = MultiBinding<QString>::over(
            widgets, [](W& w) { return w.customLabel(); }, [](W& w, const QString& text) { w.setCustomLabel(text); });
        if constexpr (requires { W::description().formFields; }) {
            const auto& d = W::description();
            made.fields = d.formFields;
            made.hasCustomStyle = d.editsCustomStyle;
            made.hasCustomLabel = d.editsCustomLabel;
            made.customLabelAfter = d.customLabelAfter;
        }
        return made;
    }

    // The pattern over a kind's widgets: W has style()/setStyle(W::Style),
    // W::allStyles(), customLabel()/setCustomLabel(); rowTitle gives a
    // style's row text.
    template <class W, class RowTitle>
    static Pattern pattern(const std::vector<std::shared_ptr<W>>& widgets, RowTitle rowTitle) {
        Pattern made = styleless(widgets);
        made.hasStyle = true;
        made.style = MultiBinding<std::int64_t>::over(
            widgets, [](W& w) { return static_cast<std::int64_t>(w.style()); },
            [](W& w, std::int64_t raw) { w.setStyle(static_cast<typename W::Style>(raw)); });
        made.styleRows = [rowTitle] {
            std::vector<StyleRow> rows;
            for (auto style : W::allStyles()) rows.push_back({static_cast<std::int64_t>(style), rowTitle(style)});
            return rows;
        };
        made.customStyle = static_cast<std::int64_t>(W::Style::custom);
        return made;
    }

    // Redraws on the pattern's change signals of every widget (styleChanged,
    // customLabelChanged), so edits made elsewhere show.
    template <class W>
    void follow(const std::vector<std::shared_ptr<W>>& widgets) {
        for (const auto& widget : widgets) {
            refreshOn(widget.get(), &W::styleChanged);
            refreshOn(widget.get(), &W::customLabelChanged);
        }
    }
    template <class Sender, class Signal>
    void refreshOn(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &WidgetConfigurationSection::scheduleRefresh);
    }

    // A family row, after the custom label and the rows added before it, or
    // just above before (a family row); refreshed with the section. The
    // section owns it.
    void addFamilyRow(FormRow* row, FormRow* before = nullptr);
    // Every edit of a row ends here: the section shows the new values. The
    // widgets' own setters report the change, after the edit pause.
    void didEdit();
    void refresh();
    void scheduleRefresh();
    // None counts as regular.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);

    const WidgetSelection& widgets() const { return pattern_.widgets; }
    FormRow* styleRow() const { return styleRow_; }
    MixedPicker* stylePicker() const { return stylePicker_; }
    // None while some widget has a preset style.
    WidgetCustomStyleView* customStyleView() const { return customStyle_; }
    // None for a kind that draws no custom label.
    FormLabeledMultiTextView* customLabelRow() const { return customLabel_; }
    // The note under the custom label row; none without one.
    QLabel* customLabelFooter() const { return customLabelFooter_; }
    const std::vector<FormRow*>& familyRows() const { return familyRows_; }
    // The standard row of the described value under key; null for no such value.
    FormRow* fieldRow(std::string_view key) const { return fieldForm_.row(key); }
    template <class Row>
    Row* fieldRowAs(std::string_view key) const {
        return qobject_cast<Row*>(fieldRow(key));
    }

private:
    bool allCustom() const;
    void placeCustomStyle(bool visible);

    Pattern pattern_;
    std::vector<StyleRow> rows_;
    FormRow* styleRow_;
    MixedPicker* stylePicker_;
    QWidget* customHolder_;
    WidgetCustomStyleView* customStyle_ = nullptr;
    FormLabeledMultiTextView* customLabel_ = nullptr;
    QLabel* customLabelFooter_ = nullptr;
    WidgetForm fieldForm_;
    std::vector<FormRow*> familyRows_;
    std::optional<HorizontalSizeClass> sizeClass_;
    bool refreshPending_ = false;
};

} // namespace kestrin
