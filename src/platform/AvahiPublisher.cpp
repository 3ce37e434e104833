#include "platform/AvahiPublisher.h"

#include "foundation/Log.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "platform/SystemLog.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>

namespace kestrin {

struct AvahiPublisher::Entry {
    ServiceRegistration registration; // the name follows collisions; poll lock
    Events events;
    AvahiEntryGroup* group = nullptr; // poll lock

    mutable std::mutex nameMutex;
    std::string name;

    void setName(const std::string& newName) {
        std::lock_guard lock(nameMutex);
        name = newName;
    }
};

namespace {

using Entry = AvahiPublisher::Entry;

// Alternative names tried at once when adding the service already collides.
constexpr int maxImmediateCollisions = 20;

// The advertisement's lines, in the system log with those of the service.
std::string prefix(const Entry& e) { return "[Discovery] " + e.registration.type + "."; }
void discoveryInfo(std::string_view message) { SystemLog::info("network", message); }
void discoveryError(std::string_view message) { SystemLog::error("network", message); }

// The process's one Avahi client. Everything here runs either on the poll
// thread (callbacks, which Avahi calls with the poll lock held) or on another
// thread holding that lock.
class AvahiConnection {
public:
    static AvahiConnection& shared() {
        // Left alive for the life of the process; its poll thread is stopped at exit.
        static AvahiConnection* connection = [] {
            auto* made = new AvahiConnection();
            std::atexit([] { shared().stopAtExit(); });
            return made;
        }();
        return *connection;
    }

    void add(Entry* e) {
        if (!poll_) {
            fail(e, "Avahi is not available");
            return;
        }
        Locked lock(poll_);
        entries_.insert(e);
        if (!client_) makeClient();
        if (client_ && avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING) {
            registerEntry(client_, e);
        } else {
            discoveryInfo(prefix(*e) + " Avahi daemon not available; publishing once it runs");
        }
    }

    void remove(Entry* e) {
        if (!poll_) return;
        Locked lock(poll_);
        entries_.erase(e);
        if (e->group) {
            avahi_entry_group_free(e->group);
            e->group = nullptr;
        }
    }

    bool isRunning() {
        if (!poll_) return false;
        Locked lock(poll_);
        if (!client_) makeClient();
        return client_ && avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING;
    }

private:
    struct Locked {
        explicit Locked(AvahiThreadedPoll* p) : poll(p) { avahi_threaded_poll_lock(poll); }
        ~Locked() { avahi_threaded_poll_unlock(poll); }
        AvahiThreadedPoll* poll;
    };

    AvahiConnection() {
        poll_ = avahi_threaded_poll_new();
        if (!poll_) {
            discoveryError("[Discovery] Cannot create the Avahi poll");
            return;
        }
        if (avahi_threaded_poll_start(poll_) < 0) {
            discoveryError("[Discovery] Cannot start the Avahi poll thread");
            avahi_threaded_poll_free(poll_);
            poll_ = nullptr;
        }
    }

    void stopAtExit() {
        if (poll_) avahi_threaded_poll_stop(poll_);
    }

    // Lock held.
    void makeClient() {
        int error = 0;
        // NO_FAIL: wait for a missing daemon and come back after a restart.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AVAHI_CLIENT_NO_FAIL, &clientCallback, this, &error);
        if (!client_) {
            discoveryError(fmt::format("[Discovery] Avahi is not available: {}", avahi_strerror(error)));
        }
    }

    static void clientCallback(AvahiClient* client, AvahiClientState state, void* userdata) {
        static_cast<AvahiConnection*>(userdata)->clientChanged(client, state);
    }

    void clientChanged(AvahiClient* client, AvahiClientState state) {
        const bool wasRunning = running_.exchange(state == AVAHI_CLIENT_S_RUNNING);
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (!wasRunning && announcedLoss_) discoveryInfo("[Discovery] Avahi daemon available again");
            announcedLoss_ = false;
            for (Entry* e : entries_) registerEntry(client, e);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name is being (re)established: our records follow once it runs.
            for (Entry* e : entries_) {
                if (e->group) avahi_entry_group_reset(e->group);
            }
            break;
        case AVAHI_CLIENT_CONNECTING:
            // The daemon is gone (or not there yet); its groups went with it.
            if (wasRunning) {
                discoveryError("[Discovery] Avahi daemon lost; waiting for it to come back");
                announcedLoss_ = true;
            }
            dropGroups();
            break;
        case AVAHI_CLIENT_FAILURE:
            discoveryError(
                fmt::format("[Discovery] Avahi client failed: {}", avahi_strerror(avahi_client_errno(client))));
            announcedLoss_ = true;
            dropGroups();
            scheduleReconnect();
            break;
        }
    }

    void dropGroups() {
        for (Entry* e : entries_) {
            if (e->group) {
                avahi_entry_group_free(e->group);
                e->group = nullptr;
            }
        }
    }

