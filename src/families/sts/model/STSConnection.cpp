/*
 * Registers the STS connection kind with its type and its handler, and describes the fields that
 * are stored and edited. Each field entry joins a key to its member, its fallback and, for the
 * method, a codec and a picker. The picker works through the getter and setter, so an edit made
 * there takes the same path as one made in code.
 */
#include "families/sts/model/STSConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"
#include "models/network/cuefeed/CueFeedFields.h"
#include "families/sts/model/STSConnectionHandler.h"

namespace kestrin {

// Explicit instantiation: the base template's member code for these arguments is generated in this
// source file.
template class DescribedConnection<STSConnection, CueFeedStatesConnectionOf<STSCue::State>>;

namespace {

const ConnectionTypeRegistration type(ConnectionKind::sts, STSConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::sts, STSConnectionHandler::descriptor());

using Method = STSConnection::Method;

// Only 2 is JSON: the oldest documents have no key and send plain text.
FieldCodec<Method> methodCodec() {
    return {[](const Method& method) { return stored::Json(static_cast<std::int64_t>(method)); },
            [](const stored::Json& value, const char* key) {
                // The full 64-bit range is accepted, so an unknown number such as 7 reads as plain
                // text and is not refused for its size.
                return stored::toInteger(value, key, INT64_MIN, INT64_MAX) == 2 ? Method::json : Method::ascii;
            }};
}

} // namespace

const std::vector<STSConnection::Method>& STSConnection::allMethods() {
    // The order here is the order of the picker's choices, which fields() builds from this list.
    static const std::vector<Method> all{Method::ascii, Method::json};
    return all;
}

QString STSConnection::title(Method method) {
    return method == Method::json ? QStringLiteral("v2 (JSON)") : QStringLiteral("v1 (ASCII)");
}

const std::set<STSCue::State>& STSConnection::defaultObserveStates() {
    // Leaves out the unknown state, which is followed only once it is added to the set. The same
    // set serves new connections and stored ones without the key.
    static const std::set<State> states{State::started, State::loaded, State::unloaded};
    return states;
}

STSConnection::STSConnection()
    : DescribedConnection(localized("CONNECTION_STS_TITLE"), QString::fromLatin1(defaultHostname), defaultPort,
                          defaultObserveStates()) {}

const ConnectionFields<STSConnection>& STSConnection::fields() {
    using C = STSConnection;
    // The method's fallback for an absent key is plain text, while a newly made connection starts
    // with JSON from the member's initialiser. The two differ on purpose of the stored format:
    // changing the fallback would change how old documents read.
    static const ConnectionFields<C> description{
        portField<C>(),
        optionalField<C, Method>("method", &C::method_, Method::ascii, methodCodec())
            .shownAs<Method>(fieldforms::choice("CONNECTION_STS_METHOD_LABEL",
                                                [] {
                                                    std::vector<FieldChoice> out;
                                                    for (const auto m : allMethods())
                                                        out.push_back({static_cast<std::int64_t>(m), title(m)});
                                                    return out;
                                                }),
                             &C::method, &C::setMethod),
        observeStatesField<C>(&STSCue::stateFromRaw, defaultObserveStates()),
    };
    return description;
}

std::shared_ptr<STSConnection> makeSTSConnection() { return STSConnection::make(); }

} // namespace kestrin
