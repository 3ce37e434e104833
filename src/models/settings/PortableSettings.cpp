/*
 * Keeps one show document in memory and passes its edits on to the running parts of the
 * application. The list setters replace a whole list, link its entries to this document, signal if
 * membership or order changed, and schedule a save. Adding a connection follows a fixed order:
 * into the list, then a handler in the network model, then its settings applied. The network
 * model, the composition model and the actions and recording targets may each be absent, and the
 * document can still be edited without them. While a show is loading, saves and most hand-overs
 * are held back.
 */
#include "models/settings/PortableSettings.h"

#include "models/settings/DeviceInfo.h"
#include "models/settings/ActionsSettingsTarget.h"
#include "models/recording/RecordingSettingsTarget.h"

#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/OSCActionsConnectionHandler.h"
#include "foundation/Debouncer.h"
#include "models/network/ConnectionSettingsDelivery.h"
#include "models/network/discovery/DiscoveryService.h"
#include "models/network/FoundDevice.h"
#include "models/network/NetworkModel.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/LayoutTexts.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKind.h"
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"
#include "foundation/TextHelpers.h"
#include "foundation/LogText.h"
#include "foundation/LocalizedStringResource.h"

#include <QSet>

#include <QPointer>

#include <algorithm>
#include <map>

namespace kestrin {

std::string DeviceInfo::displayName(std::size_t maxBytes) const {
    return deviceDisplayName(name, maxBytes);
}

// Stands for "no active composition": the constructor starts with it, and activateComposition
// falls back on it for an id the document does not hold.
const QUuid& PortableSettings::placeholderCompositionId() { return Composition::placeholderId(); }

// OSC, MIDI and timecode edits each get a debouncer of their own, so an edit of one sort does not
// push aside the waiting change of another.
PortableSettings::PortableSettings(QObject* parent)
    : ConnectionDocument(parent), sACNOutputConnection_(std::make_unique<SACNOutputConnection>()),
      deviceInfoModel_(std::make_unique<DeviceInfoModel>()), activeCompositionId_(placeholderCompositionId()),
      persistDebouncer_(std::make_unique<Debouncer>(persistInterval)),
      oscActionsDebouncer_(std::make_unique<Debouncer>(actionsChangeInterval)),
      midiActionsDebouncer_(std::make_unique<Debouncer>(actionsChangeInterval)),
      timecodeActionsDebouncer_(std::make_unique<Debouncer>(actionsChangeInterval)),
      recordingCompositionDebouncer_(std::make_unique<Debouncer>(recordingCompositionInterval)) {
    // A document without a stored device info is named with the application's title.
    deviceInfoModel_->setPortableSettings(this);
    sACNOutputConnection_->setPortableSettings(this);
    // A copy of the model's info, not a view of it. It has to be taken again when the model object
    // is exchanged, as apply does.
    deviceInfo_ = deviceInfoModel_->info();
    // A new show is named for the operator to rename; a read show brings its own name.
    recording_.showName = LocalizedStringResource::plain("SETTINGS_RECORDING_SHOW_NAME_DEFAULT").resolved();
}

// The empty job works as a barrier: a serial queue runs its jobs in order, so sync returns after
// the writes queued before it. A document without a support directory skips the wait.
PortableSettings::~PortableSettings() {
    // Writes this document queued finish before it goes, so none is still
    // sealing while the process exits.
    if (!supportDirectory_.empty()) persistQueue()->sync([] {});
}

namespace {

// Same membership and order, judged by the objects' running identities.
bool sameRunning(const std::vector<std::shared_ptr<ActionsConnection>>& a,
                 const std::vector<std::shared_ptr<ActionsConnection>>& b) {
    // Comparing the lengths first keeps the shared index below within both lists.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Two empty entries at one position count as equal, one empty and one filled as different.
        // Neither case may reach the lines below, which dereference both.
        if (!a[i] || !b[i]) {
            if (a[i] != b[i]) return false;
            continue;
        }
        if (a[i]->info().runningId() != b[i]->info().runningId()) return false;
    }
    return true;
}

// Unlike the overload above, this one expects every entry to be set.
bool sameRunning(const std::vector<std::shared_ptr<Composition>>& a, const std::vector<std::shared_ptr<Composition>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i]->runningId() != b[i]->runningId()) return false;
    return true;
}

