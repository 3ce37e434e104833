// The actions page in the gallery: the list and the detail column over the
// shared fixture show, empty, with one source of each kind, and with each
// editor open.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/settings/PortableSettings.h"
#include "app/ui/MainInspectorPage.h"
#include "views/actions/ActionsButtons.h"
#include "views/actions/MIDIActionsEditor.h"
#include "views/actions/OSCActionsEditor.h"
#include "views/actions/SettingsActions.h"
#include "views/actions/TimecodeActionsEditor.h"
#include "views/gallery/GalleryRegistry.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace kestrin {
namespace {

// The two columns side by side; what a state changed in the shared show is
// put back when it closes, so the screens drawn after it start alike.
class GalleryActionsPage : public QWidget {
public:
    // Takes its copies of the sources, actions, sidebar item and selection on construction, so the
    // page has to exist before prepare() changes them. The source list is copied as shared
    // pointers: the sources stay alive while others take their place, but a change made inside one
    // of them would not be undone.
    GalleryActionsPage(GalleryContext& context)
        : document_(*context.coordinator().portableSettings()), scene_(context.scene()),
          sources_(document_.actionsConnections()), actions_(document_.actions()),
          sidebarItem_(scene_.settingsSidebarItem()), items_(scene_.settingsActionsItems()) {}
    // Runs before QWidget deletes the children, so the two columns still exist while the values go
    // back.
    ~GalleryActionsPage() override {
        scene_.setSettingsActionsItems(items_);
        scene_.setSettingsSidebarItem(sidebarItem_);
        document_.setActionsConnections(sources_);
        document_.setActions(actions_);
    }
    // Expects prepare() to have set the document and the selection, since the editors are looked
    // up as soon as the detail column is constructed. An editor that is not found is passed over
    // and the page stays as it is.
    void build(GalleryContext& context, const QString& state) {
        auto* row = new QHBoxLayout(this);
        auto* list = new SettingsActions(context.scene(), document_, context.coordinator().recordingModel(), this);
        list->setFixedWidth(260);
        row->addWidget(list);
        auto* detail = new SettingsActionsDetail(context.scene(), document_, &context.networkModel(), this);
        row->addWidget(detail, 1);
        // The compact layouts: the OSC actions and their reference page, the
        // timecode actions and one range's page.
        if (state == QLatin1String("midi-actions-compact")) {
            if (auto* midi = detail->findChild<MIDIActionsEditor*>()) midi->setHorizontalSizeClass(HorizontalSizeClass::compact);
        }
        if (state.startsWith(QLatin1String("osc-actions-compact"))) {
            if (auto* osc = detail->findChild<OSCActionsEditor*>()) {
                osc->setHorizontalSizeClass(HorizontalSizeClass::compact);
                if (state == QLatin1String("osc-actions-compact-reference")) osc->referenceLink()->click();
            }
        }
        if (state.startsWith(QLatin1String("timecode-compact"))) {
            if (auto* timecode = detail->findChild<TimecodeActionsEditor*>()) {
                timecode->setHorizontalSizeClass(HorizontalSizeClass::compact);
                // Opens the second range, the one prepare() labels and gives an end; the size
                // check guards the index.
                if (state == QLatin1String("timecode-compact-range") && timecode->rangeLinks().size() > 1)
                    timecode->rangeLinks()[1]->click();
            }
        }
    }

private:
    PortableSettings& document_;
    SceneViewModel& scene_;
    std::vector<std::shared_ptr<ActionsConnection>> sources_;
    ActionsSettings actions_;
    std::optional<SettingsRootItem> sidebarItem_;
    std::set<SettingsActionsItem> items_;
};

// prepare() and build() choose by these names, partly by prefix: osc-actions-compact-reference
// takes the osc-actions branch in prepare() and both compact steps in build(). A new name must
// therefore begin with the prefix of the setup it needs.
const std::vector<QString> states{
    QStringLiteral("empty"),        QStringLiteral("sources"),     QStringLiteral("osc-source"),
    QStringLiteral("osc-source-tcp"), QStringLiteral("midi-source"), QStringLiteral("osc-actions"),
    QStringLiteral("midi-actions"), QStringLiteral("timecode-actions"), QStringLiteral("timecode-compact"),
    QStringLiteral("timecode-compact-range"), QStringLiteral("osc-actions-compact"),
    QStringLiteral("osc-actions-compact-reference"), QStringLiteral("midi-actions-compact"),
};

// Fills the document and the scene for one state: first the sources, then the actions, then the
// selection, which refers to the ids of the sources made here.
void prepare(GalleryContext& context, const QString& state) {
    auto& document = *context.coordinator().portableSettings();
    auto& scene = context.scene();
    scene.setSettingsSidebarItem(SettingsRootItem::actions);
    std::vector<std::shared_ptr<ActionsConnection>> sources;
    if (state != QStringLiteral("empty")) {
        auto osc = makeOSCActionsConnection();
        // The name mixes right-to-left letters, length and markup, which exercises how a row cuts
        // a name and shows tags as plain text.
        osc->info().setName(QStringLiteral("Lighting desk \u05D1\u05DE\u05D4 with a long name <b>not bold</b>"));
        osc->info().setStatus(ConnectionStatus::listening());
        if (state == QStringLiteral("osc-source-tcp")) {
            osc->setMethod(OSCActionsConnection::Method::tcpClient);
            osc->setSystemCommandsEnabled(true);
            osc->info().setStatus(ConnectionStatus::disconnected(QStringLiteral("Connection refused"), true));
        }
        auto midi = makeMIDIActionsConnection();
        midi->setMSC({112});
        // The order matters: the selection below takes index 0 as the OSC source and index 1 as
        // the MIDI one.
        sources = {osc, midi};
    }
    document.setActionsConnections(sources);
    // Edits a copy of the show's actions and writes it back whole, so settings that a state does
    // not touch keep their values.
    ActionsSettings actions = document.actions();
    const bool oscActions = state.startsWith(QLatin1String("osc-actions"));
    if (oscActions) {
        actions.useOSCActionsId = true;
        actions.oscActionsId = 12;
    }
    const bool midiActions = state.startsWith(QLatin1String("midi-actions"));
    if (midiActions) {
        actions.midiMaps[0].command = MSCCommand::go;
        actions.midiMaps[0].dataString = QStringLiteral("312e35");
        actions.midiMaps[1].command = MSCCommand::stop;
        actions.midiMaps[1].capturing = true;
    }
    const bool timecode = state.startsWith(QLatin1String("timecode-"));
    if (timecode) {
        actions.timecodeEnabled = true;
        actions.timecodeStop = TimecodeStop::stop;
        actions.timecodeStartDelay = 2500;
        // Added twice because the lines below write to index 1, the range build() opens.
        actions.addTimecodeRange();
        actions.addTimecodeRange();
        actions.timecodeRanges[1].label = QStringLiteral("Act 2");
        actions.timecodeRanges[1].end = QStringLiteral("00:30:00");
        actions.timecodeRanges[1].commitEnd();
    }
    document.setActions(actions);
    // At most one of the conditions below holds for a state. For "empty" none does, and the empty
    // set clears the selection.
    std::set<SettingsActionsItem> items;
    if (state == QStringLiteral("sources") && sources.size() == 2)
        items = {SettingsActionsItem::connection(sources[0]->id()), SettingsActionsItem::connection(sources[1]->id())};
    if ((state == QStringLiteral("osc-source") || state == QStringLiteral("osc-source-tcp")) && !sources.empty())
        items = {SettingsActionsItem::connection(sources[0]->id())};
    if (state == QStringLiteral("midi-source") && sources.size() == 2)
        items = {SettingsActionsItem::connection(sources[1]->id())};
    if (oscActions) items = {SettingsActionsItem::osc()};
    if (midiActions) items = {SettingsActionsItem::midi()};
    if (timecode) items = {SettingsActionsItem::timecode()};
    scene.setSettingsActionsItems(items);
}

const GalleryRegistration actionsPage{GalleryScreen{
    QStringLiteral("actions-page"),
    states,
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        // The steps depend on their order: the page records the old values, prepare() replaces
        // them, and build() makes the columns from the new ones. With the first two swapped,
        // closing the page would put the prepared state back instead of the earlier one.
        auto page = std::make_unique<GalleryActionsPage>(context);
        prepare(context, state);
        page->build(context, state);
        return page;
    },
    QSize(1100, 720),
}};

// The add menu of the list's toolbar, as its button opens it.
const GalleryRegistration addActionMenu{GalleryScreen{
    QStringLiteral("add-action-menu"),
    {QStringLiteral("typical")},
    [](GalleryContext& context, const QString&) -> std::unique_ptr<QWidget> {
        auto* button = new AddActionButton(*context.coordinator().portableSettings(), context.scene());
        QMenu* menu = button->menu();
        // The menu starts as the button's child. Passing its flags along keeps it a popup, as
        // setParent with the parent alone would reset the window type.
        menu->setParent(nullptr, menu->windowFlags());
        // The button goes with the menu.
        button->setParent(menu);
        // An explicitly hidden child stays hidden when its parent is shown, so the button does not
        // appear over the menu. It has to live on because the entries' handlers run on it.
        button->hide();
        return std::unique_ptr<QWidget>(menu);
    },
    QSize(),
}};

} // namespace
} // namespace kestrin
