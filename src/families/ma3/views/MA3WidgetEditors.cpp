/*
 * Builds the editors for cue, elapsed and master widgets and registers them by widget kind. For
 * cue widgets it compares the chosen pieces with the version of each widget's console and shows
 * one line per distinct mismatch, rebuilt after changes to styles, connections or console
 * settings. For master widgets it adds a picker per master type, of which at most one is present,
 * and a row for the instance number. Rows and advisory lines hold the widgets weakly and skip
 * those that are gone.
 */
#include "families/ma3/views/MA3WidgetEditors.h"

#include "families/ma3/model/MA3Connection.h"
#include "families/ma3/model/MA3Master.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/settings/PortableSettings.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NumberFormatter.h"
#include "views/widgets/common/WidgetEditors.h"
#include "views/widgets/common/WidgetInspector.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {
// The console version a cue piece needs: the sequence name, cue number and
// cue label come with 2.5.
MA3Version minimumVersion(MA3CueCustomComponent component) {
    using C = MA3CueCustomComponent;
    // A piece not named here counts as needing v211_X only, so a new piece that needs a later
    // console has to be added, or the advisory would ask for too low a version.
    switch (component) {
    case C::sequenceName:
    case C::cueNumber:
    case C::cueLabel: return MA3Version::v250_X;
    default: return MA3Version::v211_X;
    }
}
} // namespace

// The highest need among the pieces wins: cueNumber beside a piece from the default case gives
// v250_X. This relies on the enumerators of MA3Version rising with the console version. Without
// pieces nothing is required, and the current version is returned.
MA3Version MA3VersionAdvisory::requiredVersion() const {
    if (components.empty()) return version;
    MA3Version required = MA3Version::v211_X;
    for (const auto component : components) required = std::max(required, minimumVersion(component));
    return required;
}

// Widgets that are null, have no connection id, or point to a missing or non-grandMA3 connection
// are passed over. Two widgets with equal advisories give one entry, and the entries keep the
// order in which the widgets first raised them.
std::vector<MA3VersionAdvisory> ma3VersionAdvisories(const PortableSettings& settings,
                                                     const std::vector<std::shared_ptr<MA3CueWidget>>& widgets) {
    std::vector<MA3VersionAdvisory> advisories;
    for (const auto& widget : widgets) {
        if (!widget) continue;
        const auto id = widget->connectionId();
        if (!id) continue;
        const auto ma3 = std::dynamic_pointer_cast<MA3Connection>(settings.connection(*id));
        if (!ma3) continue;
        MA3VersionAdvisory advisory{ma3->version(), widget->advisoryComponents(ma3->version())};
        if (advisory.components.empty()) continue;
        if (std::find(advisories.begin(), advisories.end(), advisory) == advisories.end())
            advisories.push_back(std::move(advisory));
    }
    return advisories;
}

// A piece unknown to the component table is left out of the names. The names are joined as the
// current locale writes lists, and the three arguments go in the order current version, pieces,
// required version, which the translated text has to expect.
LocalizedStringResource advisoryText(const MA3VersionAdvisory& advisory) {
    QStringList names;
    for (const auto component : advisory.components) {
        if (const auto* piece = ma3CueCustomComponents().component(static_cast<std::int64_t>(component)))
            names << piece->label().resolved();
    }
    LocalizedStringResource text;
    text.key = "WIDGET_MA3_COMPONENTS_VERSION_ADVISORY";
    text.defaultValue = QStringLiteral("%@%@%@");
    text.arguments = {label(advisory.version), QLocale().createSeparatedList(names), label(advisory.requiredVersion())};
    return text;
}

// ---- Advisory ----

