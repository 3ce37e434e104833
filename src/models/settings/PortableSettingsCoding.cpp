// The settings document's stored form: one JSON object, connections grouped
// by kind with the id lists that keep the operator's order.
#include "models/settings/PortableSettings.h"

#include "models/settings/DeviceInfo.h"
#include "models/settings/PortableSettingsCodingKeys.h"
#include "models/settings/SettingsLog.h"
#include "models/settings/StoredConnection.h"

#include "foundation/LogText.h"
#include "foundation/UuidIndex.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <map>
#include <set>
#include <string>

namespace kestrin {

namespace {

using K = PortableSettingsCodingKey;

// The per-kind members in ConnectionKind's order, each with its kind.
struct KindMember {
    ConnectionKind kind;
    K key;
    bool required;
};

const std::vector<KindMember>& kindMembers() {
    static const std::vector<KindMember> members = [] {
        std::vector<KindMember> list;
        const auto first = static_cast<int>(K::absoluteConnections);
        for (const ConnectionKind kind : allConnectionKinds()) {
            const auto key = static_cast<K>(first + rawValue(kind));
            const bool required = key == K::customOSCConnections || key == K::disguiseConnections ||
                                  key == K::eosConnections || key == K::etcResponseConnections;
            list.push_back({kind, key, required});
        }
        return list;
    }();
    return members;
}

std::string keyText(K key) { return std::string(portablesettingskeys::text(key)); }

stored::Json encodeConnection(const ConnectionBase& connection) {
    if (const auto* kept = dynamic_cast<const StoredConnection*>(&connection)) return kept->encode();
    if (const auto* kept = dynamic_cast<const StoredActionsConnection*>(&connection)) return kept->encode();
    if (const auto* osc = dynamic_cast<const OSCActionsConnection*>(&connection)) return osc->encode();
    if (const auto* midi = dynamic_cast<const MIDIActionsConnection*>(&connection)) return midi->encode();
    return encodeCommonSettings(connection);
}

// A connection of a family with a stored form of its own is written by it;
// the others as they were read.
stored::Json encodeShowConnection(const Connection& connection) {
    if (!dynamic_cast<const StoredConnection*>(&connection)) {
        const auto type = ConnectionTypeRegistry::type(connection.kind());
        if (type && type->encode) return type->encode(connection);
    }
    return encodeConnection(connection);
}

std::shared_ptr<Connection> decodeShowConnection(ConnectionKind kind, const stored::Json& element) {
    const auto type = ConnectionTypeRegistry::type(kind);
    if (type && type->decode) return type->decode(element);
    return StoredConnection::decode(kind, element);
}

QUuid readUuid(const stored::Json& value, const char* key) {
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(value, key)));
    if (id.isNull()) throw PortableSettingsDecodingError(std::string("\"") + key + "\" is not a UUID");
    return id;
}

// Rebuilds a list in the order of the stored ids: unknown ids are skipped, and
// an id listed twice is taken once so no object is in the list twice.
// Objects are found through an index (the first of an id), so a long list
// is never scanned per entry.
template <class T>
std::vector<T> ordered(const std::vector<T>& read, const stored::Json& ids, const char* key) {
    UuidMap<const T*> firstOfId;
    for (const auto& element : read) firstOfId.emplace(element->id(), &element); // keeps the first
    std::vector<T> result;
    UuidSet taken;
    for (const auto& entry : stored::toArray(ids, key)) {
        const QUuid id = readUuid(entry, key);
        if (!taken.insert(id).second) continue;
        if (const auto found = firstOfId.find(id); found != firstOfId.end()) result.push_back(*found->second);
    }
    return result;
}

} // namespace

stored::Json PortableSettings::encode() const {
    stored::Json json = stored::Json::object();
    json[keyText(K::id)] = logtext::uuidText(id_);
    stored::Json compositions = stored::Json::array();
    for (const auto& composition : compositions_) compositions.push_back(composition->encode());
    json[keyText(K::compositions)] = std::move(compositions);
    for (const auto& member : kindMembers()) {
        stored::Json list = stored::Json::array();
        for (const auto& element : connections_)
            if (element.connection && element.connection->kind() == member.kind)
                list.push_back(encodeShowConnection(*element.connection));
        json[keyText(member.key)] = std::move(list);
    }
    stored::Json order = stored::Json::array();
    for (const auto& element : connections_)
        if (element.connection) order.push_back(logtext::uuidText(element.connection->id()));
    json[keyText(K::connections)] = std::move(order);
    json[keyText(K::actions)] = actions_.encode();
    for (const auto& [kind, key] : {std::pair{ActionsConnectionKind::osc, K::oscActionsConnections},
                                    std::pair{ActionsConnectionKind::midi, K::midiActionsConnections}}) {
        stored::Json list = stored::Json::array();
        for (const auto& connection : actionsConnections_)
            if (connection && connection->kind() == kind) list.push_back(encodeConnection(*connection));
        json[keyText(key)] = std::move(list);
    }
    stored::Json actionsOrder = stored::Json::array();
    for (const auto& connection : actionsConnections_)
        if (connection) actionsOrder.push_back(logtext::uuidText(connection->id()));
    json[keyText(K::actionsConnections)] = std::move(actionsOrder);
    json[keyText(K::sACNOutputConnection)] = sACNOutputConnection_->encode();
    json[keyText(K::recording)] = recording_.encode();
    json[keyText(K::deviceInfo)] = deviceInfoModel_->encode();
    return json;
}

