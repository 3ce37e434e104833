/*
 * Carries the settings common to connections and actions sources between objects, stored JSON and
 * the document. An edit is signalled at once and reaches the document through the debouncer.
 * Reading and copying assign the enabled flag, interface and hostname directly, which keeps them
 * off that path.
 */
#include "models/network/ConnectionBase.h"

#include "models/network/ConnectionDocument.h"

namespace kestrin {

ConnectionBase::ConnectionBase(QString defaultName, std::chrono::nanoseconds quietInterval)
    : info_(std::move(defaultName)), debouncer_(quietInterval) {}

ConnectionBase::~ConnectionBase() = default;

ConnectionDocument* ConnectionBase::portableSettings() const { return portableSettings_.data(); }

void ConnectionBase::setPortableSettings(ConnectionDocument* settings) { portableSettings_ = settings; }

void ConnectionBase::notifySettingsChanged() {
    Q_EMIT settingsChanged();
    std::weak_ptr<ConnectionBase> weak = weak_from_this();
    // Empty until a shared_ptr owns the object, so an edit made in a constructor is signalled but
    // never scheduled.
    if (weak.expired()) return;
    debounce([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* settings = self->portableSettings()) settings->applyConnectionChange(self);
    });
}

void ConnectionBase::copyCommonSettings(const ConnectionBase& other) {
    info_.setName(other.info_.name());
    // The setters would emit settingsChanged and schedule a save for each differing value. The id
    // is left out, so the two objects stay distinct.
    enabled_ = other.enabled_;
    interface_ = other.interface_;
    hostname_ = other.hostname_;
}

void ConnectionBase::decodeCommonSettings(const stored::Json& object, CommonMembers members) {
    // Members are replaced as they are read: if "hostname" is missing, the throw leaves the id,
    // name and enabled flag already changed.
    id_ = decodeConnectionId(object);
    const auto* name = members.nameRequired ? &stored::require(object, "name") : stored::find(object, "name");
    if (name) info_.setName(QString::fromStdString(stored::toString(*name, "name")));
    enabled_ = stored::toBool(stored::require(object, "enabled"), "enabled");
    // transport wins over hostnameAlone and is true by default, so a family storing only a
    // hostname must also turn transport off.
    if (members.transport) {
        interface_ = QString::fromStdString(stored::toString(stored::require(object, "interface"), "interface"));
        hostname_ = QString::fromStdString(stored::toString(stored::require(object, "hostname"), "hostname"));
    } else if (members.hostnameAlone) {
        hostname_ = QString::fromStdString(stored::toString(stored::require(object, "hostname"), "hostname"));
    }
    info_.setStatus(enabled_ ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
}

QUuid decodeConnectionId(const stored::Json& object) {
    stored::toObject(object, "connection");
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(stored::require(object, "id"), "id")));
    // QUuid::fromString returns a null id for text it cannot parse, so this refuses both such text
    // and a stored null UUID.
    if (id.isNull()) throw StoredValueError("The value of \"id\" is not a UUID");
    return id;
}

stored::Json encodeCommonSettings(const ConnectionBase& connection, CommonMembers members) {
    stored::Json object = stored::Json::object();
    object["id"] = connection.id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    object["name"] = connection.info().name().toStdString();
    object["enabled"] = connection.enabled();
    // These branches mirror decodeCommonSettings; the same CommonMembers must be used both ways,
    // or a required key may be absent on reading.
    if (members.transport) {
        object["interface"] = connection.interface().toStdString();
        object["hostname"] = connection.hostname().toStdString();
    } else if (members.hostnameAlone) {
        object["hostname"] = connection.hostname().toStdString();
    }
    return object;
}

} // namespace kestrin
