#pragma once

#include "models/settings/Versioning.h"
#include "models/network/ActionsConnection.h"
#include "models/network/ConnectionDocument.h"
#include "models/actions/ActionsSettings.h"
#include "models/network/EquatableConnection.h"
#include "models/network/services/SACNOutputConnection.h"
#include "models/layout/widgets/WidgetDocument.h"
#include "models/layout/composition/Resolution.h"
#include "models/recording/Recording.h"
#include "foundation/StoredJson.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <QColor>

#include <chrono>
#include <filesystem>
#include <optional>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrin {


class Composition;
class CompositionModel;
class ActionsSettingsTarget;
class ConnectionBase;
class FoundDevice;
class Debouncer;
class DeviceInfoModel;
class DeviceSettings;
class NetworkModel;
class RecordingSettingsTarget;
class SerialQueue;
class Widget;
enum class CompositionChangeReason;

// A stored document that could not be decoded; the message says why.
class PortableSettingsDecodingError : public StoredValueError {
public:
    using StoredValueError::StoredValueError;
};

// The show's device: the name the operator typed, possibly empty.
struct DeviceInfo {
    QString name;

    // The typed name, or the application's title when none is typed; cut by
    // whole characters to maxBytes of UTF-8 (none: uncut).
    std::string displayName(std::size_t maxBytes = 0) const;
};

// The show's settings document: its connections and actions sources, its
// compositions, the sACN status output, the actions and recording settings
// and the device name; its stored form, its saving into the support folder
// and its document files. Members of kinds this build does not read are kept
// as stored and written back unchanged.
// State lives on the main thread; only sealing and writing run on the
// persist queue.
class PortableSettings : public ConnectionDocument, public WidgetDocument {
    Q_OBJECT

public:
    // Saves are coalesced over this interval.
    static constexpr std::chrono::milliseconds persistInterval{500};

    // The identifier that names no composition.
    static const QUuid& placeholderCompositionId();

    explicit PortableSettings(QObject* parent = nullptr);
    ~PortableSettings() override;

    const QUuid& id() const { return id_; }
    bool persistenceSuppressed() const { return persistenceSuppressed_; }

    // ---- Stored form ----
    // The document object; connections of each kind in document order, then
    // the id lists that keep that order.
    stored::Json encode() const;
    // The whole document or PortableSettingsDecodingError / StoredValueError;
    // never a partial one.
    static std::unique_ptr<PortableSettings> decode(const stored::Json& json, bool suppressPersistence = false);

    // ---- Compositions ----
    const std::vector<std::shared_ptr<Composition>>& compositions() const { return compositions_; }
    // Saves on every assignment; notifies only when membership or order changed.
    void setCompositions(std::vector<std::shared_ptr<Composition>> compositions);
    const QUuid& activeCompositionId() const { return activeCompositionId_; }
    // Stores the id and always has the composition model switch to it.
    void setActiveCompositionId(const QUuid& id);
    Composition* activeComposition() const;
    std::shared_ptr<Composition> composition(const QUuid& id) const;
    // Those whose id is in the set, in list order.
    std::vector<std::shared_ptr<Composition>> compositions(const std::set<QUuid>& ids) const;
    // Every static image widget of every composition, active or not, reads
    // its image file again; the composition model asks at its first start.
    void reloadStaticImages();
    // A new composition of that size with the starter widgets, bound to no
    // connection; the default of its size when it is the first of it. Not activated.
    QUuid addComposition(const Resolution& resolution);
    std::set<QUuid> duplicateCompositions(const std::set<QUuid>& ids);
    void removeCompositions(const std::set<QUuid>& ids);
    void moveCompositions(const std::vector<std::size_t>& offsets, std::size_t toOffset);
    void sortCompositionsByName(bool ascending);
    // The composition becomes the only default among those of the resolution.
    void setDefaultComposition(const Resolution& resolution, Composition& composition);
    // An id no composition has leaves none active.
    void activateComposition(const QUuid& id, std::optional<CompositionChangeReason> reason);
    // The first composition of that resolution marked default, else none.
    void activateDefaultComposition(const std::optional<Resolution>& resolution, CompositionChangeReason reason);
    // The live widget handlers of the active composition; none until wired.
    void setCompositionModel(std::weak_ptr<CompositionModel> model);

