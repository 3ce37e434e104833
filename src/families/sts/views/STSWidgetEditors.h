#pragma once

#include "families/sts/widgets/STSCueWidget.h"
#include "families/sts/widgets/STSElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace kestrin {

class PortableSettings;
class STSConnection;

// The playback rows of an STS editor and the note under its section. The
// rows can be edited only while every selected widget is bound to an STS
// connection that sends JSON (the playback field also only while every
// widget follows a single playback); the note, shown while the first
// widget's connection sends plain text, says that only JSON names
// playbacks. Disabling writes nothing. Follows the widgets' connections,
// the connections' method and the document's list of connections. Main thread.
class STSPlaybackRows : public QObject {
    Q_OBJECT
public:
    // none: no connection is found (the rows stay disabled, no note).
    STSPlaybackRows(WidgetConfigurationSection& section, const PortableSettings* document);

    QLabel* advisory() const { return advisory_; }
    void refresh();

private:
    STSConnection* connectionOf(Widget& widget) const;
    bool followsSingle(const Widget& widget) const;

    WidgetConfigurationSection& section_;
    const PortableSettings* document_;
    QLabel* advisory_;
    std::vector<QMetaObject::Connection> followed_;
};

// The editor of the selected STS cue widgets: style, custom style, custom
// label, playbacks and playback, and the note on plain-text connections.
// Main thread.
class STSCueWidgetEditor : public DescribedWidgetEditor<STSCueWidget> {
    Q_OBJECT
public:
    explicit STSCueWidgetEditor(WidgetEditorProxy<STSCueWidget> proxy, const PortableSettings* document = nullptr,
                                QWidget* parent = nullptr);

    MultiChoiceFieldRow* playbacksRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiTextFieldRow* playbackRow() const { return fieldRowAs<MultiTextFieldRow>("playback"); }
    STSPlaybackRows* playbackRows() const { return rows_; }

private:
    STSPlaybackRows* rows_;
};

// The editor of the selected STS elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous, playbacks and playback, and the note. Main thread.
class STSElapsedWidgetEditor : public DescribedWidgetEditor<STSElapsedWidget> {
    Q_OBJECT
public:
    explicit STSElapsedWidgetEditor(WidgetEditorProxy<STSElapsedWidget> proxy,
                                    const PortableSettings* document = nullptr, QWidget* parent = nullptr);

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* playbacksRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiTextFieldRow* playbackRow() const { return fieldRowAs<MultiTextFieldRow>("playback"); }
    STSPlaybackRows* playbackRows() const { return rows_; }

private:
    STSPlaybackRows* rows_;
};

} // namespace kestrin
