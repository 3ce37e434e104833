/*
 * Keeps the sACN output's settings in step between stored JSON, the objects watching its signals
 * and the document it belongs to. A setter drops an equal value; otherwise it stores, signals and
 * calls settingsChange(), whose debounced callback tells the document once a burst of edits is
 * over. decode() and takeSettings() fill the same members without that last step, so loading
 * settings is not reported as an edit.
 */
#include "models/network/services/SACNOutputConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionDocument.h"

#include <limits>

namespace kestrin {

namespace {

// Member names of the stored object, shared by decode() and encode(). All five are required on
// reading, so renaming one makes documents that are already stored fail to decode.
constexpr const char* enabledKey = "enabled";
constexpr const char* interfaceKey = "interface";
constexpr const char* universeNumberKey = "universeNumber";
constexpr const char* priorityKey = "priority";
constexpr const char* perSlotPriorityKey = "perSlotPriority";

// Accepts the whole 64-bit range: a stored universe of 70000 stays 70000 here, and encode() writes
// it back unchanged.
std::int64_t readInteger(const stored::Json& json, const char* key) {
    return stored::toInteger(stored::require(json, key), key, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max());
}

} // namespace

SACNOutputConnection::SACNOutputConnection(QObject* parent) : QObject(parent) {}

std::unique_ptr<SACNOutputConnection> SACNOutputConnection::decode(const stored::Json& json) {
    // Called for its type check alone; the result is not used.
    stored::toObject(json, "sACNConnection");
    auto output = std::make_unique<SACNOutputConnection>();
    output->enabled_ = stored::toBool(stored::require(json, enabledKey), enabledKey);
    output->interface_ = QString::fromStdString(stored::toString(stored::require(json, interfaceKey), interfaceKey));
    // Kept as stored; the service brings a value outside E1.31's ranges into them.
    output->universeNumber_ = readInteger(json, universeNumberKey);
    output->priority_ = readInteger(json, priorityKey);
    output->perSlotPriority_ = stored::toBool(stored::require(json, perSlotPriorityKey), perSlotPriorityKey);
    // The status is not part of the stored object, so it is derived from the enabled flag.
    output->status_ = output->enabled_ ? ConnectionStatus::initialized() : ConnectionStatus::disabled();
    return output;
}

stored::Json SACNOutputConnection::encode() const {
    stored::Json json = stored::Json::object();
    json[enabledKey] = enabled_;
    json[interfaceKey] = interface_.toStdString();
    json[universeNumberKey] = universeNumber_;
    json[priorityKey] = priority_;
    json[perSlotPriorityKey] = perSlotPriority_;
    return json;
}

ConnectionDocument* SACNOutputConnection::portableSettings() const { return portableSettings_.data(); }

void SACNOutputConnection::setPortableSettings(ConnectionDocument* document) {
    portableSettings_ = document;
    Q_EMIT portableSettingsChanged();
}

// The member is stored before the signal, so a slot that reads the object back sees the new value.
// The status is left as it is.
void SACNOutputConnection::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Q_EMIT enabledChanged();
    settingsChange();
}

// No settingsChange() here: a new status is not an edit of the document.
void SACNOutputConnection::setStatus(const ConnectionStatus& status) {
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged();
}

void SACNOutputConnection::setInterface(const QString& interface) {
    if (interface_ == interface) return;
    interface_ = interface;
    Q_EMIT interfaceChanged();
    settingsChange();
}

QString SACNOutputConnection::interfaceLabel() const {
    if (!interface_.isEmpty()) return interface_;
    return LocalizedStringResource::plain("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL").resolved();
}

void SACNOutputConnection::setUniverseNumber(std::int64_t universe) {
    if (universeNumber_ == universe) return;
    universeNumber_ = universe;
    Q_EMIT universeNumberChanged();
    settingsChange();
}

void SACNOutputConnection::setPriority(std::int64_t priority) {
    if (priority_ == priority) return;
    priority_ = priority;
    Q_EMIT priorityChanged();
    settingsChange();
}

void SACNOutputConnection::setPerSlotPriority(bool on) {
    if (perSlotPriority_ == on) return;
    perSlotPriority_ = on;
    Q_EMIT perSlotPriorityChanged();
    settingsChange();
}

void SACNOutputConnection::takeSettings(const SACNOutputConnection& other) {
    // Signals only members that differ, one after another: a slot on enabledChanged still reads
    // the old interface, universe and priorities.
    const auto assign = [this](auto& member, const auto& value, void (SACNOutputConnection::*changed)()) {
        if (member == value) return;
        member = value;
        Q_EMIT(this->*changed)();
    };
    assign(enabled_, other.enabled_, &SACNOutputConnection::enabledChanged);
    assign(interface_, other.interface_, &SACNOutputConnection::interfaceChanged);
    assign(universeNumber_, other.universeNumber_, &SACNOutputConnection::universeNumberChanged);
    assign(priority_, other.priority_, &SACNOutputConnection::priorityChanged);
    assign(perSlotPriority_, other.perSlotPriority_, &SACNOutputConnection::perSlotPriorityChanged);
    setStatus(other.status_);
}

// Each call restarts the wait: edits at 0 and 200 ms reach the document as one change at about 500
// ms. The guarded pointer covers an output deleted in the meantime. The document is looked up when
// the wait ends, and without one the change goes nowhere.
void SACNOutputConnection::settingsChange() {
    // The newest settings are read when the burst ends, so the last edit wins.
    debounce([self = QPointer<SACNOutputConnection>(this)] {
        if (!self) return;
        if (auto* document = self->portableSettings()) document->applySACNOutputConnectionChange();
    });
}

} // namespace kestrin