std::unique_ptr<PortableSettings> PortableSettings::decode(const stored::Json& json, bool suppressPersistence) {
    stored::toObject(json, "document");
    auto document = std::make_unique<PortableSettings>();
    auto& d = *document;
    d.id_ = readUuid(stored::require(json, "id"), "id");
    d.persistenceSuppressed_ = suppressPersistence;

    std::vector<std::shared_ptr<Connection>> read;
    for (const auto& member : kindMembers()) {
        const std::string key = keyText(member.key);
        const stored::Json* list = member.required ? &stored::require(json, key.c_str()) : stored::find(json, key.c_str());
        if (!list) continue;
        for (const auto& element : stored::toArray(*list, key.c_str()))
            read.push_back(decodeShowConnection(member.kind, element));
    }
    // The oldest overlays choose their widget kinds from every connection
    // read, whether or not the id list keeps it.
    const std::vector<std::shared_ptr<Connection>> readByKind = read;
    if (const auto* order = stored::find(json, keyText(K::connections).c_str()))
        read = ordered(read, *order, "connections");
    for (const auto& connection : read) d.connections_.push_back({connection});

    if (const auto* actions = stored::find(json, keyText(K::actions).c_str()))
        d.actions_ = ActionsSettings::decode(*actions);

    std::vector<std::shared_ptr<ActionsConnection>> actionsRead;
    for (const auto& [kind, key] : {std::pair{ActionsConnectionKind::osc, K::oscActionsConnections},
                                    std::pair{ActionsConnectionKind::midi, K::midiActionsConnections}}) {
        const std::string text = keyText(key);
        const auto* list = stored::find(json, text.c_str());
        if (!list) {
            // A document from before this kind of source had one made for it.
            if (kind == ActionsConnectionKind::osc) actionsRead.push_back(makeOSCActionsConnection());
            else actionsRead.push_back(makeMIDIActionsConnection());
            continue;
        }
        for (const auto& element : stored::toArray(*list, text.c_str())) {
            if (kind == ActionsConnectionKind::osc) actionsRead.push_back(OSCActionsConnection::decode(element));
            else actionsRead.push_back(MIDIActionsConnection::decode(element));
        }
    }
    if (const auto* order = stored::find(json, keyText(K::actionsConnections).c_str()))
        actionsRead = ordered(actionsRead, *order, "actionsConnection");
    d.actionsConnections_ = std::move(actionsRead);

    // Compositions, from the newest form present. An element of the current
    // list stored without an OSC id reads with no number in use: it takes 1.
    std::set<std::int64_t> usedOscIds;
    if (const auto* list = stored::find(json, keyText(K::compositions).c_str())) {
        for (const auto& element : stored::toArray(*list, "compositions"))
            d.compositions_.push_back(Composition::decode(element, std::nullopt, &d));
    } else if (const auto* older = stored::find(json, keyText(K::overlays).c_str())) {
        const auto& elements = stored::toArray(*older, "overlays2");
        for (const auto preset : {ResolutionPreset::hd720p, ResolutionPreset::hd1080p, ResolutionPreset::hd4k}) {
            // A stored number is kept; without one each takes the lowest not yet taken.
            for (const auto& element : elements) {
                auto composition = Composition::decode(element, preset, &d, usedOscIds);
                usedOscIds.insert(composition->oscId());
                d.compositions_.push_back(std::move(composition));
            }
        }
    } else {
        const auto& overlays = stored::toArray(stored::require(json, "overlays"), "overlays");
        std::vector<LegacyOverlay> legacy;
        for (const auto& element : overlays) legacy.push_back(LegacyOverlay::decode(element));
        for (auto& composition : LegacyOverlay::convert(legacy, readByKind))
            d.compositions_.push_back(std::move(composition));
    }
    d.activeCompositionId_ = placeholderCompositionId();

    if (const auto* output = stored::find(json, keyText(K::sACNOutputConnection).c_str()))
        d.sACNOutputConnection_ = SACNOutputConnection::decode(*output);
    d.recording_ = Recording::decode(stored::require(json, "recording"));
    if (const auto* info = stored::find(json, keyText(K::deviceInfo).c_str())) {
        d.deviceInfoModel_ = DeviceInfoModel::decode(*info);
        d.deviceInfo_ = d.deviceInfoModel_->info();
    }

    // Widgets bound to a connection the document does not have are unassigned.
    // That is part of reading, not an edit: the change report it schedules
    // would mark the show changed once it is loaded.
    UuidSet connectionIds;
    for (const auto& element : d.connections_) connectionIds.insert(element.connection->id());
    for (const auto& composition : d.compositions_) {
        for (const auto& widget : composition->widgets()) {
            const auto bound = widget->connectionId();
            if (!bound || connectionIds.count(*bound)) continue;
            widget->unassignConnection();
            widget->interactionDebouncer().cancel();
        }
    }
    d.linkContent();
    return document;
}

} // namespace kestrin
