#pragma once

// The bodies of OSCVariableConnection. Only a family's own source includes
// this, to instantiate them once for its Family:
//   template class DescribedConnection<OSCVariableConnection<XFamily>, Connection>;
//   template class OSCVariableConnection<XFamily>;
#include "models/network/connections/OSCVariableConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/DescribedConnectionDefinitions.h"

namespace kestrin {

template <class Family>
OSCVariableConnection<Family>::OSCVariableConnection()
    : DescribedConnection<OSCVariableConnection, Connection>(localized(Family::titleKey)),
      variables_(defaultVariables()) {
    // Before a shared owner holds it: defaults, not edits.
    this->setEnabled(false);
    this->setHostname(QString::fromLatin1(defaultHostname));
}

template <class Family>
std::vector<OSCAddressVariable> OSCVariableConnection<Family>::defaultVariables() {
    std::vector<OSCAddressVariable> variables;
    for (std::size_t id = 0; id < variableCount; ++id)
        variables.emplace_back(static_cast<std::int64_t>(id), Family::defaultAddress(id));
    return variables;
}

template <class Family>
void OSCVariableConnection<Family>::setMethod(Method method) {
    if (method == method_) return;
    this->assign(method_, method);
    if (method != Method::udp) setStreamFraming(OSCStreamFraming::slip);
}
template <class Family>
void OSCVariableConnection<Family>::setPort(std::int64_t port) {
    this->assign(port_, port);
}
template <class Family>
void OSCVariableConnection<Family>::setStreamFraming(OSCStreamFraming framing) {
    this->assign(streamFraming_, framing);
}
template <class Family>
void OSCVariableConnection<Family>::setVariables(std::vector<OSCAddressVariable> variables) {
    this->assign(variables_, variables);
}
template <class Family>
void OSCVariableConnection<Family>::setIgnoreBundleTimeTags(bool ignore) {
    this->assign(ignoreBundleTimeTags_, ignore);
}

template <class Family>
QString OSCVariableConnection<Family>::interfaceLabel() const {
    return this->interface().isEmpty() ? localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL")
                                       : this->interface();
}

template <class Family>
OSCTransportSettings OSCVariableConnection<Family>::transportSettings() const {
    return {method_, this->interface(), this->hostname(), port_, streamFraming_};
}

template <class Family>
const ConnectionFields<OSCVariableConnection<Family>>& OSCVariableConnection<Family>::fields() {
    namespace codecs = fieldcodecs;
    using C = OSCVariableConnection;
    static const ConnectionFields<C> description = [] {
        // Stored from 1; 0 is no method.
        const auto method = codecs::rawEnum<Method>(
            [](std::int64_t raw) -> std::optional<Method> {
                if (raw < 1 || raw > 3) return std::nullopt;
                return static_cast<Method>(raw - 1);
            },
            "is not an OSC transport method");
        const FieldCodec<Method> storedMethod{
            [](const Method& m) { return stored::Json(static_cast<std::int64_t>(m) + 1); }, method.read};
        const auto framing = codecs::rawEnum<OSCStreamFraming>(
            [](std::int64_t raw) { return OSCStreamFramings::fromRaw(raw); }, "is not a framing");
        // Only the addresses are stored; a variable's id is its place. Always
        // twenty are read, whatever the length of the stored list.
        const FieldCodec<std::vector<OSCAddressVariable>> variables{
            [](const std::vector<OSCAddressVariable>& list) {
                stored::Json out = stored::Json::array();
                for (const auto& v : list) out.push_back(v.address());
                return out;
            },
            [](const stored::Json& value, const char* key) {
                const auto& list = stored::toArray(value, key);
                std::vector<OSCAddressVariable> out;
                for (std::size_t id = 0; id < variableCount; ++id) {
                    out.emplace_back(static_cast<std::int64_t>(id), id < list.size()
                                                                        ? stored::toString(list[id], key)
                                                                        : std::string(Family::fillerAddress));
                }
                return out;
            }};
        return ConnectionFields<C>{
            requiredField("method", &C::method_, storedMethod)
                .template shownAs<Method>(fieldforms::oscMethod(Family::methodLabelKey), &C::method,
                                          &C::setMethod),
            requiredField("streamFraming", &C::streamFraming_, framing)
                .template shownAs<OSCStreamFraming>(fieldforms::oscVersion(), &C::streamFraming, &C::setStreamFraming),
            requiredField("port", &C::port_, codecs::integer())
                .template shownAs<std::int64_t>(
                    fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
                    &C::setPort),
            requiredField("variables", &C::variables_, variables),
            optionalField("ignoreBundleTimeTags", &C::ignoreBundleTimeTags_, true, codecs::boolean())
                .template shownAs<bool>(fieldforms::bundleTiming(),
                                        &C::ignoreBundleTimeTags, &C::setIgnoreBundleTimeTags),
        }
            // Saved before these kinds kept their own settings: what it ran
            // with is unknown, so it stays off until enabled again.
            .whenReadWithoutMembers([](stored::Json& completed) { completed["enabled"] = false; });
    }();
    return description;
}

} // namespace kestrin
