#pragma once

#include "families/ma3/model/MA3Messages.h"
#include "families/ma3/widgets/MA3CueWidget.h"
#include "families/ma3/widgets/MA3ElapsedWidget.h"
#include "families/ma3/widgets/MA3MasterWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace kestrin {

class MultiValueTextField;
class PortableSettings;

// Cue pieces that a grandMA3 console older than the one they need does not
// send, for one console version.
struct MA3VersionAdvisory {
    MA3Version version;
    std::vector<MA3CueCustomComponent> components;
    // The newest version any of the pieces needs; the advisory's own for none.
    MA3Version requiredVersion() const;
    friend bool operator==(const MA3VersionAdvisory&, const MA3VersionAdvisory&) = default;
};

// The advisories of the cue widgets, in their order, each distinct one once:
// a widget on no connection, or on one that is not a grandMA3 console, has
// none.
std::vector<MA3VersionAdvisory> ma3VersionAdvisories(const PortableSettings& settings,
                                                     const std::vector<std::shared_ptr<MA3CueWidget>>& widgets);
// The advisory's line: the version, the pieces as a list and the version
// they need.
LocalizedStringResource advisoryText(const MA3VersionAdvisory& advisory);

// Under the cue editor's settings: one red line per advisory, none when the
// consoles are new enough. Follows the widgets' styles and custom pieces,
// their connections, the show's connections and their console versions.
// Main thread.
class WidgetMA3AdvisoryView : public QWidget {
    Q_OBJECT
public:
    WidgetMA3AdvisoryView(PortableSettings* settings, std::vector<std::shared_ptr<MA3CueWidget>> widgets,
                          QWidget* parent = nullptr);
    void rebuild();
    const std::vector<QLabel*>& lines() const { return lines_; }

private:
    void scheduleRebuild();
    void followConnections();

    QPointer<PortableSettings> settings_;
    std::vector<std::weak_ptr<MA3CueWidget>> widgets_;
    QVBoxLayout* layout_;
    std::vector<QLabel*> lines_;
    std::vector<QMetaObject::Connection> connectionWatches_;
    bool pending_ = false;
};

// The editor of the selected grandMA3 cue widgets: style, custom style,
// custom label, the data pools and sequences followed with the one pool
// (1-128) and sequence (1-9999) while every widget follows one, and the
// sequence master shown; under them the version advisory. Main thread.
class MA3CueWidgetEditor : public DescribedWidgetEditor<MA3CueWidget> {
    Q_OBJECT
public:
    MA3CueWidgetEditor(WidgetEditorProxy<MA3CueWidget> proxy, PortableSettings* settings, QWidget* parent = nullptr);

    MultiChoiceFieldRow* dataPoolsRow() const { return fieldRowAs<MultiChoiceFieldRow>("observeDataPools"); }
    MultiNumberFieldRow* dataPoolRow() const { return fieldRowAs<MultiNumberFieldRow>("dataPool"); }
    MultiChoiceFieldRow* sequencesRow() const { return fieldRowAs<MultiChoiceFieldRow>("observeSequences"); }
    MultiNumberFieldRow* sequenceRow() const { return fieldRowAs<MultiNumberFieldRow>("sequence"); }
    MultiChoiceFieldRow* selectedMasterRow() const { return fieldRowAs<MultiChoiceFieldRow>("selectedMaster"); }
    WidgetMA3AdvisoryView* advisory() const { return advisory_; }

private:
    WidgetMA3AdvisoryView* advisory_;
};

// The editor of the selected grandMA3 elapsed widgets: style (its rows in
// the first widget's elapsed or previous wording), custom style, custom
// label, previous, then the data pools and sequences as the cue editor.
// Main thread.
class MA3ElapsedWidgetEditor : public DescribedWidgetEditor<MA3ElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* dataPoolsRow() const { return fieldRowAs<MultiChoiceFieldRow>("observeDataPools"); }
    MultiNumberFieldRow* dataPoolRow() const { return fieldRowAs<MultiNumberFieldRow>("dataPool"); }
    MultiChoiceFieldRow* sequencesRow() const { return fieldRowAs<MultiChoiceFieldRow>("observeSequences"); }
    MultiNumberFieldRow* sequenceRow() const { return fieldRowAs<MultiNumberFieldRow>("sequence"); }
};

// The instance of the master every selected master widget shows, present
// only while each of their masters has instances: labelled and prompted by
// the first widget's master, showing its instance (0 for none), never
// mixed; a number from 1 to 9999 goes into every widget.
class MA3MasterInstanceRow : public FormRow {
    Q_OBJECT
public:
    MA3MasterInstanceRow(std::vector<std::shared_ptr<MA3MasterWidget>> widgets, QWidget* parent = nullptr);
    void refresh() override;
    bool isPresent() const;
    MultiValueTextField* field() const { return field_; }

Q_SIGNALS:
    void wrote();

private:
    std::vector<std::weak_ptr<MA3MasterWidget>> widgets_;
    MultiValueTextField* field_;
};

// The editor of the selected grandMA3 master widgets: style, custom style,
// custom label, the master type, that type's master (while every widget has
// the type), the data pool of the world master and the master's instance.
// Main thread.
class MA3MasterWidgetEditor : public DescribedWidgetEditor<MA3MasterWidget> {
    Q_OBJECT
public:
    explicit MA3MasterWidgetEditor(WidgetEditorProxy<MA3MasterWidget> proxy, QWidget* parent = nullptr);

    MultiChoiceFieldRow* masterTypeRow() const { return fieldRowAs<MultiChoiceFieldRow>("masterType"); }
    // The master of one type, present while every widget has that type.
    MultiChoiceFieldRow* grandMasterRow() const { return grand_; }
    MultiChoiceFieldRow* speedMasterRow() const { return speed_; }
    // Present while every widget shows the world master.
    MultiNumberFieldRow* dataPoolRow() const { return fieldRowAs<MultiNumberFieldRow>("dataPool"); }
    MA3MasterInstanceRow* instanceRow() const { return instance_; }

private:
    template <class M>
    MultiChoiceFieldRow* masterRow(MA3MasterType type, const std::vector<M>& masters, M (MA3MasterWidget::*get)() const,
                                   void (MA3MasterWidget::*set)(M), const char* controlName);

    MultiChoiceFieldRow* grand_;
    MultiChoiceFieldRow* speed_;
    MultiChoiceFieldRow* playback_;
    MA3MasterInstanceRow* instance_;
};

} // namespace kestrin