// The standard move: the entries at the offsets, in their order, go before
// the entry that stood at the target; the length moves them to the end.
template <class T>
std::vector<T> moved(const std::vector<T>& list, const std::vector<std::size_t>& offsets, std::size_t toOffset) {
    // The target counts positions in the list as it was before the move. With A B C D, offsets 0
    // and 2 and target 3, before is B, taken is A C and after is D, which gives B A C D. The set
    // drops repeated offsets, and offsets past the end match nothing. The taken entries keep their
    // order in the list, whatever the order of the offsets.
    std::set<std::size_t> picked(offsets.begin(), offsets.end());
    std::vector<T> taken;
    std::vector<T> before;
    std::vector<T> after;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (picked.count(i)) taken.push_back(list[i]);
        else if (i < toOffset) before.push_back(list[i]);
        else after.push_back(list[i]);
    }
    before.insert(before.end(), taken.begin(), taken.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// A full-width or half-width form as its ordinary character ("Ａ" as "A").
QChar widthFolded(QChar c) {
    // Only the wide and narrow tags are folded; ligatures, superscripts and other compatibility
    // forms stay distinct characters.
    const auto tag = c.decompositionTag();
    if (tag != QChar::Wide && tag != QChar::Narrow) return c;
    const QString base = c.decomposition();
    // The result has room for one QChar, so a longer decomposition leaves the character as it was.
    return base.size() == 1 ? base[0] : c;
}

// The standard comparison of names, as for file names: runs of digits by
// their value, letter case and character width ignored, then exact text so
// the order is total. A scanner of our own: the collator's numeric mode
// needs an ICU locale, which the C locale is not.
int compareNames(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Numbers are compared only where both names have a digit at this point. "Scene 2" and
        // "Scene 10" agree up to here, then the runs "2" and "10" decide. A digit against a letter
        // goes to the character comparison further down.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Leading zeros do not change a number's value.
            qsizetype si = i;
            // The "+ 1" in the two loops below spares the last digit, so "000" is compared as "0"
            // and not as an empty run.
            qsizetype sj = j;
            while (si + 1 < ei && a[si].digitValue() == 0) ++si;
            while (sj + 1 < ej && b[sj].digitValue() == 0) ++sj;
            // Without leading zeros the longer run is the larger number: "007" shrinks to one
            // digit and sorts before "12" with two. Since nothing is converted to an integer, a
            // run of any length is compared without overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (a[si].digitValue() != b[sj].digitValue()) return a[si].digitValue() < b[sj].digitValue() ? -1 : 1;
            // Equal values skip both runs whole, even when their lengths differ, as with "01" and
            // "1". The two indices can therefore drift apart from here on.
            i = ei;
            j = ej;
            continue;
        }
        // Width goes first and case second, so a full-width "Ａ" and a plain "a" end up as the same
        // character.
        const QChar x = widthFolded(a[i]).toCaseFolded();
        const QChar y = widthFolded(b[j]).toCaseFolded();
        if (x != y) {
            // The locale decides between different characters. Where it ranks them as equal, the
            // code value decides, so that two characters that differ here never pass as a match.
            const int order = QString::localeAwareCompare(QString(x), QString(y));
            if (order != 0) return order < 0 ? -1 : 1;
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // One name is used up and the other goes on, so the shorter comes first: "Cue" before "Cue 2".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Reached by names that differ at most in case, width or leading zeros. The exact text
    // separates them: "Cue 01" comes before "Cue 1", because "0" is below "1". Zero is returned
    // for identical names only.
    return QString::compare(a, b);
}

// One enabled connection that is neither listening nor connected turns the whole list red.
// Disabled and null entries do not count, so a list of nothing else, or an empty one, has no color
// at all rather than green.
std::optional<QColor> statusColor(const std::vector<const ConnectionBase*>& connections) {
    bool anyEnabled = false;
    for (const auto* connection : connections) {
        if (!connection || !connection->enabled()) continue;
        anyEnabled = true;
        const auto state = connection->info().status().statusCase();
        if (state != ConnectionStatus::Case::listening && state != ConnectionStatus::Case::connected)
            return QColor(Qt::red);
    }
    if (anyEnabled) return QColor(Qt::green);
    return std::nullopt;
}

} // namespace

void PortableSettings::setConnections(std::vector<EquatableConnection> connections) {
    // Has to be worked out before the move below, which overwrites the old list.
    const bool same = connections == connections_;
    connections_ = std::move(connections);
    // The links are set before the signal, so a listener already finds each connection tied to
    // this document. Entries that drop out of the list keep their link here; removeConnections
    // clears it itself.
    for (auto& element : connections_)
        if (element.connection) element.connection->setPortableSettings(this);
    // An unchanged list gives no signal, but the save is scheduled all the same.
    if (!same) Q_EMIT connectionsChanged();
    scheduleSave();
}

void PortableSettings::setConnectionsList(std::vector<EquatableConnection> connections) { setConnections(std::move(connections)); }

// Works like setConnections, except that sameness is judged by running identity: replacing the
// list with the same running objects gives no signal, whatever was edited inside them.
void PortableSettings::setActionsConnections(std::vector<std::shared_ptr<ActionsConnection>> connections) {
    const bool same = sameRunning(connections, actionsConnections_);
    actionsConnections_ = std::move(connections);
    for (auto& connection : actionsConnections_)
        if (connection) connection->setPortableSettings(this);
    if (!same) Q_EMIT actionsConnectionsChanged();
    scheduleSave();
}

// The apply functions that check this flag do so when they are called, not when their posted work
// runs. Work posted before loading began therefore still reaches its target, while the save it
// asks for is dropped by scheduleSave as long as the flag is set.
void PortableSettings::setLoadingShow(bool loading) {
    if (loadingShow_ == loading) return;
    loadingShow_ = loading;
    Q_EMIT loadingShowChanged();
}

// ---- Compositions ----

void PortableSettings::setCompositions(std::vector<std::shared_ptr<Composition>> compositions) {
    // The active id is left alone here. A caller that takes the active composition out of the list
    // has to choose the next one, as removeCompositions does. No entry may be null.
    const bool same = sameRunning(compositions, compositions_);
    compositions_ = std::move(compositions);
    for (auto& composition : compositions_) composition->setPortableSettings(this);
    if (!same) Q_EMIT compositionsChanged();
    scheduleSave();
}

// Stores the id unchecked; activateComposition is the entry that tests it against the list. The
// composition model is switched even for the same id, because the composition behind that id may
// be a new object, as after apply.
void PortableSettings::setActiveCompositionId(const QUuid& id) {
    const bool changed = id != activeCompositionId_;
    activeCompositionId_ = id;
    if (changed) Q_EMIT activeCompositionIdChanged();
    switchCompositionModel();
}

