#pragma once

#include "families/qlab/widgets/QLabLatestElapsedWidget.h"
#include "families/qlab/widgets/QLabSingleCueWidgets.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

#include <memory>

namespace kestrin {

class MultiToggleFieldRow;
class PortableSettings;
class QLabCueListSelector;
class QLabService;

// A QLab single-cue editor: the kind's described rows, then the cue-list
// row over the workspace of the widgets' connection. Main thread.
template <class W>
class QLabSingleCueWidgetEditor : public DescribedWidgetEditor<W> {
public:
    QLabSingleCueWidgetEditor(WidgetEditorProxy<W> proxy, PortableSettings* settings = nullptr,
                              QWidget* parent = nullptr);
    // None while the widgets are bound to different connections.
    QLabCueListSelector* cueListRow() const { return cueList_; }
    // The playhead's previous switch with the caption saying what it shows;
    // none for the other kinds.
    MultiToggleFieldRow* previousRow() const { return previous_; }

private:
    QLabCueListSelector* cueList_ = nullptr;
    MultiToggleFieldRow* previous_ = nullptr;
};

// The editor of the selected latest-cue widgets: style, custom style and
// label, the cue type and the cue list they follow.
class QLabLatestWidgetEditor : public QLabSingleCueWidgetEditor<QLabLatestWidget> {
    Q_OBJECT
public:
    using QLabSingleCueWidgetEditor::QLabSingleCueWidgetEditor;
};

// The editor of the selected latest-elapsed widgets: style (in the first
// widget's elapsed or previous wording), custom style and label, previous,
// the cue type and the cue list.
class QLabLatestElapsedWidgetEditor : public QLabSingleCueWidgetEditor<QLabLatestElapsedWidget> {
    Q_OBJECT
public:
    using QLabSingleCueWidgetEditor::QLabSingleCueWidgetEditor;
};

// The editor of the selected playhead widgets: style, custom style and
// label, whether the cue before the playhead is shown, and the cue list.
class QLabPlayheadWidgetEditor : public QLabSingleCueWidgetEditor<QLabPlayheadWidget> {
    Q_OBJECT
public:
    using QLabSingleCueWidgetEditor::QLabSingleCueWidgetEditor;
};

} // namespace kestrin
