#include "platform/AvahiBrowser.h"

#include "foundation/Log.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <fmt/format.h>

#include <map>
#include <set>
#include <tuple>

namespace kestrin {

struct AvahiBrowser::State {
    std::string type;
    Events events;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiServiceBrowser* browser = nullptr;
    // Instances (interface, protocol) of every named service; poll thread.
    std::map<std::string, std::set<std::pair<int, int>>> instances;
    std::set<std::string> reported;
    std::set<AvahiServiceResolver*> resolvers;

    void makeClient() {
        int error = 0;
        client = avahi_client_new(avahi_threaded_poll_get(poll), AVAHI_CLIENT_NO_FAIL, &State::clientCallback, this,
                                  &error);
        if (!client) report(false, avahi_strerror(error));
    }

    void report(bool running, const std::string& error) {
        if (events.state) events.state(running, error);
    }

    void clearBrowsing() {
        for (auto* r : resolvers) avahi_service_resolver_free(r);
        resolvers.clear();
        if (browser) avahi_service_browser_free(browser);
        browser = nullptr;
        for (const auto& name : reported)
            if (events.removed) events.removed(name);
        reported.clear();
        instances.clear();
    }

    static void clientCallback(AvahiClient* c, AvahiClientState state, void* data) {
        auto* self = static_cast<State*>(data);
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (!self->browser) {
                self->browser = avahi_service_browser_new(c, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, self->type.c_str(),
                                                          "local", AvahiLookupFlags(0), &State::browseCallback, self);
                if (!self->browser) self->report(false, avahi_strerror(avahi_client_errno(c)));
            }
            break;
        case AVAHI_CLIENT_FAILURE:
            // The daemon went away: a new client waits for it to come back.
            self->clearBrowsing();
            self->report(false, avahi_strerror(avahi_client_errno(c)));
            if (self->client == c) {
                avahi_client_free(c);
                self->client = nullptr;
                self->makeClient();
            }
            break;
        case AVAHI_CLIENT_CONNECTING:
            self->report(false, std::string());
            break;
        default:
            break;
        }
    }

    static void browseCallback(AvahiServiceBrowser* b, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<State*>(data);
        switch (event) {
        case AVAHI_BROWSER_NEW: {
            auto* resolver = avahi_service_resolver_new(avahi_service_browser_get_client(b), interface, protocol, name,
                                                        type, domain, AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                                        &State::resolveCallback, self);
            if (resolver) self->resolvers.insert(resolver);
            break;
        }
        case AVAHI_BROWSER_REMOVE: {
            auto found = self->instances.find(name);
            if (found == self->instances.end()) break;
            found->second.erase({interface, protocol});
            if (found->second.empty()) {
                self->instances.erase(found);
                if (self->reported.erase(name) && self->events.removed) self->events.removed(name);
            }
            break;
        }
        case AVAHI_BROWSER_ALL_FOR_NOW:
            self->report(true, std::string());
            break;
        case AVAHI_BROWSER_FAILURE:
            self->report(false, avahi_strerror(avahi_client_errno(avahi_service_browser_get_client(b))));
            break;
        default:
            break;
        }
    }

    static void resolveCallback(AvahiServiceResolver* r, AvahiIfIndex interface, AvahiProtocol protocol,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char*, const AvahiAddress* address, uint16_t port, AvahiStringList*,
                                AvahiLookupResultFlags, void* data) {
        auto* self = static_cast<State*>(data);
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof(text), address);
            self->instances[name].insert({interface, protocol});
            if (self->reported.insert(name).second && self->events.added)
                self->events.added(BrowsedService{name, type, domain, text, port});
        }
        self->resolvers.erase(r);
        avahi_service_resolver_free(r);
    }
};

std::unique_ptr<ServiceBrowser> AvahiBrowser::make(const std::string& type, Events events) {
    auto state = std::make_unique<State>();
    state->type = type;
    state->events = std::move(events);
    state->poll = avahi_threaded_poll_new();
    if (!state->poll) {
        state->report(false, "Avahi is not available");
        return std::unique_ptr<ServiceBrowser>(new AvahiBrowser(std::move(state)));
    }
    avahi_threaded_poll_lock(state->poll);
    state->makeClient();
    avahi_threaded_poll_unlock(state->poll);
    if (avahi_threaded_poll_start(state->poll) < 0) state->report(false, "Avahi's poll thread did not start");
    return std::unique_ptr<ServiceBrowser>(new AvahiBrowser(std::move(state)));
}

AvahiBrowser::AvahiBrowser(std::unique_ptr<State> state) : state_(std::move(state)) {}

AvahiBrowser::~AvahiBrowser() {
    if (!state_->poll) return;
    avahi_threaded_poll_stop(state_->poll);
    // The poll thread has ended: nothing reports any more.
    state_->events = {};
    for (auto* r : state_->resolvers) avahi_service_resolver_free(r);
    if (state_->browser) avahi_service_browser_free(state_->browser);
    if (state_->client) avahi_client_free(state_->client);
    avahi_threaded_poll_free(state_->poll);
}

} // namespace kestrin
