#pragma once

// The stored members cue feeds share. Only a family's source includes this,
// where its fields() are described.
#include "models/network/ConnectionFields.h"
#include "models/network/cuefeed/CueFeedStatesConnection.h"
#include "models/network/cuefeed/ObservedStates.h"

namespace kestrin {

template <class C>
ConnectionField<C> CueFeedConnection::portField() {
    return requiredField<C, std::int64_t>("port", &CueFeedConnection::port_, fieldcodecs::integer())
        .template shownAs<std::int64_t>(
            fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
            &C::setPort);
}

template <class State>
template <class C, class FromRaw>
ConnectionField<C> CueFeedStatesConnectionOf<State>::observeStatesField(FromRaw fromRaw,
                                                                        std::optional<std::set<State>> absent) {
    using States = std::set<State>;
    States C::*member = &CueFeedStatesConnectionOf::observeStates_;
    auto codec = observedstates::codec<State>(fromRaw);
    if (absent) return optionalField<C, States>("observeStates", member, *absent, std::move(codec));
    return requiredField<C, States>("observeStates", member, std::move(codec));
}

// The stored members of a feed that keeps only its port and the states its
// widgets follow (both required).
template <class C, class FromRaw>
const ConnectionFields<C>& portAndStatesFields(FromRaw fromRaw) {
    static const ConnectionFields<C> description{C::template portField<C>(),
                                                 C::template observeStatesField<C>(fromRaw)};
    return description;
}

} // namespace kestrin
