/*
 * Holds one process-wide table per kind enumeration, which maps a kind to its handler descriptor.
 * Registering and restoring both go through put, which swaps an entry and hands back the old one,
 * so a caller can keep the result of registerKind and pass it to restore later. Lookups go through
 * get and return a copy.
 */
#include "models/network/ConnectionHandlerFactory.h"

#include <map>
#include <mutex>

namespace kestrin {

namespace {

// Built on first use; families register at static initialisation, tests
// around their cases.
template <class Kind>
struct Table {
    using Value = DescriptorFor<Kind>;

    std::mutex mutex;
    std::map<Kind, Value> entries;

    // An empty value leaves the kind without an entry, which is how restore undoes a first
    // registration. The old entry has to be erased first, because emplace does not overwrite an
    // existing key.
    std::optional<Value> put(Kind kind, std::optional<Value> value) {
        std::lock_guard lock(mutex);
        std::optional<Value> previous;
        if (auto it = entries.find(kind); it != entries.end()) {
            previous = std::move(it->second);
            entries.erase(it);
        }
        if (value) entries.emplace(kind, std::move(*value));
        return previous;
    }
    // The copy lets the caller run the descriptor's functions after the lock is released, so those
    // functions may use the factory themselves; the mutex is not recursive.
    std::optional<Value> get(Kind kind) {
        std::lock_guard lock(mutex);
        if (auto it = entries.find(kind); it != entries.end()) return it->second;
        return std::nullopt;
    }
};

template <class Kind>
Table<Kind>& table() {
    // A function-local static is built on first call, so a registration that runs during static
    // initialisation of another source finds a finished table.
    static Table<Kind> instance;
    return instance;
}

} // namespace

template <class Kind>
std::optional<DescriptorFor<Kind>> ConnectionHandlerFactory::registerKind(Kind kind, DescriptorFor<Kind> d) {
    return table<Kind>().put(kind, std::move(d));
}

template <class Kind>
std::optional<DescriptorFor<Kind>> ConnectionHandlerFactory::descriptor(Kind kind) {
    return table<Kind>().get(kind);
}

template <class Kind>
void ConnectionHandlerFactory::restore(Kind kind, std::optional<DescriptorFor<Kind>> d) {
    table<Kind>().put(kind, std::move(d));
}

// The member templates are defined in this source, so a further kind enumeration needs its own
// three instantiations here to link.
template std::optional<ConnectionKindDescriptor> ConnectionHandlerFactory::registerKind(ConnectionKind,
                                                                                        ConnectionKindDescriptor);
template std::optional<ConnectionKindDescriptor> ConnectionHandlerFactory::descriptor(ConnectionKind);
template void ConnectionHandlerFactory::restore(ConnectionKind, std::optional<ConnectionKindDescriptor>);
template std::optional<ActionsKindDescriptor> ConnectionHandlerFactory::registerKind(ActionsConnectionKind,
                                                                                     ActionsKindDescriptor);
template std::optional<ActionsKindDescriptor> ConnectionHandlerFactory::descriptor(ActionsConnectionKind);
template void ConnectionHandlerFactory::restore(ActionsConnectionKind, std::optional<ActionsKindDescriptor>);

} // namespace kestrin
