#pragma once

#include "foundation/StoredJson.h"
#include "models/network/ConnectionFields.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <set>

namespace kestrin {

// The playback states a cue feed's widgets follow as the document stores
// them: the states' numbers, in which a number of no state is dropped and
// repeats collapse.
namespace observedstates {

// fromRaw: the state of a stored number, none for a number of no state. A
// value that is no integer refuses the connection.
template <class State, class FromRaw>
FieldCodec<std::set<State>> codec(FromRaw fromRaw) {
    return {[](const std::set<State>& states) {
                stored::Json out = stored::Json::array();
                for (const auto state : states) out.push_back(static_cast<std::int64_t>(state));
                return out;
            },
            [fromRaw](const stored::Json& value, const char* key) {
                std::set<State> out;
                for (const auto& item : stored::toArray(value, key))
                    if (const auto state = fromRaw(stored::toInteger(item, key, INT64_MIN, INT64_MAX)))
                        out.insert(*state);
                return out;
            }};
}

} // namespace observedstates

} // namespace kestrin
