#include "models/network/connections/eos/EosConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/TextHelpers.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/connections/eos/EosDiscovery.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace kestrin {

namespace {

ConnectionType eosConnectionType() {
    return {[]() -> std::shared_ptr<Connection> { return makeEosConnection(); },
            [](const Connection& other) -> std::shared_ptr<Connection> {
                const auto* eos = dynamic_cast<const EosConnection*>(&other);
                return eos ? EosConnection::duplicate(*eos) : nullptr;
            },
            // The document reads and writes the whole Eos form, so a reopened
            // show keeps its method, cue lists and cue photo options.
            [](const stored::Json& json) -> std::shared_ptr<Connection> { return EosConnection::decode(json); },
            [](const Connection& connection) {
                const auto* eos = dynamic_cast<const EosConnection*>(&connection);
                return eos ? eos->encode() : encodeCommonSettings(connection);
            },
            [](const FoundDevice& device) -> std::shared_ptr<Connection> {
                const auto* console = dynamic_cast<const EosDiscovery::Console*>(&device);
                return console ? makeEosConnection(*console) : nullptr;
            }};
}
const ConnectionTypeRegistration type(ConnectionKind::eos, eosConnectionType());

QString joined(const std::vector<std::int64_t>& numbers) {
    QStringList parts;
    for (const auto n : numbers) parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

std::vector<QUuid> ids(const std::vector<std::shared_ptr<CuePhotoCueListTrigger>>& triggers) {
    std::vector<QUuid> result;
    for (const auto& t : triggers) result.push_back(t->id());
    return result;
}

} // namespace

EosConnection::EosConnection() : Connection(localized("CONNECTION_EOS_TITLE")) {
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
    triggers_.push_back(std::make_shared<CuePhotoCueListTrigger>(1));
}

std::shared_ptr<EosConnection> EosConnection::adopt(EosConnection* raw) {
    std::shared_ptr<EosConnection> connection(raw);
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    for (const auto& trigger : connection->triggers_) trigger->setConnection(connection);
    return connection;
}

std::shared_ptr<EosConnection> makeEosConnection() { return EosConnection::adopt(new EosConnection()); }

void EosConnection::setCueListsString(const QString& text) {
    if (text == cueListsString_) return;
    cueListsString_ = text;
    const auto found = NSRegularExpression::integers(text);
    const std::set<std::int64_t> unique(found.begin(), found.end());
    setCueLists(std::vector<std::int64_t>(unique.begin(), unique.end()));

    auto triggers = triggers_;
    std::erase_if(triggers, [&](const auto& t) { return !unique.count(t->cueList()); });
    setCuePhotoCueListTriggers(triggers);
    for (const auto list : unique) {
        if (std::any_of(triggers.begin(), triggers.end(), [&](const auto& t) { return t->cueList() == list; })) continue;
        auto trigger = std::make_shared<CuePhotoCueListTrigger>(list);
        trigger->setConnection(weak_from_this());
        triggers.push_back(std::move(trigger));
        setCuePhotoCueListTriggers(triggers);
    }
    std::stable_sort(triggers.begin(), triggers.end(),
                     [](const auto& a, const auto& b) { return a->cueList() < b->cueList(); });
    setCuePhotoCueListTriggers(triggers);
}

void EosConnection::setCuePhotoEnabled(bool enabled) {
    if (enabled == cuePhotoEnabled_) return;
    if (info().cuePhotoEnabled() != enabled) info().setCuePhotoEnabled(enabled);
    assign(cuePhotoEnabled_, enabled);
}

void EosConnection::appendCuePhotoFileNameComponent(CuePhotoFileNameComponent component) {
    auto components = components_;
    components.push_back(component);
    setCuePhotoFileNameComponents(components);
}

void EosConnection::setCuePhotoCueListTriggers(std::vector<std::shared_ptr<CuePhotoCueListTrigger>> triggers) {
    const bool changed = ids(triggers) != ids(triggers_);
    triggers_ = std::move(triggers);
    if (changed) notifySettingsChanged();
}

std::shared_ptr<CuePhotoCueListTrigger> EosConnection::cuePhotoTrigger(std::int64_t cueList) const {
    for (const auto& trigger : triggers_) {
        if (trigger->cueList() == cueList) return trigger;
    }
    return nullptr;
}

QString EosConnection::cuePhotoFileName(const CuePhotoNameSource& show, std::int64_t listNumber,
                                        const QString& cueNumber, CuePhotoCueListTrigger::Action action,
                                        const QDateTime& date) const {
    if (!portableSettings()) return {};
    CuePhotoNameSource source = show;
    source.connectionName = info().name();
    return kestrin::cuePhotoFileName(components_, source, listNumber, cueNumber, action, date);
}

std::optional<EosConnection::CuePhotoRequest> EosConnection::cuePhotoRequest(const CuePhotoNameSource& show,
                                                                            std::int64_t listNumber,
                                                                            const QString& cueNumber,
                                                                            CuePhotoCueListTrigger::Action action,
                                                                            const QDateTime& captureDate) const {
    if (!cuePhotoEnabled_ || !portableSettings()) return std::nullopt;
    // Only the first trigger of a list decides.
    const auto trigger = cuePhotoTrigger(listNumber);
    if (!trigger || !trigger->fires(action)) return std::nullopt;
    CuePhotoRequest request;
    request.fileName = cuePhotoFileName(show, listNumber, cueNumber, action, captureDate);
    request.tags.cueNumber = cueNumber;
    request.tags.cueScope = {QString::number(listNumber)};
    request.tags.cueTrigger = action;
    request.tags.captureTime = captureDate;
    request.tags.consoleFamily = CuePhotoConsoleFamily::eos;
    request.description = QString::number(listNumber) + QStringLiteral(" / ") + cueNumber + QLatin1Char(' ') + label(action);
    return request;
}

std::uint16_t EosConnection::mainPort(Method method) { return method == Method::tcpThirdParty ? 3037 : 3036; }

OSCStreamFraming EosConnection::mainFraming(Method method) {
    return method == Method::tcpThirdParty ? OSCStreamFraming::slip : OSCStreamFraming::plh;
}

stored::Json EosConnection::encode() const {
    stored::Json json = encodeCommonSettings(*this);
    json["method"] = static_cast<std::int64_t>(method_);
    json["streamFraming"] = static_cast<std::int64_t>(streamFraming_);
    json["cueLists"] = cueLists_;
    json["cuePhotoEnabled"] = cuePhotoEnabled_;
    stored::Json components = stored::Json::array();
    for (const auto c : components_) components.push_back(static_cast<std::int64_t>(c));
    json["cuePhotoFileNameComponents"] = components;
    stored::Json triggers = stored::Json::array();
    for (const auto& t : triggers_) triggers.push_back(t->encode());
    json["cuePhotoCueListTriggers"] = triggers;
    return json;
}

std::shared_ptr<EosConnection> EosConnection::decode(const stored::Json& json) {
    stored::toObject(json, "EosConnection");
    const QUuid id = QUuid::fromString(QString::fromStdString(stored::toString(stored::require(json, "id"), "id")));
    if (id.isNull()) throw StoredValueError("The value of \"id\" is not a UUID");
    const auto name = QString::fromStdString(stored::toString(stored::require(json, "name"), "name"));
    const bool enabled = stored::toBool(stored::require(json, "enabled"), "enabled");
    bool cuePhotoEnabled = false;
    if (const auto* value = stored::find(json, "cuePhotoEnabled")) cuePhotoEnabled = stored::toBool(*value, "cuePhotoEnabled");
    const auto interface = QString::fromStdString(stored::toString(stored::require(json, "interface"), "interface"));
    const auto hostname = QString::fromStdString(stored::toString(stored::require(json, "hostname"), "hostname"));
    const auto method = stored::toInteger(stored::require(json, "method"), "method", INT64_MIN, INT64_MAX);
    const auto framing = OSCStreamFramings::fromRaw(
        stored::toInteger(stored::require(json, "streamFraming"), "streamFraming", INT64_MIN, INT64_MAX));
    if (!framing) throw StoredValueError("The value of \"streamFraming\" is not a framing");
    std::vector<std::int64_t> cueLists;
    std::set<std::int64_t> seen;
    for (const auto& item : stored::toArray(stored::require(json, "cueLists"), "cueLists")) {
        const auto list = stored::toInteger(item, "cueLists", INT64_MIN, INT64_MAX);
        if (!seen.insert(list).second) throw StoredValueError("The value of \"cueLists\" repeats a cue list");
        cueLists.push_back(list);
    }

    auto* connection = new EosConnection();
    std::unique_ptr<EosConnection> guard(connection);
    connection->setId(id);
    connection->info().setName(name);
    connection->info().setStatus(enabled ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    connection->info().setControlStatus(connection->info().status());
    connection->setEnabled(enabled);
    connection->cuePhotoEnabled_ = cuePhotoEnabled;
    connection->info().setCuePhotoEnabled(cuePhotoEnabled);
    connection->setInterface(interface);
    connection->setHostname(hostname);
    connection->method_ = method == 2 ? Method::tcpThirdParty : Method::tcpRfrEmulation;
    connection->streamFraming_ = *framing;
    connection->cueLists_ = cueLists;
    connection->cueListsString_ = joined(cueLists);
    if (const auto* value = stored::find(json, "cuePhotoFileNameComponents")) {
        connection->components_.clear();
        for (const auto& item : stored::toArray(*value, "cuePhotoFileNameComponents")) {
            const auto raw = stored::toInteger(item, "cuePhotoFileNameComponents", INT64_MIN, INT64_MAX);
            if (const auto component = cuePhotoFileNameComponentFromRaw(raw)) connection->components_.push_back(*component);
        }
    }
    connection->triggers_.clear();
    if (const auto* value = stored::find(json, "cuePhotoCueListTriggers")) {
        for (const auto& item : stored::toArray(*value, "cuePhotoCueListTriggers")) {
            connection->triggers_.push_back(CuePhotoCueListTrigger::decode(item));
        }
    } else {
        for (const auto list : cueLists) connection->triggers_.push_back(std::make_shared<CuePhotoCueListTrigger>(list));
    }
    return adopt(guard.release());
}

std::shared_ptr<EosConnection> EosConnection::duplicate(const EosConnection& other) {
    auto* connection = new EosConnection();
    connection->copyCommonSettings(other);
    connection->setEnabled(false);
    connection->cuePhotoEnabled_ = other.cuePhotoEnabled_;
    connection->info().setCuePhotoEnabled(other.cuePhotoEnabled_);
    connection->method_ = other.method_;
    connection->streamFraming_ = other.streamFraming_;
    connection->cueLists_ = other.cueLists_;
    connection->cueListsString_ = other.cueListsString_;
    connection->components_ = other.components_;
    connection->triggers_.clear();
    for (const auto& t : other.triggers_) connection->triggers_.push_back(std::shared_ptr<CuePhotoCueListTrigger>(t->duplicate()));
    return adopt(connection);
}

QString label(EosConnection::Method method) {
    switch (method) {
    case EosConnection::Method::tcpRfrEmulation: return localized("CONNECTION_EOS_METHOD_RFR_LABEL");
    case EosConnection::Method::tcpThirdParty: return localized("CONNECTION_EOS_METHOD_THIRD_PARTY_LABEL");
    }
    return {};
}

} // namespace kestrin