    // A failed client (the bus itself went away) cannot be used again: make a
    // new one a little later, off the poll thread.
    void scheduleReconnect() {
        if (reconnectPending_) return;
        reconnectPending_ = true;
        SerialQueue::named(QueueLabels::avahiClient)->asyncAfter(std::chrono::seconds(2), [this] {
            Locked lock(poll_);
            reconnectPending_ = false;
            if (client_ && avahi_client_get_state(client_) != AVAHI_CLIENT_FAILURE) return;
            if (client_) avahi_client_free(client_);
            client_ = nullptr;
            makeClient();
            if (!client_) scheduleReconnect();
        });
    }

    // Lock held (or on the poll thread).
    void registerEntry(AvahiClient* client, Entry* e) {
        if (!e->group) {
            e->group = avahi_entry_group_new(client, &groupCallback, e);
            if (!e->group) {
                fail(e, avahi_strerror(avahi_client_errno(client)));
                return;
            }
        }
        if (!avahi_entry_group_is_empty(e->group)) return;

        const ServiceRegistration& r = e->registration;
        AvahiStringList* txt = nullptr;
        // Avahi prepends: add the entries back to front to keep their order.
        for (auto it = r.txt.rbegin(); it != r.txt.rend(); ++it) {
            txt = avahi_string_list_add_pair_arbitrary(txt, it->first.c_str(),
                                                       reinterpret_cast<const uint8_t*>(it->second.data()),
                                                       it->second.size());
        }
        const AvahiIfIndex interface = r.interfaceIndex == 0 ? AVAHI_IF_UNSPEC : AvahiIfIndex(r.interfaceIndex);
        const char* domain = r.domain.empty() ? nullptr : r.domain.c_str();

        int result = AVAHI_ERR_COLLISION;
        for (int attempt = 0; attempt <= maxImmediateCollisions && result == AVAHI_ERR_COLLISION; ++attempt) {
            result = avahi_entry_group_add_service_strlst(e->group, interface, AVAHI_PROTO_UNSPEC,
                                                          AVAHI_PUBLISH_NO_COOKIE, e->registration.name.c_str(),
                                                          r.type.c_str(), domain, nullptr, r.port, txt);
            if (result == AVAHI_ERR_COLLISION) rename(e);
        }
        avahi_string_list_free(txt);
        if (result >= 0) result = avahi_entry_group_commit(e->group);
        if (result < 0) {
            fail(e, avahi_strerror(result));
            avahi_entry_group_reset(e->group);
        }
    }

    void rename(Entry* e) {
        char* alternative = avahi_alternative_service_name(e->registration.name.c_str());
        if (!alternative) return;
        const std::string old = e->registration.name;
        e->registration.name = alternative;
        avahi_free(alternative);
        e->setName(e->registration.name);
        discoveryInfo(fmt::format("{} Service name collision: {} renamed to {}", prefix(*e), Log::escaped(old),
                                     Log::escaped(e->registration.name)));
        if (e->events.renamed) e->events.renamed(old, e->registration.name);
    }

    void fail(Entry* e, const std::string& error) {
        if (e->events.failed) e->events.failed(error);
    }

    static void groupCallback(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
        auto* e = static_cast<Entry*>(userdata);
        AvahiClient* client = avahi_entry_group_get_client(group);
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            if (e->events.published) e->events.published(e->registration.name);
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // Someone else on the network has the name: take the next one.
            shared().rename(e);
            avahi_entry_group_reset(group);
            shared().registerEntry(client, e);
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            // A daemon going away fails its groups too; they come back with it.
            if (avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING) {
                shared().fail(e, avahi_strerror(avahi_client_errno(client)));
            }
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    std::set<Entry*> entries_;
    std::atomic<bool> running_{false};
    bool announcedLoss_ = false;
    bool reconnectPending_ = false;
};

} // namespace

std::unique_ptr<ServicePublisher> AvahiPublisher::make(const ServiceRegistration& registration, Events events) {
    auto entry = std::make_unique<Entry>();
    entry->registration = registration;
    entry->events = std::move(events);
    entry->name = registration.name;
    std::unique_ptr<AvahiPublisher> publisher(new AvahiPublisher(std::move(entry)));
    AvahiConnection::shared().add(publisher->entry_.get());
    return publisher;
}

bool AvahiPublisher::isAvailable() { return AvahiConnection::shared().isRunning(); }

AvahiPublisher::AvahiPublisher(std::unique_ptr<Entry> entry) : entry_(std::move(entry)) {}

AvahiPublisher::~AvahiPublisher() { AvahiConnection::shared().remove(entry_.get()); }

std::string AvahiPublisher::currentName() const {
    std::lock_guard lock(entry_->nameMutex);
    return entry_->name;
}

} // namespace kestrin
