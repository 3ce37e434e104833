/*
 * Keeps the playback rows of both STS widget editors in step with the selected widgets, their
 * connections and the document. STSPlaybackRows listens to all of these and answers each change
 * with refresh, which works out the rows and the note afresh instead of adjusting the previous
 * result. Each editor creates one such object over itself, and the registrations at the end create
 * the editors by widget kind.
 */
#include "families/sts/views/STSWidgetEditors.h"

#include "families/sts/model/STSConnection.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetInspector.h"

#include <QLabel>

namespace kestrin {

STSPlaybackRows::STSPlaybackRows(WidgetConfigurationSection& section, const PortableSettings* document)
    : QObject(&section), section_(section), document_(document) {
    advisory_ = FormStyle::captionLabel(&section);
    advisory_->setObjectName(QStringLiteral("stsMethodAdvisory"));
    // Keeps angle brackets in a translated text from being read as markup.
    advisory_->setTextFormat(Qt::PlainText);
    FormStyle::styleCaption(advisory_, true);
    advisory_->setText(LocalizedStringResource{"CONNECTION_STS_METHOD_ADVISORY_ASCII_LABEL", QStringLiteral("%@"),
                                               {QStringLiteral("v2 (JSON)")}}
                           .resolved());
    section.addRow(advisory_);
    for (const auto& widget : section.widgets()) {
        if (auto* part = widget->connection())
            connect(part, &WidgetConnectionCommon::connectionIdChanged, this, &STSPlaybackRows::refresh);
        // The signal is connected through the concrete class, so each widget type that has
        // playbacks needs its own cast here and in followsSingle.
        if (auto* cue = dynamic_cast<STSCueWidget*>(widget.get()))
            connect(cue, &STSCueWidget::observePlaybacksChanged, this, &STSPlaybackRows::refresh);
        if (auto* elapsed = dynamic_cast<STSElapsedWidget*>(widget.get()))
            connect(elapsed, &STSElapsedWidget::observePlaybacksChanged, this, &STSPlaybackRows::refresh);
    }
    if (document_) connect(document_, &PortableSettings::connectionsChanged, this, &STSPlaybackRows::refresh);
    // Comes last because refresh uses the note created above, and no signal has yet set the first
    // state.
    refresh();
}

// Looks up the widget's connection id in the document's list. Null covers several cases that
// refresh treats alike: no document, a widget without a connection part, an id that is not in the
// list, and an id that belongs to another kind of connection.
STSConnection* STSPlaybackRows::connectionOf(Widget& widget) const {
    auto* part = widget.connection();
    if (!document_ || !part) return nullptr;
    for (const auto& entry : document_->connections())
        if (entry.connection && entry.connection->id() == part->connectionId())
            return dynamic_cast<STSConnection*>(entry.connection.get());
    return nullptr;
}

bool STSPlaybackRows::followsSingle(const Widget& widget) const {
    if (const auto* cue = dynamic_cast<const STSCueWidget*>(&widget))
        return cue->observePlaybacks() == WidgetSTSObservePlaybacks::single;
    if (const auto* elapsed = dynamic_cast<const STSElapsedWidget*>(&widget))
        return elapsed->observePlaybacks() == WidgetSTSObservePlaybacks::single;
    // Any other widget type counts as not following a single playback, which keeps the playback
    // field disabled.
    return false;
}

void STSPlaybackRows::refresh() {
    // The old subscriptions go first. Otherwise every refresh would add one more to the same
    // connection, and connections the widgets have left would still trigger it.
    for (const auto& c : followed_) disconnect(c);
    followed_.clear();
    const auto& widgets = section_.widgets();
    // An empty selection has to start as false, since the loop would never clear the flag and the
    // rows would end up enabled.
    bool allJSON = !widgets.empty();
    bool allSingle = true;
    for (const auto& widget : widgets) {
        auto* connection = connectionOf(*widget);
        // A method switched in the connection editor shows here at once.
        if (connection)
            followed_.push_back(
                connect(connection, &ConnectionBase::settingsChanged, this, &STSPlaybackRows::refresh));
        if (!connection || connection->method() != STSConnection::Method::json) allJSON = false;
        // One widget is enough to clear a flag. With two widgets on JSON, one following a single
        // playback and the other not, the picker stays enabled and the playback field does not.
        if (!followsSingle(*widget)) allSingle = false;
    }
    STSConnection* first = widgets.empty() ? nullptr : connectionOf(*widgets.front());
    // Only the first widget decides about the note, so a mixed selection can have disabled rows
    // and no note.
    advisory_->setVisible(first && first->method() != STSConnection::Method::json);
    if (auto* picker = section_.fieldRow("observePlaybacks")) picker->setEnabled(allJSON);
    if (auto* field = section_.fieldRow("playback")) field->setEnabled(allJSON && allSingle);
}

// The rows object is made in the member initializer, after the base is complete, because its
// constructor already adds a row to this section and reads its widgets.
STSCueWidgetEditor::STSCueWidgetEditor(WidgetEditorProxy<STSCueWidget> proxy, const PortableSettings* document,
                                       QWidget* parent)
    : DescribedWidgetEditor(std::move(proxy), parent), rows_(new STSPlaybackRows(*this, document)) {}

STSElapsedWidgetEditor::STSElapsedWidgetEditor(WidgetEditorProxy<STSElapsedWidget> proxy,
                                               const PortableSettings* document, QWidget* parent)
    : DescribedWidgetEditor(std::move(proxy), parent), rows_(new STSPlaybackRows(*this, document)) {}

namespace {
// W supplies the kind and the typed proxy over the selection; Editor has to accept that proxy, the
// settings and the parent in this order.
template <class Editor, class W>
struct STSEditorRegistration : WidgetEditors::Registration {
    STSEditorRegistration()
        : Registration(W::staticKind,
                       [](WidgetInspectorContext& context, const WidgetSelection& widgets, QWidget* parent) -> QWidget* {
                           return new Editor(WidgetEditors::proxyOver<W>(widgets), &context.settings, parent);
                       }) {}
};
const STSEditorRegistration<STSCueWidgetEditor, STSCueWidget> cueEditor;
const STSEditorRegistration<STSElapsedWidgetEditor, STSElapsedWidget> elapsedEditor;
} // namespace

} // namespace kestrin
