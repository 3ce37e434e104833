#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected Eos cue widgets: style, custom style, custom
// label and cue list. A widget keeps a list outside 1 to 999 until a valid
// one is entered. Main thread.
class EosCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EosCueWidgetEditor(WidgetEditorProxy<EosCueWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<EosCueWidget>& proxy() const { return proxy_; }
    MultiNumberFieldRow* cueListRow() const { return fieldRowAs<MultiNumberFieldRow>("cueList"); }

private:
    WidgetEditorProxy<EosCueWidget> proxy_;
};

// The editor of the selected Eos elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous and cue list. Main thread.
class EosElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EosElapsedWidgetEditor(WidgetEditorProxy<EosElapsedWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<EosElapsedWidget>& proxy() const { return proxy_; }
    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiNumberFieldRow* cueListRow() const { return fieldRowAs<MultiNumberFieldRow>("cueList"); }

private:
    WidgetEditorProxy<EosElapsedWidget> proxy_;
};

} // namespace kestrin