// Null when no composition in the list has the active id. The pointer does not own: it holds good
// only as long as the list keeps that composition.
Composition* PortableSettings::activeComposition() const {
    for (const auto& composition : compositions_)
        if (composition->id() == activeCompositionId_) return composition.get();
    return nullptr;
}

// The result follows the order of the document's list, not that of the ids, and ids the document
// does not know are passed over.
std::vector<std::shared_ptr<Composition>> PortableSettings::compositions(const std::set<QUuid>& ids) const {
    std::vector<std::shared_ptr<Composition>> found;
    for (const auto& composition : compositions_)
        if (ids.count(composition->id())) found.push_back(composition);
    return found;
}

std::vector<Composition*> PortableSettings::widgetCompositions() const {
    std::vector<Composition*> all;
    for (const auto& composition : compositions_) all.push_back(composition.get());
    return all;
}

// Goes through all compositions and not just the active one, so the image widgets of the others
// are reloaded as well.
void PortableSettings::reloadStaticImages() {
    for (const auto& composition : compositions_)
        for (const auto& widget : composition->widgets())
            if (widget->kind() == WidgetKind::staticImage) widget->reloadImage();
}

// Hands out shared ownership, unlike activeComposition, so the caller can keep the result even
// after the composition has left the document.
std::shared_ptr<Composition> PortableSettings::composition(const QUuid& id) const {
    for (const auto& composition : compositions_)
        if (composition->id() == id) return composition;
    return nullptr;
}

// Held weakly, so the document does not keep the model alive and each use has to lock it first.
// Storing the model activates nothing in it; switchCompositionModel does that.
void PortableSettings::setCompositionModel(std::weak_ptr<CompositionModel> model) { compositionModel_ = std::move(model); }

// The composition model drops every live handler and builds those of the
// active composition, even when it is the same one, and follows its drawing
// order from now on; with none active it keeps no handlers.
void PortableSettings::switchCompositionModel() {
    if (auto model = compositionModel_.lock()) model->activate(activeComposition());
}

// The OSC numbers and resolutions already present are gathered first, because makeStarter is given
// them along with the new size. The new composition goes to the end of the list and is not
// activated.
QUuid PortableSettings::addComposition(const Resolution& resolution) {
    std::set<std::int64_t> used;
    std::set<Resolution> resolutions;
    for (const auto& c : compositions_) {
        used.insert(c->oscId());
        resolutions.insert(c->resolution());
    }
    // The starter widgets, bound to no connection: the list handed over is empty.
    std::shared_ptr<Composition> made = Composition::makeStarter(this, resolution.size(), {}, used, resolutions);
    // Read before the move into the list, which leaves made empty.
    const QUuid id = made->id();
    auto list = compositions_;
    list.push_back(std::move(made));
    setCompositions(std::move(list));
    scheduleSave();
    return id;
}

std::set<QUuid> PortableSettings::duplicateCompositions(const std::set<QUuid>& ids) {
    std::set<std::int64_t> used;
    QSet<QString> names;
    for (const auto& c : compositions_) {
        used.insert(c->oscId());
        names.insert(c->name());
    }
    // The sources are collected up front because each round of the loop below replaces
    // compositions_; iterating over that list directly would break at the first copy.
    std::vector<std::shared_ptr<Composition>> sources;
    for (const auto& c : compositions_)
        if (ids.count(c->id())) sources.push_back(c);
    std::set<QUuid> copies;
    for (const auto& source : sources) {
        std::shared_ptr<Composition> copy = Composition::duplicating(*source, used, names);
        // Copies made in one call never share a name or a number.
        used.insert(copy->oscId());
        names.insert(copy->name());
        copies.insert(copy->id());
        // Each copy is a list change of its own, so two duplicated compositions give two signals.
        // The copies are appended at the end, not next to their sources.
        auto list = compositions_;
        list.push_back(std::move(copy));
        setCompositions(std::move(list));
    }
    return copies;
}

// Keeps at most one default per resolution, by clearing the flag on the others of that size before
// setting it here. With two 1080p compositions and one 4K, making the second 1080p one the default
// clears the first and leaves the 4K one alone.
void PortableSettings::setDefaultComposition(const Resolution& resolution, Composition& composition) {
    for (const auto& c : compositions_)
        if (c->resolution() == resolution && c->runningId() != composition.runningId()) c->setDefaultForResolution(false);
    composition.setDefaultForResolution(true);
    scheduleSave();
}

void PortableSettings::removeCompositions(const std::set<QUuid>& ids) {
    const bool activeRemoved = ids.count(activeCompositionId_) > 0;
    std::optional<Resolution> activeResolution;
    // The resolution has to be read now: setCompositions below may release the last reference to
    // the active composition.
    if (auto* active = activeComposition(); active && activeRemoved) activeResolution = active->resolution();
    std::vector<std::shared_ptr<Composition>> kept;
    for (const auto& c : compositions_)
        if (!ids.count(c->id())) kept.push_back(c);
    setCompositions(std::move(kept));
    if (!activeRemoved) return;
    // The default of the same size takes over, or none if that size has no default left.
    // activateDefaultComposition does nothing without a composition model, so in that case the
    // placeholder is set directly; otherwise the active id would go on naming a removed
    // composition.
    if (activeResolution && !compositionModel_.expired())
        activateDefaultComposition(activeResolution, CompositionChangeReason::deleted);
    else
        activateComposition(placeholderCompositionId(), CompositionChangeReason::deleted);
}