    // WidgetDocument
    void applyWidgetsChange(const std::vector<QUuid>& ids, bool save) override;
    void addWidgetHandler(Widget& widget) override;
    void removeWidgetHandler(Widget& widget) override;
    std::vector<Composition*> widgetCompositions() const override;

    // ---- Connection lists ----
    // Whether another connection of the kind fits the network model's limits
    // (in all, and of one kind); the add menus disable what does not.
    bool canAddConnection(ConnectionKind kind) const;
    // Adds a new, enabled connection of the kind at the end, starts its
    // handler and binds the given widgets (of every composition) to it; none
    // for a kind not built or one the limits refuse.
    std::shared_ptr<Connection> addConnection(ConnectionKind kind, const std::set<QUuid>& widgetIds = {});
    // Copies after the last one, in list order, as far as the limits allow;
    // the copies' ids.
    std::set<QUuid> duplicateConnections(const std::set<QUuid>& ids);
    // ---- Connections from found consoles ----
    // A device a family's discovery found becomes a new, enabled connection
    // of that family at the end of the list; its handler is made and started
    // through the network model. The new connection's id; none when no
    // network model is wired (the application is gone), the limits refuse
    // or the device's family makes no connection of it.
    std::optional<QUuid> makeConnection(const FoundDevice& device);
    // ---- End of connections from found consoles ----
    void moveConnections(const std::vector<std::size_t>& offsets, std::size_t toOffset);
    void sortConnectionsByName(bool ascending);
    // Those whose id is in the set, in list order; the first with the id.
    std::vector<std::shared_ptr<Connection>> connections(const std::set<QUuid>& ids) const;
    std::shared_ptr<Connection> connection(const QUuid& id) const;
    // ---- Actions sources ----
    // At most this many sources of each kind.
    static constexpr std::size_t actionsConnectionsLimit = 10;
    std::vector<std::shared_ptr<ActionsConnection>> actionsConnections(const std::set<QUuid>& ids) const;
    std::shared_ptr<ActionsConnection> actionsConnection(const QUuid& id) const;
    // While fewer than the limit of that kind exist.
    bool canAddActionsConnection(ActionsConnectionKind kind) const;
    // A new source of the kind with its defaults at the end of the list, its
    // handler made, enabled and applied; its id. None at the limit or while
    // no network model is wired.
    std::optional<QUuid> addActionsConnection(ActionsConnectionKind kind);
    // Copies after the last source, in list order, as far as the limits
    // allow, each with its handler; the copies' ids, none when none was made.
    std::optional<std::set<QUuid>> duplicateActionsConnections(const std::set<QUuid>& ids);
    void moveActionsConnections(const std::vector<std::size_t>& offsets, std::size_t toOffset);
    void sortActionsConnectionsByName(bool ascending);
    // Unless a show is loading: on the main queue, the network model applies
    // the actions source's settings to its handler, then a save.
    void scheduleActionsConnectionChange(const std::shared_ptr<ActionsConnection>& connection);

    // Red when an enabled connection is not listening or connected, green
    // when at least one is enabled and all of those are, else none.
    std::optional<QColor> connectionsStatusColor() const;
    std::optional<QColor> actionsConnectionsStatusColor() const;

