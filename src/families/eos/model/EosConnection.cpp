#include "families/eos/model/EosConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/TextHelpers.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "families/eos/model/EosDiscovery.h"

#include <QStringList>

#include <algorithm>
#include <set>

namespace kestrin {

template class DescribedConnection<EosConnection, Connection>;

namespace {

ConnectionType eosConnectionType() {
    // The document reads and writes the whole Eos form, so a reopened show
    // keeps its method, cue lists and cue photo options.
    auto entry = EosConnection::connectionType();
    entry.fromFoundDevice = [](const FoundDevice& device) -> std::shared_ptr<Connection> {
        const auto* console = dynamic_cast<const EosDiscovery::Console*>(&device);
        return console ? makeEosConnection(*console) : nullptr;
    };
    return entry;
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

EosConnection::EosConnection() : DescribedConnection(localized("CONNECTION_EOS_TITLE")) {
    // The controls link starts in the state of the main one; cue photos start off.
    info().setControlStatus(info().status());
    info().setCuePhotoEnabled(false);
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
    triggers_.push_back(std::make_shared<CuePhotoCueListTrigger>(1));
}

void EosConnection::linkOwner(const std::shared_ptr<EosConnection>& connection) {
    DescribedConnection::linkOwner(connection);
    for (const auto& trigger : connection->triggers_) trigger->setConnection(connection);
}

std::shared_ptr<EosConnection> makeEosConnection() { return EosConnection::make(); }

std::optional<LocalizedStringResource> EosConnection::hostnameRefusal(const QString& hostname) const {
    if (hostname.trimmed().isEmpty()) return LocalizedStringResource::plain("CONNECTION_EOS_HOST_EMPTY_ERROR");
    return std::nullopt;
}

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

const ConnectionFields<EosConnection>& EosConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = EosConnection;
    static const ConnectionFields<C> description = [] {
        // Every number a stored method can be reads as one: 2 is the third-party
        // method, anything else the emulation.
        const auto method = codecs::rawEnum<Method>(
            [](std::int64_t raw) { return raw == 2 ? Method::tcpThirdParty : Method::tcpRfrEmulation; }, "");
        const auto framing = codecs::rawEnum<OSCStreamFraming>(
            [](std::int64_t raw) { return OSCStreamFramings::fromRaw(raw); }, "is not a framing");
        // An ordered set: a repeated list refuses the connection.
        FieldCodec<std::vector<std::int64_t>> cueLists = codecs::array(codecs::integer());
        cueLists.read = [read = cueLists.read](const stored::Json& value, const char* key) {
            const auto lists = read(value, key);
            if (std::set<std::int64_t>(lists.begin(), lists.end()).size() != lists.size())
                throw StoredValueError("The value of \"cueLists\" repeats a cue list");
            return lists;
        };
        // Numbers that name no component are dropped, not refused.
        const FieldCodec<std::vector<CuePhotoFileNameComponent>> components{
            [](const std::vector<CuePhotoFileNameComponent>& list) {
                stored::Json out = stored::Json::array();
                for (const auto c : list) out.push_back(static_cast<std::int64_t>(c));
                return out;
            },
            [](const stored::Json& value, const char* key) {
                std::vector<CuePhotoFileNameComponent> out;
                for (const auto& item : stored::toArray(value, key)) {
                    if (const auto c = cuePhotoFileNameComponentFromRaw(stored::toInteger(item, key, INT64_MIN, INT64_MAX)))
                        out.push_back(*c);
                }
                return out;
            }};
        using Triggers = std::vector<std::shared_ptr<CuePhotoCueListTrigger>>;
        const FieldCodec<Triggers> triggers{
            [](const Triggers& list) {
                stored::Json out = stored::Json::array();
                for (const auto& t : list) out.push_back(t->encode());
                return out;
            },
            [](const stored::Json& value, const char* key) {
                Triggers out;
                for (const auto& item : stored::toArray(value, key)) out.push_back(CuePhotoCueListTrigger::decode(item));
                return out;
            }};
        return ConnectionFields<C>{
            requiredField("method", &C::method_, method)
                .shownAs<Method>(fieldforms::choice("CONNECTION_EOS_METHOD_LABEL",
                                                    [] {
                                                        std::vector<FieldChoice> out;
                                                        for (const auto m : {Method::tcpRfrEmulation, Method::tcpThirdParty})
                                                            out.push_back({static_cast<std::int64_t>(m), label(m)});
                                                        return out;
                                                    }),
                                 &C::method, &C::setMethod),
            requiredField("streamFraming", &C::streamFraming_, framing)
                .shownAs<OSCStreamFraming>(fieldforms::oscVersion(), &C::streamFraming, &C::setStreamFraming),
            // The field keeps the text as typed; the connection reads its numbers.
            requiredField("cueLists", &C::cueLists_, cueLists)
                .shownAs<QString>(fieldforms::text("CONNECTION_EOS_CUE_LISTS_LABEL", "CONNECTION_EOS_CUE_LISTS_PLACEHOLDER"),
                                  &C::cueListsString, &C::setCueListsString),
            optionalField("cuePhotoEnabled", &C::cuePhotoEnabled_, false, codecs::boolean())
                .shownAs<bool>(fieldforms::checkBox("CONNECTION_EOS_CUE_PHOTO_ENABLED_LABEL"), &C::cuePhotoEnabled,
                               &C::setCuePhotoEnabled),
            optionalField("cuePhotoFileNameComponents", &C::components_, defaultCuePhotoFileNameComponents(), components),
            // Absent: one new trigger per followed list, in their order.
            optionalField<C, Triggers>("cuePhotoCueListTriggers", &C::triggers_,
                                       [](const C& c) {
                                           Triggers out;
                                           for (const auto list : c.cueLists_)
                                               out.push_back(std::make_shared<CuePhotoCueListTrigger>(list));
                                           return out;
                                       },
                                       triggers)
                .copiedBy([](C& copy, const C& source) {
                    copy.triggers_.clear();
                    for (const auto& t : source.triggers_)
                        copy.triggers_.push_back(std::shared_ptr<CuePhotoCueListTrigger>(t->duplicate()));
                }),
        }
            .whenRead([](C& c) {
                c.info().setControlStatus(c.info().status());
                c.info().setCuePhotoEnabled(c.cuePhotoEnabled_);
                c.cueListsString_ = joined(c.cueLists_);
            })
            .whenCopied([](C& copy, const C& source) {
                copy.info().setCuePhotoEnabled(source.cuePhotoEnabled_);
                copy.cueListsString_ = source.cueListsString_;
            });
    }();
    return description;
}

QString label(EosConnection::Method method) {
    switch (method) {
    case EosConnection::Method::tcpRfrEmulation: return localized("CONNECTION_EOS_METHOD_RFR_LABEL");
    case EosConnection::Method::tcpThirdParty: return localized("CONNECTION_EOS_METHOD_THIRD_PARTY_LABEL");
    }
    return {};
}

} // namespace kestrin