void PortableSettings::moveCompositions(const std::vector<std::size_t>& offsets, std::size_t toOffset) {
    setCompositions(moved(compositions_, offsets, toOffset));
}

void PortableSettings::sortCompositionsByName(bool ascending) {
    auto list = compositions_;
    // Descending order tests for "greater" instead of reversing the ascending result, so
    // compositions with identical names keep their relative order in both directions.
    std::stable_sort(list.begin(), list.end(), [ascending](const auto& a, const auto& b) {
        const int order = compareNames(a->name(), b->name());
        return ascending ? order < 0 : order > 0;
    });
    setCompositions(std::move(list));
}

void PortableSettings::activateComposition(const QUuid& id, std::optional<CompositionChangeReason> reason) {
    // An id that is no longer in the list is turned into the placeholder, so a stale id
    // deactivates instead of leaving an active id without a composition.
    const QUuid target = id == placeholderCompositionId() || composition(id) ? id : placeholderCompositionId();
    setActiveCompositionId(target);
    auto* active = activeComposition();
    // Looked up after the switch, so the log names what is now active. The log line is written for
    // every call, while the event below also needs a reason and a living composition model.
    if (active) logCompositionActivated(active->name(), active->id(), reason);
    else logCompositionDeactivated(reason);
    if (!reason || compositionModel_.expired()) return;
    const QString why = title(*reason).resolved();
    if (active)
        postEvent(AppEventSeverity::info, AppEventCategory::composition,
                  Texts::eventMessageCompositionActivated(active->name(), why));
    else
        postEvent(AppEventSeverity::info, AppEventCategory::composition, Texts::eventMessageCompositionDeactivated(why));
}

void PortableSettings::activateDefaultComposition(const std::optional<Resolution>& resolution,
                                                  CompositionChangeReason reason) {
    // Without a composition model the active id stays as it is.
    if (compositionModel_.expired()) return;
    QUuid target = placeholderCompositionId();
    if (resolution) {
        // The first match in list order wins. With no resolution given, or no default of that
        // size, the target remains the placeholder and the active composition is switched off.
        for (const auto& c : compositions_) {
            if (c->resolution() == *resolution && c->defaultForResolution()) {
                target = c->id();
                break;
            }
        }
    }
    activateComposition(target, reason);
}

// Works on the active composition alone; widgets elsewhere get their handlers when their
// composition is activated. The lock keeps the model alive until the call returns.
void PortableSettings::reconfigureActiveWidgets(const std::function<bool(Widget&)>& chosen) {
    auto model = compositionModel_.lock();
    auto* active = activeComposition();
    if (!model || !active) return;
    std::vector<Widget*> widgets;
    for (const auto& widget : active->widgets())
        if (chosen(*widget)) widgets.push_back(widget.get());
    model->reconfigure(widgets, active->resolution());
}

// An empty id list means every widget of the active composition, not none. The save depends only
// on its argument: it is scheduled even if the ids belong to a composition that is not active.
void PortableSettings::applyWidgetsChange(const std::vector<QUuid>& ids, bool save) {
    if (loadingShow_) return;
    reconfigureActiveWidgets([&](const Widget& widget) {
        return ids.empty() || std::find(ids.begin(), ids.end(), widget.id()) != ids.end();
    });
    if (save) scheduleSave();
}

// With no active composition there is nothing to redraw, and no save is scheduled either.
void PortableSettings::refreshShowInfoWidgets() {
    if (!activeComposition()) return;
    reconfigureActiveWidgets([](const Widget& widget) { return widget.kind() == WidgetKind::showInfo; });
    scheduleSave();
}

// Only a widget of the active composition gets a handler now. For the others the call does
// nothing, since switching to their composition builds the handlers.
void PortableSettings::addWidgetHandler(Widget& widget) {
    auto* active = activeComposition();
    auto model = compositionModel_.lock();
    if (!active || !model || widget.composition() != active) return;
    model->addHandler(widget, active->resolution());
}

// The widget must still name the active composition as its own at the time of the call; one
// already detached from it is skipped and its handler stays.
void PortableSettings::removeWidgetHandler(Widget& widget) {
    auto* active = activeComposition();
    auto model = compositionModel_.lock();
    if (!active || !model || widget.composition() != active) return;
    model->removeHandler(widget.id());
}

// ---- Connection lists ----

bool PortableSettings::canAddConnection(ConnectionKind kind) const {
    // Two limits apply, one for the whole list and one for each kind. Both are tested as "still
    // below", so the last connection let in brings the count exactly to the limit.
    if (connections_.size() >= NetworkModel::maxConnections) return false;
    const auto ofKind = std::count_if(connections_.begin(), connections_.end(), [kind](const auto& element) {
        return element.connection && element.connection->kind() == kind;
    });
    return static_cast<std::size_t>(ofKind) < NetworkModel::maxConnectionsOfKind;
}