    // ---- Recording settings ----
    const Recording& recording() const { return recording_; }
    // Stores the settings; for each member that really changed: a save
    // (nothing while a show loads), a log line for the operator's options,
    // then the whole settings go to the recording target.
    void setRecording(Recording recording);
    // What the capture device applied or delivers (its frame size, rate or
    // audio format), stored as setRecording does and saved, but without
    // marking the show as changed: no one edited it.
    void setRecordingFollowingDevice(Recording recording);
    // The running recording model; none until the coordinator wires it.
    void setRecordingSettingsTarget(RecordingSettingsTarget* target) { recordingTarget_ = target; }
    // ---- Show-info refresh ----
    // Show name and number edits reach the show-info widgets once they have
    // been quiet this long.
    static constexpr std::chrono::milliseconds recordingCompositionInterval{200};
    // The show-info widgets of the active composition take the show name and
    // number again, then a save; nothing at all without an active composition.
    void refreshShowInfoWidgets();
    // ---- End of show-info refresh ----

    // Takes over the content of another document (an import or a new one):
    // its lists and settings objects, relinked to this one.
    void apply(PortableSettings& other);

    // In document order.
    const std::vector<EquatableConnection>& connections() const override { return connections_; }
    void setConnections(std::vector<EquatableConnection> connections);
    const std::vector<std::shared_ptr<ActionsConnection>>& actionsConnections() const override {
        return actionsConnections_;
    }
    void setActionsConnections(std::vector<std::shared_ptr<ActionsConnection>> connections);
    SACNOutputConnection& sACNOutputConnection() override { return *sACNOutputConnection_; }
    std::optional<std::int64_t> effectiveOSCActionsId() const override { return actions_.effectiveOSCActionsId(); }
    QString deviceName() const override { return deviceInfo_.name; }
    const ActionsSettings& actions() const { return actions_; }
    // Edits coalesce over this interval, per kind of change.
    static constexpr std::chrono::milliseconds actionsChangeInterval{300};
    // Replaces the actions settings. Each kind of change (the OSC id, the
    // MIDI maps, the timecode actions) reaches its processor and the save
    // once its edits have been quiet for the interval; whether a map learns
    // reaches the MIDI processor at once.
    void setActions(ActionsSettings actions);
    // Edits one part of the actions settings in place (what the actions
    // screens do); nothing happens when the edit changes nothing.
    void editActions(const std::function<void(ActionsSettings&)>& edit);
    // Commits a timecode range's start (or end) text as the field holds it.
    // Whenever that changes the range's text or time, the timecode actions
    // are re-applied and saved once the edits have been quiet for the
    // interval, so a change of the text alone saves the show too.
    void commitTimecodeRange(const QUuid& id, bool start, const QString& text);
    // A message the MIDI processor received while a map learns.
    void applyCapturedMSC(const MIDIShowControl& message);
    const DeviceInfo& deviceInfo() const { return deviceInfo_; }
    // The observable device name the settings screen edits; its debounced
    // changes come back through setDeviceInfo and applyDeviceInfoChange.
    DeviceInfoModel& deviceInfoModel() const { return *deviceInfoModel_; }
    void setDeviceInfo(DeviceInfo info);

    // True while a document is being loaded: its own edits are not applied one by one.
    bool loadingShow() const override { return loadingShow_; }
    void setLoadingShow(bool loading);

    // Applies the edited settings of a connection or an actions source to its
    // running handler (on the main queue) and schedules a save; ignored while
    // a show is loading.
    void applyConnectionChange(const std::shared_ptr<ConnectionBase>& connection) override;
    // Reconfigures the active composition's enabled widgets bound to the
    // connection, so that they show its new state and then its data again.
    void reconfigureWidgets(const QUuid& connectionId) override;
    void applyToNetworkModel(const std::shared_ptr<ConnectionBase>& connection,
                             void (NetworkModel::*operation)(const std::shared_ptr<ConnectionBase>&)) override;

    // The running network model edits reach; none until the coordinator wires it.
    NetworkModel* networkModel() const;
    void setNetworkModel(NetworkModel* model);
    void applyDeviceInfoChange();
    void applySACNOutputConnectionChange() override;
    // Unless a show is loading: on the main queue, hand the edited part of
    // the actions settings to the running processors, then save.
    void applyOSCActionsSettingsChange();
    void applyMIDIActionsSettingsChange();
    void applyTimecodeActionsSettingsChange();
    // The running actions processors; none until the coordinator wires them.
    void setActionsSettingsTarget(ActionsSettingsTarget* target) { actionsTarget_ = target; }

