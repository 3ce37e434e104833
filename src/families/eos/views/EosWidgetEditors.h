#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/forms/NumberFormatter.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

class MultiValueTextField;
class WidgetElapsedPreviousView;

// Whole cue list numbers from 1 to 999; made once, shared by the Eos fields.
const IntegerFormatter& cueListNumberFormatter();

// The cue list row: the first widget's list in a number field, the label
// marked while the lists differ. A committed number in range goes into every
// widget; anything else writes nothing, and a widget keeps a list outside
// the range until a valid one is entered. Main thread.
class EosCueListRow : public FormRow {
    Q_OBJECT
public:
    explicit EosCueListRow(MultiBinding<std::int64_t> cueList, QWidget* parent = nullptr);

    // Over widgets with cueList()/setCueList() and the cueListChanged signal.
    template <class W>
    explicit EosCueListRow(const std::vector<std::shared_ptr<W>>& widgets, QWidget* parent = nullptr)
        : EosCueListRow(MultiBinding<std::int64_t>::over(
                            widgets, [](W& w) { return w.cueList(); },
                            [](W& w, std::int64_t list) { w.setCueList(list); }),
                        parent) {
        for (const auto& widget : widgets) refreshOn(widget.get(), &W::cueListChanged);
    }

    void refresh() override;
    MultiValueTextField* field() const { return field_; }

private:
    MultiBinding<std::int64_t> cueList_;
    MultiValueTextField* field_;
};

// The editor of the selected Eos cue widgets: style, custom style, custom
// label and cue list. Main thread.
class EosCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EosCueWidgetEditor(WidgetEditorProxy<EosCueWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<EosCueWidget>& proxy() const { return proxy_; }
    EosCueListRow* cueListRow() const { return cueList_; }

private:
    WidgetEditorProxy<EosCueWidget> proxy_;
    EosCueListRow* cueList_;
};

// The editor of the selected Eos elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous and cue list. Main thread.
class EosElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EosElapsedWidgetEditor(WidgetEditorProxy<EosElapsedWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<EosElapsedWidget>& proxy() const { return proxy_; }
    WidgetElapsedPreviousView* previousRow() const { return previous_; }
    EosCueListRow* cueListRow() const { return cueList_; }

private:
    WidgetEditorProxy<EosElapsedWidget> proxy_;
    WidgetElapsedPreviousView* previous_;
    EosCueListRow* cueList_;
};

} // namespace kestrin