std::shared_ptr<Connection> PortableSettings::addConnection(ConnectionKind kind, const std::set<QUuid>& widgetIds) {
    // A document no application runs gets no connection it could not start.
    if (!networkModel() || !canAddConnection(kind)) return nullptr;
    auto connection = ConnectionTypeRegistry::make(kind);
    if (!connection) return nullptr;
    // The change is made on a copy, so that setConnections can still compare the new list with the
    // old one.
    auto list = connections_;
    list.push_back({connection});
    setConnections(std::move(list));
    if (auto* network = networkModel()) network->addHandler(connection);
    // Widgets of all compositions are searched, not only those on show. A chosen widget that has
    // no connection part is left as it is.
    if (!widgetIds.empty()) {
        for (const auto& composition : compositions_)
            for (const auto& widget : composition->widgets())
                if (widgetIds.count(widget->id()))
                    if (auto* part = widget->connection()) part->setConnectionId(connection->id());
    }
    // Enabled only once the connection is in the list, has its handler and is bound to its
    // widgets, so the settings applied next find all of that in place.
    connection->setEnabled(true);
    applyConnectionChange(connection);
    return connection;
}

std::set<QUuid> PortableSettings::duplicateConnections(const std::set<QUuid>& ids) {
    std::set<QUuid> copies;
    if (!networkModel()) return copies;
    // The copies are gathered here and appended after the loop, because appending replaces
    // connections_, which the loop is reading.
    std::vector<std::shared_ptr<Connection>> made;
    // The limits count the copies made so far.
    std::size_t total = connections_.size();
    std::map<ConnectionKind, std::size_t> ofKind;
    for (const auto& element : connections_)
        if (element.connection) ++ofKind[element.connection->kind()];
    for (const auto& element : connections_) {
        if (!element.connection || !ids.count(element.connection->id())) continue;
        const ConnectionKind kind = element.connection->kind();
        // Skips this source but goes on: a full kind does not keep connections of another kind
        // from being copied. With room for one more of a kind and three of that kind chosen, the
        // first in list order is copied.
        if (total >= NetworkModel::maxConnections || ofKind[kind] >= NetworkModel::maxConnectionsOfKind) continue;
        auto copy = ConnectionTypeRegistry::duplicate(*element.connection);
        if (!copy) continue;
        copies.insert(copy->id());
        made.push_back(copy);
        ++total;
        ++ofKind[kind];
    }
    if (!made.empty()) appendConnections(made);
    return copies;
}

// Does not test the limits itself; duplicateConnections and makeConnection do so before they call
// it.
void PortableSettings::appendConnections(const std::vector<std::shared_ptr<Connection>>& made) {
    // One list change per connection, each followed by its handler.
    for (const auto& connection : made) {
        auto list = connections_;
        list.push_back({connection});
        setConnections(std::move(list));
        if (auto* network = networkModel()) network->addHandler(connection);
        // The document applies it on the main queue: a new, enabled
        // connection needs a start.
        applyConnectionChange(connection);
    }
}

// ---- Connections from found consoles ----

std::optional<QUuid> PortableSettings::makeConnection(const FoundDevice& device) {
    // Unlike addConnection, this does not enable the connection itself: it is applied just as the
    // registry made it from the device.
    if (!networkModel() || !canAddConnection(device.connectionKind())) return std::nullopt;
    auto connection = ConnectionTypeRegistry::make(device);
    if (!connection) return std::nullopt;
    appendConnections({connection});
    return connection->id();
}

// ---- End of connections from found consoles ----

void PortableSettings::moveConnections(const std::vector<std::size_t>& offsets, std::size_t toOffset) {
    setConnections(moved(connections_, offsets, toOffset));
}

void PortableSettings::sortConnectionsByName(bool ascending) {
    auto list = connections_;
    std::stable_sort(list.begin(), list.end(), [ascending](const auto& a, const auto& b) {
        const int order = compareNames(a.connection->info().name(), b.connection->info().name());
        return ascending ? order < 0 : order > 0;
    });
    setConnections(std::move(list));
}

std::vector<std::shared_ptr<Connection>> PortableSettings::connections(const std::set<QUuid>& ids) const {
    std::vector<std::shared_ptr<Connection>> found;
    for (const auto& element : connections_)
        if (element.connection && ids.count(element.connection->id())) found.push_back(element.connection);
    return found;
}

std::shared_ptr<Connection> PortableSettings::connection(const QUuid& id) const {
    for (const auto& element : connections_)
        if (element.connection && element.connection->id() == id) return element.connection;
    return nullptr;
}

std::vector<std::shared_ptr<ActionsConnection>> PortableSettings::actionsConnections(const std::set<QUuid>& ids) const {
    std::vector<std::shared_ptr<ActionsConnection>> found;
    for (const auto& source : actionsConnections_)
        if (source && ids.count(source->id())) found.push_back(source);
    return found;
}

std::shared_ptr<ActionsConnection> PortableSettings::actionsConnection(const QUuid& id) const {
    for (const auto& source : actionsConnections_)
        if (source && source->id() == id) return source;
    return nullptr;
}

// The limit holds for each kind separately; unlike canAddConnection, there is no limit on the list
// as a whole.
bool PortableSettings::canAddActionsConnection(ActionsConnectionKind kind) const {
    const auto count = std::count_if(actionsConnections_.begin(), actionsConnections_.end(),
                                     [kind](const auto& source) { return source && source->kind() == kind; });
    return static_cast<std::size_t>(count) < actionsConnectionsLimit;
}