WidgetMA3AdvisoryView::WidgetMA3AdvisoryView(PortableSettings* settings,
                                             std::vector<std::shared_ptr<MA3CueWidget>> widgets, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("ma3VersionAdvisory"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    for (const auto& widget : widgets) {
        if (!widget) continue;
        // Stored as a weak reference, so the view does not keep a deleted widget alive; rebuild()
        // drops whatever can no longer be locked.
        widgets_.push_back(widget);
        connect(widget.get(), &MA3CueWidget::styleChanged, this, &WidgetMA3AdvisoryView::scheduleRebuild);
        if (auto* style = widget->customStyle())
            connect(style, &WidgetCustomStyleCommon::componentsChanged, this, &WidgetMA3AdvisoryView::scheduleRebuild);
        if (auto* link = widget->connection())
            connect(link, &WidgetConnectionCommon::connectionIdChanged, this, &WidgetMA3AdvisoryView::scheduleRebuild);
    }
    if (settings_) {
        // A changed list may hold consoles not yet watched, so the subscriptions are renewed as
        // well as the lines.
        connect(settings_, &PortableSettings::connectionsChanged, this, [this] {
            followConnections();
            scheduleRebuild();
        });
    }
    followConnections();
    // Called directly and not through the timer, so the view has its lines and its visibility from
    // the start.
    rebuild();
}

void WidgetMA3AdvisoryView::followConnections() {
    // The old subscriptions go first; otherwise every call would add another one for each console
    // that stayed in the list.
    for (const auto& watch : connectionWatches_) disconnect(watch);
    connectionWatches_.clear();
    if (!settings_) return;
    // A console's version is one of its settings.
    for (const auto& entry : settings_->connections()) {
        if (auto* ma3 = dynamic_cast<MA3Connection*>(entry.connection.get()))
            connectionWatches_.push_back(
                connect(ma3, &ConnectionBase::settingsChanged, this, &WidgetMA3AdvisoryView::scheduleRebuild));
    }
}

// Folds a burst of signals into one rebuild: three changes before control returns to the event
// loop set pending_ once and start one timer. The view is the timer's context object, so nothing
// runs after it is destroyed.
void WidgetMA3AdvisoryView::scheduleRebuild() {
    if (pending_) return;
    pending_ = true;
    // The custom pieces report before they are stored.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change reported during it can queue another one.
        pending_ = false;
        rebuild();
    });
}

void WidgetMA3AdvisoryView::rebuild() {
    std::vector<std::shared_ptr<MA3CueWidget>> widgets;
    for (const auto& weak : widgets_) {
        if (auto widget = weak.lock()) widgets.push_back(std::move(widget));
    }
    // Without settings there are no connections to look up, so the list is empty and the view
    // hides itself below.
    const auto advisories = settings_ ? ma3VersionAdvisories(*settings_, widgets) : std::vector<MA3VersionAdvisory>{};
    // Deleting a label also takes it out of the layout and the parent. The list is cleared right
    // after, before new labels go in, so it never keeps a pointer to a deleted one.
    for (auto* line : lines_) delete line;
    lines_.clear();
    for (const auto& advisory : advisories) {
        auto* line = FormStyle::captionLabel(this);
        FormStyle::styleCaption(line, false);
        line->setObjectName(QStringLiteral("advisoryLine"));
        line->setText(advisoryText(advisory).resolved());
        layout_->addWidget(line);
        lines_.push_back(line);
    }
    setVisible(!lines_.empty());
}

// ---- Cue ----

MA3CueWidgetEditor::MA3CueWidgetEditor(WidgetEditorProxy<MA3CueWidget> proxy, PortableSettings* settings,
                                       QWidget* parent)
    : DescribedWidgetEditor(std::move(proxy), parent) {
    // The constructor's parameter hides the accessor of the same name and has been handed to the
    // base, so the sources are read through this->.
    advisory_ = new WidgetMA3AdvisoryView(settings, this->proxy().sources);
    addRow(advisory_);
}

// ---- Master ----

