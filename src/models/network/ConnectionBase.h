#pragma once

#include "foundation/Debouncer.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/network/ConnectionInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace kestrin {

// Which of the common members a family stores: every connection stores
// "id" and "enabled"; an actions source may keep its default title when it
// stores no "name", and a source that dials nothing stores no "interface"
// and "hostname"; one that dials a host on no chosen interface stores
// "hostname" alone.
struct CommonMembers {
    bool nameRequired = true;
    bool transport = true;
    bool hostnameAlone = false;
};

class ConnectionDocument;
template <class C>
class ConnectionFields;

// The settings every show connection and actions source has: its identity,
// its status record, whether it is enabled, the interface and host it uses,
// and the debouncer that hands edits to the document. A family adds its own
// settings and its kind (see Connection and ActionsConnection).
//
// Settings are edited and read on the main thread; the status record takes
// writes from any thread and carries them there.
class ConnectionBase : public QObject, public Debounce, public std::enable_shared_from_this<ConnectionBase> {
    Q_OBJECT
public:
    // The quiet interval after the last edit before the document applies it.
    static constexpr std::chrono::milliseconds interactionInterval{300};

    ConnectionBase(const ConnectionBase&) = delete;
    ConnectionBase& operator=(const ConnectionBase&) = delete;
    ~ConnectionBase() override;

    // The persistent identity in the settings document; widgets refer to it.
    QUuid id() const { return id_; }
    ConnectionInfo& info() { return info_; }
    const ConnectionInfo& info() const { return info_; }

    // Each setter stores a changed value and hands the edit to the document;
    // an equal value is stored silently.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { assign(enabled_, enabled); }
    // The host interface to bind to; empty means the system's choice.
    QString interface() const { return interface_; }
    void setInterface(const QString& interface) { assign(interface_, interface); }
    // The remote host or multicast group, as the family uses it, stored as
    // the operator typed it.
    QString hostname() const { return hostname_; }
    void setHostname(const QString& hostname) {
        if (hostnameIsSetting()) {
            assign(hostname_, hostname);
            return;
        }
        // Kept for the common shape only: observers see it, the handler and
        // the saved show never do.
        if (hostname_ == hostname) return;
        hostname_ = hostname;
        Q_EMIT settingsChanged();
    }
    // False for a family that uses no host: its hostname is neither stored
    // nor a settings change (a copy still takes it).
    virtual bool hostnameIsSetting() const { return true; }
    // Why the family cannot use that host; none when it can. A handler given
    // such a host does not start, and shows this as its status.
    virtual std::optional<LocalizedStringResource> hostnameRefusal(const QString& hostname) const {
        (void)hostname;
        return std::nullopt;
    }

    Debouncer& interactionDebouncer() final { return debouncer_; }

    // None once the document is gone.
    ConnectionDocument* portableSettings() const;
    void setPortableSettings(ConnectionDocument* settings);

    // The user changed a setting: settingsChanged at once, and after the
    // quiet interval the document applies this object to its handler and
    // saves. Nothing reaches the document before a shared owner holds it (a
    // family setting its own defaults).
    void notifySettingsChanged();

Q_SIGNALS:
    // A setting changed, whoever changed it (an editor, discovery, the
    // renaming of the status record), so every screen showing it can follow.
    // Not for a connection being read or copied. Main thread.
    void settingsChanged();

protected:
    explicit ConnectionBase(QString defaultName, std::chrono::nanoseconds quietInterval = interactionInterval);

    // A decoded object takes its stored identity; that is no edit.
    void setId(const QUuid& id) { id_ = id; }
    // A connection being read takes its stored transport as it stands: the
    // object may already have a shared owner, and reading is no edit.
    void readStoredInterface(const QString& interface) { interface_ = interface; }

    // Stores a changed value and hands the edit to the document.
    template <class T>
    void assign(T& member, const T& value) {
        if (member == value) return;
        member = value;
        notifySettingsChanged();
    }

    // For a duplicate: the name and the common settings of another, keeping
    // this object's identity and status record.
    void copyCommonSettings(const ConnectionBase& other);

    // For a connection being read, before a shared owner holds it: "id" (a
    // UUID), "name", "enabled", "interface" and "hostname", each required
    // unless the family's common members say otherwise; the status is
    // initialized when enabled, disabled otherwise. Throws StoredValueError
    // for a missing or unreadable member.
    void decodeCommonSettings(const stored::Json& object, CommonMembers members = {});

private:
    template <class C>
    friend class ConnectionFields;

    QUuid id_ = QUuid::createUuid();
    ConnectionInfo info_;
    bool enabled_ = true;
    QString interface_;
    QString hostname_;
    QPointer<ConnectionDocument> portableSettings_;
    Debouncer debouncer_;
};

// Makes a connection or an actions source and links its status record back
// to it, as every way of making one (new, duplicate, decoded) must.
template <class C, class... Args>
std::shared_ptr<C> makeConnection(Args&&... args) {
    auto connection = std::make_shared<C>(std::forward<Args>(args)...);
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    return connection;
}

// The members every stored connection begins with: "id", "name",
// "enabled", "interface" and "hostname", as they are now.
stored::Json encodeCommonSettings(const ConnectionBase& connection, CommonMembers members = {});

// The "id" of a stored connection or actions source; StoredValueError when
// it is missing, not a text or not a UUID.
QUuid decodeConnectionId(const stored::Json& object);

} // namespace kestrin