std::optional<QUuid> PortableSettings::addActionsConnection(ActionsConnectionKind kind) {
    auto* network = networkModel();
    if (!network || !canAddActionsConnection(kind)) return std::nullopt;
    std::shared_ptr<ActionsConnection> source;
    // Every kind other than OSC is given a MIDI source, so a new kind needs a branch of its own
    // here.
    if (kind == ActionsConnectionKind::osc)
        source = makeOSCActionsConnection();
    else
        source = makeMIDIActionsConnection();
    auto list = actionsConnections_;
    list.push_back(source);
    setActionsConnections(std::move(list));
    // Follows the list change, so the source is already linked to this document when the network
    // model receives it.
    network->addHandler(source);
    source->setEnabled(true);
    // Enabling is the operator's choice here, not an edit to coalesce: the
    // change is applied at once below.
    source->interactionDebouncer().cancel();
    scheduleActionsConnectionChange(source);
    return source->id();
}

// No value means either that no network model is set or that nothing was copied, so a returned set
// always holds at least one id.
std::optional<std::set<QUuid>> PortableSettings::duplicateActionsConnections(const std::set<QUuid>& ids) {
    auto* network = networkModel();
    if (!network) return std::nullopt;
    // The sources as they stood before the first copy was appended.
    const auto sources = actionsConnections_;
    std::set<QUuid> copies;
    for (const auto& source : sources) {
        if (!source || !ids.count(source->id())) continue;
        // Asked again for each source, since every copy lengthens the list. Once one kind is full,
        // sources of the other kind can still be copied.
        if (!canAddActionsConnection(source->kind())) continue;
        auto copy = source->duplicate();
        if (!copy) continue;
        // One list change per copy, each followed by its handler.
        auto list = actionsConnections_;
        list.push_back(copy);
        setActionsConnections(std::move(list));
        network->addHandler(copy);
        copies.insert(copy->id());
        scheduleActionsConnectionChange(copy);
    }
    if (copies.empty()) return std::nullopt;
    return copies;
}

void PortableSettings::moveActionsConnections(const std::vector<std::size_t>& offsets, std::size_t toOffset) {
    setActionsConnections(moved(actionsConnections_, offsets, toOffset));
}

void PortableSettings::sortActionsConnectionsByName(bool ascending) {
    auto list = actionsConnections_;
    std::stable_sort(list.begin(), list.end(), [ascending](const auto& a, const auto& b) {
        const int order = compareNames(a->info().name(), b->info().name());
        return ascending ? order < 0 : order > 0;
    });
    setActionsConnections(std::move(list));
}

void PortableSettings::scheduleActionsConnectionChange(const std::shared_ptr<ActionsConnection>& connection) {
    if (loadingShow_ || !connection) return;
    // The posted work shares ownership of the connection, so it stays valid even if it leaves the
    // list in the meantime. The network model is looked up when the work runs, not now.
    postToMain(this, [this, connection] {
        if (auto* network = networkModel()) network->applyConnectionSettings(connection);
        scheduleSave();
    });
}

std::optional<QColor> PortableSettings::connectionsStatusColor() const {
    std::vector<const ConnectionBase*> list;
    for (const auto& element : connections_) list.push_back(element.connection.get());
    return statusColor(list);
}

std::optional<QColor> PortableSettings::actionsConnectionsStatusColor() const {
    std::vector<const ConnectionBase*> list;
    for (const auto& connection : actionsConnections_) list.push_back(connection.get());
    return statusColor(list);
}

// Needed wherever content arrives without the setters, such as the lists makeDefault fills
// directly and the device info model apply takes over from another document.
void PortableSettings::linkContent() {
    for (auto& element : connections_)
        if (element.connection) element.connection->setPortableSettings(this);
    for (auto& connection : actionsConnections_)
        if (connection) connection->setPortableSettings(this);
    for (auto& composition : compositions_) composition->setPortableSettings(this);
    deviceInfoModel_->setPortableSettings(this);
    sACNOutputConnection_->setPortableSettings(this);
}

// The content is largely moved, so the other document's lists are drained afterwards. Changes go
// to the targets directly here, without the debouncers and without testing for a loading show.
void PortableSettings::apply(PortableSettings& other) {
    // The document keeps its own id; the content is taken over.
    actions_ = other.actions_;
    if (actionsTarget_) {
        actionsTarget_->applyOSCActionsId(actions_.effectiveOSCActionsId());
        actionsTarget_->applyMIDIMaps(actions_.midiMaps);
        actionsTarget_->applyMIDICapturing(actions_.isCapturing());
        actionsTarget_->applyTimecodeActions(actions_.makeTimecodeActionsSettings());
    }
    Q_EMIT actionsChanged();
    // A document taken over replaces the settings whole: no observer log
    // lines, but the running model takes them.
    const bool keptAwake = recording_.preventSleepAlways;
    recording_ = other.recording_;
    if (recordingTarget_) recordingTarget_->applyRecordingSettings(recording_);
    if (keptAwake != recording_.preventSleepAlways) Q_EMIT preventSleepAlwaysChanged();
    Q_EMIT recordingChanged();
    // The one output object stays: the editor and the service hold it.
    sACNOutputConnection_->takeSettings(*other.sACNOutputConnection_);
    deviceInfoModel_ = std::move(other.deviceInfoModel_);
    // The other document gets a fresh model, so its pointer is never null after the take-over.
    other.deviceInfoModel_ = std::make_unique<DeviceInfoModel>();
    deviceInfo_ = deviceInfoModel_->info();
    // The lists go in before the active id is set further down: activating looks the composition
    // up in this list and builds its handlers, for which the connections should already be there.
    setCompositions(std::move(other.compositions_));
    setConnections(std::move(other.connections_));
    setActionsConnections(std::move(other.actionsConnections_));
    linkContent();
    // Through the setter, so the composition model follows the taken-over
    // active composition (none for a new or read document).
    const bool sameId = other.activeCompositionId_ == activeCompositionId_;
    setActiveCompositionId(other.activeCompositionId_);
    // The setter stays silent when the id is the same, yet the composition behind it is now
    // another object, so the signal is given here. The comparison has to come before the setter,
    // which would make both ids equal.
    if (sameId) Q_EMIT activeCompositionIdChanged();
}