MA3MasterInstanceRow::MA3MasterInstanceRow(std::vector<std::shared_ptr<MA3MasterWidget>> widgets, QWidget* parent)
    : FormRow(QString(), parent), widgets_(widgets.begin(), widgets.end()) {
    setObjectName(QStringLiteral("ma3MasterInstanceRow"));
    // Looks for the first living widget at each call, so when the leading widget is deleted the
    // field moves on to the next one.
    const auto first = [this]() -> std::shared_ptr<MA3MasterWidget> {
        for (const auto& weak : widgets_) {
            if (auto widget = weak.lock()) return widget;
        }
        return nullptr;
    };
    // One number, the first widget's: the row shows no mixed state.
    Binding<std::int64_t> instance{[first] {
                                       // Gives 0, below the lowest number of the formatter, when
                                       // no widget is left or the widget has no instance.
                                       const auto widget = first();
                                       return widget ? widget->masterSubtypeInstance().value_or(0) : 0;
                                   },
                                   [this](const std::int64_t& number) {
                                       // An entry goes to every living widget: with instances 2
                                       // and 8 selected the field shows 2, and typing 5 sets both
                                       // to 5.
                                       for (const auto& weak : widgets_) {
                                           if (auto widget = weak.lock()) widget->setMasterSubtypeInstance(number);
                                       }
                                   }};
    field_ = new MultiValueTextField(QString(), MultiBinding<std::int64_t>::single(std::move(instance)),
                                     IntegerFormatter(1, 9999));
    field_->setObjectName(QStringLiteral("ma3MasterInstanceField"));
    setContent(field_);
    connect(field_, &FormControl::wrote, this, &MA3MasterInstanceRow::wrote);
    for (const auto& widget : widgets) {
        if (!widget) continue;
        // Type and grand subtype are followed besides the number, because the row's presence and
        // its label both come from the master subtype.
        connect(widget.get(), &MA3MasterWidget::masterSubtypeInstanceChanged, this, &FormRow::scheduleRefresh);
        connect(widget.get(), &MA3MasterWidget::masterTypeChanged, this, &FormRow::scheduleRefresh);
        connect(widget.get(), &MA3MasterWidget::masterSubtypeGrandChanged, this, &FormRow::scheduleRefresh);
    }
    refresh();
}

// One selected widget whose master has no instance label is enough to hide the row for the whole
// selection, since a number entered would be written to that widget too.
bool MA3MasterInstanceRow::isPresent() const {
    bool any = false;
    for (const auto& weak : widgets_) {
        const auto widget = weak.lock();
        if (!widget) continue;
        any = true;
        if (!instanceLabel(widget->masterSubtype())) return false;
    }
    // No widget, no row.
    return any;
}

void MA3MasterInstanceRow::refresh() {
    const bool present = isPresent();
    setHidden(!present);
    if (!present) return;
    // The first living widget names the row, even where the others' subtypes carry a different
    // label.
    QString name;
    for (const auto& weak : widgets_) {
        if (const auto widget = weak.lock()) {
            name = instanceLabel(widget->masterSubtype()).value_or(QString());
            break;
        }
    }
    setLabelText(name);
    // The field was built with an empty label, so its accessible name and prompt are set here,
    // again at each refresh, to follow the subtype.
    field_->lineEdit()->setAccessibleName(name);
    LocalizedStringResource prompt;
    prompt.key = "WIDGET_MA3_MASTER_SUBTYPE_INSTANCE_PLACEHOLDER";
    prompt.defaultValue = QStringLiteral("%@");
    prompt.arguments = {name};
    field_->setPrompt(prompt.resolved());
}

namespace {
// Whether there are widgets and each one's master meets the test.
template <class Test>
std::function<bool()> everyMaster(const std::vector<std::shared_ptr<MA3MasterWidget>>& widgets, Test test) {
    // The returned test outlives this call, so it keeps its own weak copies and locks them each
    // time it runs. It thus sees the widgets' current masters, and answers false once all of them
    // are gone.
    std::vector<std::weak_ptr<MA3MasterWidget>> weak(widgets.begin(), widgets.end());
    return [weak, test] {
        bool any = false;
        for (const auto& w : weak) {
            const auto widget = w.lock();
            if (!widget) continue;
            any = true;
            if (!test(*widget)) return false;
        }
        return any;
    };
}
} // namespace