    // Removes the handlers, then the connections, then saves (the actions
    // sources save even when none was removed).
    void removeConnections(const std::set<QUuid>& ids);
    void removeActionsConnections(const std::set<QUuid>& ids);

    // Nothing while a show is loading or persistence is suppressed; otherwise
    // marks the show changed (markSaved false) or saved (true) and saves now
    // or after the persist interval. Each save encodes here and writes on the
    // persist queue when a folder is set, and runs the save handler.
    void scheduleSave(bool immediately, std::optional<bool> markSaved);
    void scheduleSave(bool immediately, bool markSaved) override {
        scheduleSave(immediately, std::optional<bool>(markSaved));
    }
    void scheduleSave() { scheduleSave(false, std::optional<bool>(false)); }
    // The recording settings' show name and padded number.
    WidgetShowInfo showInfo() const override { return {recording_.showName, recording_.showNumberText()}; }
    // Runs after each save; for whoever watches the document's saves.
    void setSaveHandler(std::function<void()> handler) { saveHandler_ = std::move(handler); }

    // ---- Files in the support folder ----
    // The "Portable" folder's parent; saves write nothing until it is set.
    void setSupportDirectory(std::filesystem::path directory);
    const std::filesystem::path& supportDirectory() const { return supportDirectory_; }
    // Where needsSave and the last document file are kept; none in tests.
    void setDeviceSettings(DeviceSettings* settings);
    // The document of the support folder, or a new one when there is none or
    // it cannot be read; an unreadable one is first moved aside and reported.
    static std::unique_ptr<PortableSettings> loadShared(const std::filesystem::path& supportDirectory,
                                                        QObject* parent = nullptr);
    // The settings file, sealed or plain, with the older plain copy as the
    // fallback when given. Throws the reason.
    static std::unique_ptr<PortableSettings> readSettingsFile(const std::filesystem::path& file,
                                                              const std::optional<std::filesystem::path>& legacy);
    // Cancels pending saves and writes now; returns when the file is on disk
    // (true), after every write queued before it. True also when nothing is
    // to be saved (loading, suppressed).
    bool saveNow();
    // Hands every edit still in its quiet interval (connections, sources,
    // widgets, the actions and show-info follow-ups) to the document now.
    void deliverPendingEdits();
    // The encoding written by the last save (the version file once a run).
    std::optional<std::string> writeVersionAndEncode();
    // Seals and replaces the settings file; persist queue.
    static bool writeSealedSettingsFile(const std::filesystem::path& supportDirectory, const std::string& bytes);
    // The last save did not reach the disk (full, read-only); the next save
    // writes the whole document again.
    bool unsavedOnDisk() const { return unsavedOnDisk_; }
    static std::shared_ptr<SerialQueue> persistQueue();

    // ---- Document files ----
    // Flushes pending edits, then zips the "Portable" folder to the target
    // ("<name>.kestrin"). The written target, or none when it failed.
    std::optional<std::filesystem::path> exportSettingsFile(const std::filesystem::path& destination, bool report);
    // The same for a support bundle: the settings file in the copy is written
    // from the document with each family's private settings blanked.
    std::optional<std::filesystem::path> exportSupportCopy(const std::filesystem::path& destination);
    // The stored form with each family's private settings blanked.
    stored::Json encodeForSupport() const;
    // Remembers the written file as the show's document file and marks the show saved.
    void writeSettingsFile(const std::filesystem::path& file);
    // Replaces the show with the document file's; false when refused (logged).
    // Waits for the unpacking; the File menu opens with the queued form.
    bool importSettingsFile(const std::filesystem::path& file);
    // The version this application reads documents as; none when its own
    // version cannot be read, and then no document is opened.
    void setRunningVersion(std::optional<Versioning> running) { runningVersion_ = std::move(running); }
    // The same without holding up the main thread: the archive is unpacked
    // and checked on a queue of its own, then the show is replaced on the
    // main thread and done hears whether it was. progress hears the fraction
    // unpacked, on the main thread, at most once a percent. An open while
    // one is under way is refused.
    void importSettingsFileQueued(const std::filesystem::path& file, std::function<void(double fraction)> progress,
                                  std::function<void(bool imported)> done);
    bool importing() const { return importing_; }
    // Replaces the show with a new document.
    bool newSettingsFile();
    // The ".kestrin" target of a chosen destination.
    static std::filesystem::path documentFileTarget(const std::filesystem::path& destination);

