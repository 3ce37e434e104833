#include "families/emtech/model/EmtechConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/CueFeedFields.h"
#include "families/emtech/model/EmtechConnectionHandler.h"

namespace kestrin {

template class DescribedConnection<EmtechConnection, CueFeedConnection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::emtech, EmtechConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::emtech, EmtechConnectionHandler::descriptor());

FieldCodec<EmtechObservedStates> observedStatesCodec() {
    return {[](const EmtechObservedStates& states) {
                stored::Json out = stored::Json::array();
                for (const auto raw : states.rawValues()) out.push_back(raw);
                return out;
            },
            [](const stored::Json& value, const char* key) {
                EmtechObservedStates states{false, false};
                for (const auto& item : stored::toArray(value, key)) {
                    // A state this version does not know is skipped.
                    const auto raw = stored::toInteger(item, key, INT64_MIN, INT64_MAX);
                    if (raw == static_cast<std::int64_t>(EmtechPlayback::State::active)) states.active = true;
                    if (raw == static_cast<std::int64_t>(EmtechPlayback::State::inactive)) states.inactive = true;
                }
                return states;
            }};
}
} // namespace

std::vector<std::int64_t> EmtechObservedStates::rawValues() const {
    std::vector<std::int64_t> out;
    if (active) out.push_back(static_cast<std::int64_t>(EmtechPlayback::State::active));
    if (inactive) out.push_back(static_cast<std::int64_t>(EmtechPlayback::State::inactive));
    return out;
}

EmtechConnection::EmtechConnection()
    : DescribedConnection(localized("CONNECTION_EMTECH_TITLE"), QString::fromLatin1(defaultHostname), defaultPort) {}

QString EmtechConnection::interfaceLabel() const {
    return interface().isEmpty() ? localized("CONNECTION_COMMON_INTERFACE_DEFAULT") : interface();
}

void EmtechConnection::setObserveStateActive(bool on) {
    auto states = observeStates_;
    states.active = on;
    setObserveStates(states);
}

void EmtechConnection::setObserveStateInactive(bool on) {
    auto states = observeStates_;
    states.inactive = on;
    setObserveStates(states);
}

const ConnectionFields<EmtechConnection>& EmtechConnection::fields() {
    using C = EmtechConnection;
    static const ConnectionFields<C> description{
        portField<C>(),
        requiredField<C, EmtechObservedStates>("observeStates", &C::observeStates_, observedStatesCodec()),
    };
    return description;
}

std::shared_ptr<EmtechConnection> makeEmtechConnection() { return EmtechConnection::make(); }

} // namespace kestrin