// Builds the picker for one master type; the getter and setter passed in tie it to that type's own
// subtype property. The row is present only when every living widget has this type, so a selection
// mixing grand and speed masters shows none of the three pickers.
template <class M>
MultiChoiceFieldRow* MA3MasterWidgetEditor::masterRow(MA3MasterType type, const std::vector<M>& masters,
                                                      M (MA3MasterWidget::*get)() const,
                                                      void (MA3MasterWidget::*set)(M), const char* controlName) {
    std::vector<FieldChoice> choices;
    // The choices carry the enumerators as integers, which is what lets the setter below cast a
    // chosen number back to M. Wrapping the master in MA3MasterSubtype lets one label function
    // serve all three enums.
    for (const auto master : masters) choices.push_back({static_cast<std::int64_t>(master), label(MA3MasterSubtype(master))});
    auto* row = new MultiChoiceFieldRow(
        localized("WIDGET_MA3_MASTER_LABEL"),
        MultiBinding<std::int64_t>::over(
            proxy().sources, [get](MA3MasterWidget& w) { return static_cast<std::int64_t>((w.*get)()); },
            [set](MA3MasterWidget& w, std::int64_t raw) { (w.*set)(static_cast<M>(raw)); }),
        std::move(choices));
    row->picker()->setObjectName(QString::fromLatin1(controlName));
    row->setPresence(everyMaster(proxy().sources, [type](MA3MasterWidget& w) { return w.masterType() == type; }));
    connect(row, &MultiChoiceFieldRow::wrote, this, &MA3MasterWidgetEditor::didEdit);
    addFamilyRow(row, dataPoolRow());
    return row;
}

MA3MasterWidgetEditor::MA3MasterWidgetEditor(WidgetEditorProxy<MA3MasterWidget> proxy, QWidget* parent)
    : DescribedWidgetEditor(std::move(proxy), parent) {
    using W = MA3MasterWidget;
    grand_ = masterRow(MA3MasterType::grand, allMA3GrandMasters(), &W::masterSubtypeGrand, &W::setMasterSubtypeGrand,
                       "ma3GrandMasterPicker");
    speed_ = masterRow(MA3MasterType::speed, allMA3SpeedMasters(), &W::masterSubtypeSpeed, &W::setMasterSubtypeSpeed,
                       "ma3SpeedMasterPicker");
    playback_ = masterRow(MA3MasterType::playback, allMA3PlaybackMasters(), &W::masterSubtypePlayback,
                          &W::setMasterSubtypePlayback, "ma3PlaybackMasterPicker");
    // The data pool row may be missing. If it is there, it shows only while every selected master
    // lives in a data pool.
    if (auto* pool = dataPoolRow())
        pool->setPresence(everyMaster(this->proxy().sources, [](W& w) { return usesDataPool(w.masterSubtype()); }));
    instance_ = new MA3MasterInstanceRow(this->proxy().sources);
    connect(instance_, &MA3MasterInstanceRow::wrote, this, &MA3MasterWidgetEditor::didEdit);
    addFamilyRow(instance_);
    // The master rows read these; the described rows follow their own.
    for (const auto& widget : this->proxy().sources) {
        refreshOn(widget.get(), &W::masterSubtypeGrandChanged);
        refreshOn(widget.get(), &W::masterSubtypeSpeedChanged);
        refreshOn(widget.get(), &W::masterSubtypePlaybackChanged);
        refreshOn(widget.get(), &W::masterSubtypeInstanceChanged);
    }
    refresh();
}

namespace {
// The cue editor takes the settings besides the proxy, for its advisory lines, so it has a factory
// of its own; the two editors below use the common registration.
const WidgetEditors::Registration cueEditor(
    MA3CueWidget::staticKind, [](WidgetInspectorContext& context, const WidgetSelection& widgets, QWidget* parent) {
        return static_cast<QWidget*>(
            new MA3CueWidgetEditor(WidgetEditors::proxyOver<MA3CueWidget>(widgets), &context.settings, parent));
    });
const WidgetEditors::EditorRegistration<MA3ElapsedWidgetEditor, MA3ElapsedWidget> elapsedEditor;
const WidgetEditors::EditorRegistration<MA3MasterWidgetEditor, MA3MasterWidget> masterEditor;
} // namespace

} // namespace kestrin