    // The document of a computer with no settings yet: no actions source
    // (the actions screen adds them), one disabled connection for each family
    // the starter widgets show, to which the starter widgets of the three
    // default compositions are bound.
    static std::unique_ptr<PortableSettings> makeDefault(QObject* parent = nullptr);

Q_SIGNALS:
    void connectionsChanged();
    void actionsConnectionsChanged();
    // The actions settings changed (an edit, a learnt MIDI map, a document
    // taken over).
    void actionsChanged();
    void compositionsChanged();
    void activeCompositionIdChanged();
    void loadingShowChanged();
    // The recording settings' keep-awake option changed.
    void preventSleepAlwaysChanged();
    // The recording settings changed, or a document taken over brought its own.
    void recordingChanged();

private:
    // Reconfigures the chosen widgets of the active composition.
    void reconfigureActiveWidgets(const std::function<bool(Widget&)>& chosen);
    // Adds made connections to the list, each with its handler and its apply.
    void appendConnections(const std::vector<std::shared_ptr<Connection>>& made);

    void save();
    void storeRecording(Recording recording, std::optional<bool> markSaved);
    void linkContent();
    void switchCompositionModel();
    void setConnectionsList(std::vector<EquatableConnection> connections);

    std::vector<EquatableConnection> connections_;
    std::vector<std::shared_ptr<ActionsConnection>> actionsConnections_;
    std::unique_ptr<SACNOutputConnection> sACNOutputConnection_;
    ActionsSettings actions_;
    DeviceInfo deviceInfo_;
    std::unique_ptr<DeviceInfoModel> deviceInfoModel_;
    bool loadingShow_ = false;
    bool importing_ = false;
    // What the file work of an open found: the reason it was refused, if it was.
    struct UnpackedImport {
        std::optional<std::string> failure;
        bool incompatible = false;
        // The compatibility could not be decided: the application's own version is unknown.
        bool ownVersionUnknown = false;
    };
    void beginImport();
    static UnpackedImport unpackImport(const std::filesystem::path& supportDirectory, const std::filesystem::path& file,
                                       const std::optional<Versioning>& running,
                                       const std::function<void(std::uint64_t, std::uint64_t)>& progress);
    std::optional<Versioning> runningVersion_ = Versioning::current();
    bool finishImport(const std::filesystem::path& file, const UnpackedImport& unpacked);
    bool persistenceSuppressed_ = false;
    QUuid id_ = QUuid::createUuid();
    std::vector<std::shared_ptr<Composition>> compositions_;
    QUuid activeCompositionId_;
    Recording recording_;
    RecordingSettingsTarget* recordingTarget_ = nullptr;
    std::unique_ptr<Debouncer> persistDebouncer_;
    std::unique_ptr<Debouncer> oscActionsDebouncer_;
    std::unique_ptr<Debouncer> midiActionsDebouncer_;
    std::unique_ptr<Debouncer> timecodeActionsDebouncer_;
    // Show-info refresh.
    std::unique_ptr<Debouncer> recordingCompositionDebouncer_;
    std::function<void()> saveHandler_;
    QPointer<NetworkModel> networkModel_;
    QPointer<DeviceSettings> deviceSettings_;
    ActionsSettingsTarget* actionsTarget_ = nullptr;
    std::weak_ptr<CompositionModel> compositionModel_;
    std::filesystem::path supportDirectory_;
    bool versionWritten_ = false;
    bool unsavedOnDisk_ = false;
};

} // namespace kestrin