// Null means that no application runs the document. Adding or duplicating connections is then
// refused, while removing, moving and sorting still work.
NetworkModel* PortableSettings::networkModel() const { return networkModel_.data(); }

void PortableSettings::setNetworkModel(NetworkModel* model) { networkModel_ = model; }

// Only stores the value; telling the network model and saving are left to applyDeviceInfoChange.
void PortableSettings::setDeviceInfo(DeviceInfo info) { deviceInfo_ = std::move(info); }

void PortableSettings::applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) {
    deliverSettingsChange(connection, *this);
}

void PortableSettings::reconfigureWidgets(const QUuid& connectionId) {
    reconfigureActiveWidgets(
        [&](Widget& widget) { return widget.enabled() && widget.connectionId() == connectionId; });
}

void PortableSettings::applyToNetworkModel(const std::shared_ptr<ConnectionBase>& connection,
                                           void (NetworkModel::*operation)(const std::shared_ptr<ConnectionBase>&)) {
    // The save is scheduled even without a network model, since the setting belongs to the
    // document either way.
    if (auto* network = networkModel()) (network->*operation)(connection);
    scheduleSave(false, false);
}

void PortableSettings::applyDeviceInfoChange() {
    // Loading is read now; the hand-over follows the main thread's current work.
    if (loadingShow_) return;
    // The name is read when this work runs, so after several quick changes each posted call sends
    // the newest name.
    postToMain(this, [this] {
        // The name the device shows: the application's title while none is typed.
        if (auto* network = networkModel())
            network->applyDeviceName(QString::fromStdString(deviceInfo_.displayName()));
        scheduleSave(false, false);
    });
}

void PortableSettings::applySACNOutputConnectionChange() {
    if (loadingShow_) return;
    postToMain(this, [this] {
        if (auto* network = networkModel()) network->applySACNOutputSettings(*sACNOutputConnection_);
        scheduleSave(false, false);
    });
}

void PortableSettings::applyOSCActionsSettingsChange() {
    if (loadingShow_) return;
    // The filter as it is now; a later edit brings its own.
    postToMain(this, [this, filter = actions_.effectiveOSCActionsId()] {
        if (actionsTarget_) actionsTarget_->applyOSCActionsId(filter);
        // Each running OSC actions source filters by the new id, and its
        // advertisement announces it.
        if (auto* network = networkModel()) {
            // A handler of another class gives null from the cast and is passed over.
            for (const auto& handler : network->handlers(ActionsConnectionKind::osc))
                if (auto osc = std::dynamic_pointer_cast<OSCActionsConnectionHandler>(handler))
                    osc->setActionsId(filter);
        }
        scheduleSave();
    });
}

void PortableSettings::applyMIDIActionsSettingsChange() {
    if (loadingShow_) return;
    // The maps are copied at the time of the call, so an edit made before this work runs does not
    // alter what it delivers.
    postToMain(this, [this, maps = actions_.midiMaps] {
        if (actionsTarget_) actionsTarget_->applyMIDIMaps(maps);
        scheduleSave();
    });
}

void PortableSettings::applyTimecodeActionsSettingsChange() {
    if (loadingShow_) return;
    postToMain(this, [this, timecode = actions_.makeTimecodeActionsSettings()] {
        if (actionsTarget_) actionsTarget_->applyTimecodeActions(timecode);
        scheduleSave();
    });
}

void PortableSettings::setActions(ActionsSettings actions) {
    // The old settings are kept for the comparisons below. Each part that differs wakes only its
    // own debouncer: an edited MIDI map leaves the OSC filter and the timecode ranges untouched.
    // Switching capture on or off is not debounced and reaches the target at once.
    const ActionsSettings old = std::exchange(actions_, std::move(actions));
    if (actions_.oscDiffers(old)) {
        oscActionsDebouncer_->debounce([this] { applyOSCActionsSettingsChange(); });
    }
    if (actions_.midiDiffers(old)) {
        midiActionsDebouncer_->debounce([this] { applyMIDIActionsSettingsChange(); });
    }
    if (actions_.timecodeDiffers(old)) {
        timecodeActionsDebouncer_->debounce([this] { applyTimecodeActionsSettingsChange(); });
    }
    // A range's label, and a time being typed, run nothing and save nothing
    // by themselves: the label is written with the next save of the show.
    if (actions_.isCapturing() != old.isCapturing() && actionsTarget_)
        actionsTarget_->applyMIDICapturing(actions_.isCapturing());
    // Emitted on every call, even for equal settings. Edits that change nothing are stopped
    // earlier, in editActions.
    Q_EMIT actionsChanged();
}

void PortableSettings::editActions(const std::function<void(ActionsSettings&)>& edit) {
    // The edit works on a copy, so actions_ still holds the earlier state for the comparison here
    // and for the one in setActions.
    ActionsSettings edited = actions_;
    edit(edited);
    // The start behaviour and the times being typed are not stored, so the
    // stored form alone misses their edits.
    if (edited.encode() == actions_.encode() && edited.isCapturing() == actions_.isCapturing() &&
        edited.timecodeStart == actions_.timecodeStart && edited.sameRangeTexts(actions_))
        return;
    setActions(std::move(edited));
}

