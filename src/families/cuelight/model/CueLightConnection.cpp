#include "families/cuelight/model/CueLightConnection.h"

#include "families/cuelight/model/CueLightConnectionHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

#include <charconv>
#include <string>

namespace kestrin {

template class DescribedConnection<CueLightConnection, Connection>;

namespace {

const ConnectionTypeRegistration type(ConnectionKind::cueLight, CueLightConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::cueLight, CueLightConnectionHandler::descriptor());

// The standard conversion of text to a whole number: an optional sign, then
// digits only.
std::optional<std::int64_t> wholeNumber(const QString& text) {
    std::string s = text.toStdString();
    std::size_t start = 0;
    if (!s.empty() && s[0] == '+') start = 1;
    if (start < s.size() && s[start] == '-' && start == 1) return std::nullopt;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    if (first == last) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

QString decimal(std::int64_t n) { return QString::number(n); }

} // namespace

// ---- address ----

CueLightConnectionAddress::CueLightConnectionAddress(QString text)
    : value(std::move(text)), components(parseComponents(value)) {}

std::optional<CueLightConnectionAddress::Components> CueLightConnectionAddress::parseComponents(const QString& text) {
    const auto pieces = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const auto universe = wholeNumber(pieces[0]);
    const auto address = wholeNumber(pieces[1]);
    if (!universe || !address || *universe < 0 || *universe > 65535) return std::nullopt;
    return Components{static_cast<std::uint16_t>(*universe), *address};
}

void CueLightConnectionAddress::setValue(QString text) {
    value = std::move(text);
    components = parseComponents(value);
}

QString CueLightConnectionAddress::nextValue(MethodKind method) const {
    const QString first = QStringLiteral("1/1");
    if (method == MethodKind::sACN) {
        if (!components) return first;
        const auto [u, a] = *components;
        if (u < CueLightConnection::minimumUniverse || u > CueLightConnection::maximumUniverse || a < 1 ||
            a > CueLightConnection::maximumSlot)
            return first;
        if (a == CueLightConnection::maximumSlot) {
            if (u == CueLightConnection::maximumUniverse) return first;
            return decimal(u + 1) + QStringLiteral("/1");
        }
        return decimal(u) + QLatin1Char('/') + decimal(a + 1);
    }
    if (components) {
        const auto [u, a] = *components;
        // The largest address has no successor: the same universe starts over.
        if (a == INT64_MAX) return decimal(u) + QStringLiteral("/1");
        return decimal(u) + QLatin1Char('/') + decimal(a + 1);
    }
    if (value.isEmpty()) return first;
    if (const auto n = wholeNumber(value); n && *n != INT64_MAX) return decimal(*n + 1);
    return first;
}

// ---- connection ----

CueLightConnection::CueLightConnection() : DescribedConnection(localized("CONNECTION_CUELIGHT_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

const std::vector<CueLightConnection::Method>& CueLightConnection::allMethods() {
    static const std::vector<Method> all{Method::sACN, Method::oscTcpClient, Method::oscTcpServer, Method::oscUdp};
    return all;
}

QString CueLightConnection::label(Method method) {
    switch (method) {
    case Method::sACN: return localized("CONNECTION_CUELIGHT_METHOD_SACN_LABEL");
    case Method::oscTcpClient: return localized("CONNECTION_COMMON_OSC_TCP_CLIENT");
    case Method::oscTcpServer: return localized("CONNECTION_COMMON_OSC_TCP_SERVER");
    case Method::oscUdp: return localized("CONNECTION_COMMON_OSC_UDP_SERVER");
    }
    return {};
}

void CueLightConnection::setMethod(Method method) {
    if (method == method_) return;
    method_ = method;
    if (method == Method::oscTcpClient || method == Method::oscTcpServer) {
        if (streamFraming_ != OSCStreamFraming::slip) streamFraming_ = OSCStreamFraming::slip;
    }
    notifySettingsChanged();
}

void CueLightConnection::setStreamFraming(OSCStreamFraming framing) { assign(streamFraming_, framing); }
void CueLightConnection::setPort(std::int64_t port) { assign(port_, port); }
void CueLightConnection::setIgnoreBundleTimeTags(bool ignore) { assign(ignoreBundleTimeTags_, ignore); }

void CueLightConnection::setAddresses(std::vector<CueLightConnectionAddress> addresses) {
    // Ids take no part: the same texts under new ids are the same list.
    if (addresses == addresses_) {
        addresses_ = std::move(addresses);
        return;
    }
    addresses_ = std::move(addresses);
    Q_EMIT addressesChanged();
    notifySettingsChanged();
}

void CueLightConnection::setUniversesReady(std::set<std::uint16_t> universes) {
    if (universes == universesReady_) return;
    universesReady_ = std::move(universes);
    Q_EMIT universesReadyChanged();
}

QString CueLightConnection::interfaceLabel() const {
    return interface().isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL") : interface();
}

std::vector<std::optional<CueLightConnectionAddress>> CueLightConnection::resolvedAddresses() const {
    std::vector<std::optional<CueLightConnectionAddress>> out;
    out.reserve(addresses_.size());
    for (const auto& address : addresses_) {
        bool usable = address.components.has_value();
        if (usable && method_ == Method::sACN) {
            const auto [u, a] = *address.components;
            usable = u >= minimumUniverse && u <= maximumUniverse && a >= 1 && a <= maximumSlot;
        }
        out.push_back(usable ? std::optional(address) : std::nullopt);
    }
    return out;
}

void CueLightConnection::addAddress() {
    auto next = addresses_;
    const auto kind = method_ == Method::sACN ? CueLightConnectionAddress::MethodKind::sACN
                                              : CueLightConnectionAddress::MethodKind::osc;
    next.emplace_back(next.empty() ? QStringLiteral("1/1") : next.back().nextValue(kind));
    setAddresses(std::move(next));
}

void CueLightConnection::removeAddresses(const QUuid& id) {
    auto next = addresses_;
    std::erase_if(next, [&](const CueLightConnectionAddress& a) { return a.id == id; });
    if (next.size() == addresses_.size()) return;
    // Texts may repeat: the list changed even when the texts read the same.
    addresses_ = std::move(next);
    Q_EMIT addressesChanged();
    notifySettingsChanged();
}

const ConnectionFields<CueLightConnection>& CueLightConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = CueLightConnection;
    static const ConnectionFields<C> description = [] {
        const auto method = codecs::rawEnum<Method>(
            [](std::int64_t raw) -> std::optional<Method> {
                if (raw < 1 || raw > 4) return std::nullopt;
                return static_cast<Method>(raw);
            },
            "is not a cue-light method");
        const auto framing = codecs::rawEnum<OSCStreamFraming>(
            [](std::int64_t raw) { return OSCStreamFramings::fromRaw(raw); }, "is not a framing");
        const FieldCodec<std::vector<CueLightConnectionAddress>> addresses{
            [](const std::vector<CueLightConnectionAddress>& list) {
                stored::Json out = stored::Json::array();
                for (const auto& a : list) out.push_back(a.value.toStdString());
                return out;
            },
            [](const stored::Json& value, const char* key) {
                std::vector<CueLightConnectionAddress> out;
                for (const auto& item : stored::toArray(value, key))
                    out.emplace_back(QString::fromStdString(stored::toString(item, key)));
                return out;
            }};
        const auto methodForm = fieldforms::choice("CONNECTION_CUELIGHT_METHOD_LABEL", [] {
            std::vector<FieldChoice> choices;
            for (const auto m : allMethods()) choices.push_back({static_cast<std::int64_t>(m), label(m)});
            return choices;
        });
        return ConnectionFields<C>{
            requiredField("method", &C::method_, method).shownAs<Method>(methodForm, &C::method, &C::setMethod),
            requiredField("streamFraming", &C::streamFraming_, framing)
                .shownAs<OSCStreamFraming>(fieldforms::oscVersion(), &C::streamFraming, &C::setStreamFraming),
            requiredField("port", &C::port_, codecs::integer())
                .shownAs<std::int64_t>(
                    fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"),
                    &C::port, &C::setPort),
            requiredField("addresses", &C::addresses_, addresses),
            optionalField("ignoreBundleTimeTags", &C::ignoreBundleTimeTags_, true, codecs::boolean())
                .shownAs<bool>(fieldforms::bundleTiming(), &C::ignoreBundleTimeTags, &C::setIgnoreBundleTimeTags),
        };
    }();
    return description;
}

std::shared_ptr<CueLightConnection> makeCueLightConnection() { return CueLightConnection::make(); }

} // namespace kestrin
