#include "models/network/connections/OSCVariableConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/connections/customosc/CustomOSCConnection.h"
#include "models/network/connections/disguise/DisguiseConnection.h"

namespace kestrin {

template <class Family>
OSCVariableConnection<Family>::OSCVariableConnection() : Connection(localized(Family::defaultNameKey)) {}

template <class Family>
void OSCVariableConnection<Family>::setMethod(Method method) {
    assign(method_, method);
}
template <class Family>
void OSCVariableConnection<Family>::setPort(std::int64_t port) {
    assign(port_, port);
}
template <class Family>
void OSCVariableConnection<Family>::setStreamFraming(OSCStreamFraming framing) {
    assign(streamFraming_, framing);
}
template <class Family>
void OSCVariableConnection<Family>::setVariables(std::vector<OSCAddressVariable> variables) {
    assign(variables_, variables);
}
template <class Family>
void OSCVariableConnection<Family>::setIgnoreBundleTimeTags(bool ignore) {
    assign(ignoreBundleTimeTags_, ignore);
}

template <class Family>
OSCTransportSettings OSCVariableConnection<Family>::transportSettings() const {
    return {method_, interface(), hostname(), port_, streamFraming_};
}

template <class Family>
std::shared_ptr<OSCVariableConnection<Family>> OSCVariableConnection<Family>::duplicate() const {
    auto copy = makeConnection<OSCVariableConnection>();
    copy->copyCommonSettings(*this);
    copy->method_ = method_;
    copy->port_ = port_;
    copy->streamFraming_ = streamFraming_;
    copy->variables_ = variables_;
    copy->ignoreBundleTimeTags_ = ignoreBundleTimeTags_;
    return copy;
}

template <class Family>
ConnectionType OSCVariableConnection<Family>::connectionType() {
    return ConnectionType{[] { return std::static_pointer_cast<Connection>(makeConnection<OSCVariableConnection>()); },
                          [](const Connection& other) -> std::shared_ptr<Connection> {
                              auto* typed = dynamic_cast<const OSCVariableConnection*>(&other);
                              return typed ? typed->duplicate() : nullptr;
                          }};
}

template class OSCVariableConnection<CustomOSCFamily>;
template class OSCVariableConnection<DisguiseFamily>;

} // namespace kestrin