// The text is put into the field first, and the commit then works on it. An unknown id matches no
// range, so committed stays false and nothing is scheduled.
void PortableSettings::commitTimecodeRange(const QUuid& id, bool start, const QString& text) {
    bool committed = false;
    editActions([&](ActionsSettings& actions) {
        for (auto& range : actions.timecodeRanges) {
            if (range.id != id) continue;
            (start ? range.start : range.end) = text;
            committed = start ? range.commitStart() : range.commitEnd();
        }
    });
    // Asked for directly because the edit may have counted as no change on its way through
    // editActions and setActions. If they did schedule it, both requests share one debouncer, and
    // the settings are built from the actions held when it fires.
    if (committed) timecodeActionsDebouncer_->debounce([this] { applyTimecodeActionsSettingsChange(); });
}

void PortableSettings::applyCapturedMSC(const MIDIShowControl& message) {
    ActionsSettings learnt = actions_;
    // In the loop below, learn stands to the left of "||" so that it runs for every map. The other
    // way round, the first map that learnt would keep the rest from seeing the message.
    bool changed = false;
    // Every learning map of the message's command takes the same message.
    for (auto& map : learnt.midiMaps) changed = map.learn(message) || changed;
    if (changed) setActions(std::move(learnt));
}

void PortableSettings::removeConnections(const std::set<QUuid>& ids) {
    std::vector<EquatableConnection> kept;
    for (const auto& element : connections_) {
        // Empty entries are kept, so removing by id changes nothing else in the list.
        if (!element.connection || !ids.count(element.connection->id())) {
            kept.push_back(element);
            continue;
        }
        // The handler goes first, while the connection is still linked to the document and its
        // widgets are still bound to it.
        if (auto* network = networkModel())
            network->removeHandler(element.connection);
        // Unbinds widgets in all compositions, so that none is left with the id of a connection
        // that no longer exists.
        for (const auto& composition : compositions_)
            for (const auto& widget : composition->widgets())
                if (widget->connectionId() == element.connection->id()) widget->unassignConnection();
        element.connection->setPortableSettings(nullptr);
    }
    // If no id matched, there is neither a signal nor a save. Past this line the list has surely
    // shrunk, so the signal needs no comparison.
    if (kept.size() == connections_.size()) return;
    connections_ = std::move(kept);
    Q_EMIT connectionsChanged();
    scheduleSave(false, false);
}

void PortableSettings::removeActionsConnections(const std::set<QUuid>& ids) {
    std::vector<std::shared_ptr<ActionsConnection>> kept;
    for (const auto& connection : actionsConnections_) {
        if (!connection || !ids.count(connection->id())) {
            kept.push_back(connection);
            continue;
        }
        // No widgets are unbound here, unlike in removeConnections; the handler is dropped and the
        // link to the document cut.
        if (auto* network = networkModel())
            network->removeHandler(connection);
        connection->setPortableSettings(nullptr);
    }
    if (kept.size() != actionsConnections_.size()) {
        actionsConnections_ = std::move(kept);
        Q_EMIT actionsConnectionsChanged();
    }
    scheduleSave(false, false);
}

void PortableSettings::setDeviceSettings(DeviceSettings* settings) { deviceSettings_ = settings; }

// While a show loads or persistence is suppressed, the request is dropped, not postponed, and the
// mark for unsaved changes stays as it was.
void PortableSettings::scheduleSave(bool immediately, std::optional<bool> markSaved) {
    if (loadingShow_ || persistenceSuppressed_) return;
    // Without a value the mark is left alone. A call with (false, false) sets it to "needs saving"
    // and then waits for the debouncer; true would clear it.
    if (markSaved && deviceSettings_) deviceSettings_->setNeedsSave(!*markSaved);
    if (immediately) {
        // Cancels a save that is still waiting, so the same state is not saved a second time
        // shortly after.
        persistDebouncer_->cancel();
        save();
        return;
    }
    persistDebouncer_->debounce([self = QPointer<PortableSettings>(this)] {
        // The pointer is checked because the debounced work may run when the document is already
        // gone; it then does nothing.
        if (self) self->save();
    });
}

// Fills the lists directly instead of through the setters, so building the document gives no list
// signals and schedules no save. The active id stays the placeholder: none of the starter
// compositions is active yet.
std::unique_ptr<PortableSettings> PortableSettings::makeDefault(QObject* parent) {
    auto document = std::make_unique<PortableSettings>(parent);
    // One connection for each family the starter widgets show, disabled until
    // the operator sets it up; the starter widgets are bound to it.
    for (const ConnectionKind kind : Composition::starterConnectionKinds()) {
        // A kind for which the registry makes nothing is left out, so the list holds no empty
        // entries.
        if (auto starter = ConnectionTypeRegistry::make(kind))
            document->connections_.push_back(EquatableConnection{std::move(starter)});
    }
    // The 720p, 1080p and 4K starter compositions, each the default of its size.
    std::vector<std::shared_ptr<Connection>> connections;
    for (const auto& element : document->connections_) connections.push_back(element.connection);
    for (auto& composition : Composition::makeDefaults(document.get(), connections))
        document->compositions_.push_back(std::move(composition));
    // Makes up for the links the setters would have set, and so has to come after both lists are
    // filled.
    document->linkContent();
    return document;
}

} // namespace kestrin
