/*
 * Publishes a network service for an OSC connection and republishes it when its name, port,
 * actions id or the computer's name changes. The calls that change something only post tasks to
 * one serial queue, where State is changed and the publisher made or dropped. A change is
 * announced by withdrawing and publishing anew; nothing here edits a live registration. Fields
 * that other threads read sit behind a mutex, while the publisher and its flags belong to the
 * queue. Tasks share ownership of State, so queued work can finish after the DiscoveryService is
 * gone.
 */
#include "models/network/discovery/DiscoveryService.h"

#include "BuildInfo.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "platform/AvahiPublisher.h"
#include "platform/ComputerName.h"
#include "platform/SystemLog.h"

#include <atomic>
#include <QObject>
#include <QString>
#include <QTextBoundaryFinder>

#include <fmt/format.h>

#include <net/if.h>

#include <mutex>

namespace kestrin {

namespace {

const char* const queueLabel = QueueLabels::discoveryService;

// Publications made and not yet withdrawn, over every service.
std::atomic<std::size_t> liveAdvertisementCount{0};

// The advertisement's lines go to the system log, beside the application's
// own two logs, in the network category.
void logLine(SystemLog::Level level, std::string_view message) { SystemLog::write(level, "network", message); }

// "[Discovery] " and the service type as the network names it, with its final dot.
std::string linePrefix(const std::string& serviceType) { return "[Discovery] " + serviceType + "."; }

// The static is built once, even if two threads arrive together, so tasks of different services
// also run one after another.
std::shared_ptr<SerialQueue> discoveryQueue() {
    static const std::shared_ptr<SerialQueue> queue = SerialQueue::named(queueLabel);
    return queue;
}

} // namespace

// Kept apart from DiscoveryService so that a queued task can outlive it. The do... methods are the
// tasks' entry points; publish and withdraw are the shared steps that keep advertised, publisher
// and the live count in step.
struct DiscoveryService::State {
    std::shared_ptr<SerialQueue> queue = discoveryQueue();
    Environment environment;
    AdvertisingMethod advertisingMethod;
    QUuid connectionId;

    // Touched only on the queue.
    bool advertised = false; // a publication was made (it may have failed)
    std::unique_ptr<ServicePublisher> publisher;
    std::string interfaceName;
    bool watching = false;
    // The subscription to computer renames; made and dropped on the main thread only.
    std::shared_ptr<QMetaObject::Connection> renames = std::make_shared<QMetaObject::Connection>();

    // Written on the queue (and by publisher events); read from anywhere.
    mutable std::mutex mutex;
    DiscoveryProtocol discoveryProtocol;
    std::optional<std::string> connectionName;
    std::optional<std::int64_t> actionsId;
    std::optional<std::string> oscVersion;
    std::optional<std::uint16_t> port;
    std::optional<std::string> publishedName;

    // Returns a copy made under the lock, never a reference into State. The mutex is not
    // recursive, so calling read or write while holding it would deadlock.
    template <class T>
    T read(T State::*member) const {
        std::lock_guard lock(mutex);
        return this->*member;
    }
    template <class T, class V>
    void write(T State::*member, V&& value) {
        std::lock_guard lock(mutex);
        this->*member = std::forward<V>(value);
    }

    std::string logPrefix() const { return linePrefix(read(&State::discoveryProtocol).serviceType()); }

    // The remaining members run on the queue.

    void doStart(std::string name, std::uint16_t newPort, std::optional<std::int64_t> newActionsId,
                 std::optional<std::string> newOscVersion, std::string newInterface,
                 const std::shared_ptr<State>& self) {
        {
            // The block ends the lock before publish, which takes the same mutex itself.
            std::lock_guard lock(mutex);
            connectionName = std::move(name);
            actionsId = newActionsId;
            oscVersion = std::move(newOscVersion);
            port = newPort;
        }
        interfaceName = std::move(newInterface);
        publish();
        startWatching(self);
    }

    // Republishes even if name and port are unchanged. The rename handler relies on this: it
    // passes the stored values back in, and publish then composes the service name from the
    // computer's new name.
    void doUpdate(std::string name, std::uint16_t newPort) {
        {
            std::lock_guard lock(mutex);
            connectionName = std::move(name);
            port = newPort;
        }
        if (!advertised) return;
        withdraw();
        publish();
    }

    void doUpdateActionsId(std::optional<std::int64_t> newActionsId) {
        {
            std::lock_guard lock(mutex);
            // An equal id stops here, so the service does not vanish and reappear on the network
            // for nothing.
            if (actionsId == newActionsId || !connectionName || !port) return;
            actionsId = newActionsId;
        }
        if (!advertised) return;
        withdraw();
        publish();
    }

    // Clearing name and port makes a later updateActionsId do nothing; actionsId and oscVersion
    // keep their last values. The lock comes last because withdraw locks the mutex itself.
    void doStop() {
        stopWatching();
        withdraw();
        std::lock_guard lock(mutex);
        connectionName.reset();
        port.reset();
    }

    void publish() {
        if (advertised) return;
        // Set before anything can fail, so a failed attempt still counts as advertised: a later
        // update passes its check, withdraws and tries again. The counter raised here is lowered
        // once, in withdraw.
        advertised = true;
        liveAdvertisementCount.fetch_add(1);

        DiscoveryProtocol protocol;
        std::optional<std::string> name;
        std::optional<std::int64_t> id;
        std::optional<std::string> osc;
        std::uint16_t servicePort = 0;
        {
            std::lock_guard lock(mutex);
            protocol = discoveryProtocol;
            name = connectionName;
            id = actionsId;
            osc = oscVersion;
            servicePort = port.value_or(0);
        }

        ServiceRegistration registration;
        registration.name = composeServiceName(name.value_or(std::string()), environment.computerName->current());
        registration.type = protocol.serviceType();
        registration.domain = "local";
        registration.port = servicePort;
        // The record carries the connection name alone: "Main" on the computer "foh" registers as
        // "Main on foh" but has "Main" under "name".
        registration.txt = makeTXTRecord(connectionId, name ? *name : registration.name, protocol, id, osc);

        const std::string prefix = linePrefix(registration.type);
        if (!interfaceName.empty()) {
            // Advertise only where the server listens; never fall back to every interface.
            registration.interfaceIndex = if_nametoindex(interfaceName.c_str());
            // if_nametoindex gives 0 for an unknown interface. Returning here leaves advertised
            // true and publisher null, so the next update looks the interface up again and uses it
            // if it has appeared.
            if (registration.interfaceIndex == 0) {
                logLine(SystemLog::Level::error, fmt::format("{} NetService Failed to Publish: no interface {}", prefix,
                                                             Log::escaped(interfaceName)));
                return;
            }
        }

        ServicePublisher::Events events;
        // A plain this is enough, because State owns the publisher and withdraw destroys it. The
        // prefix is captured by value, so the line names the service type published, even if the
        // protocol has been set anew since.
        events.published = [this, prefix](const std::string& published) {
            write(&State::publishedName, published);
            logLine(SystemLog::Level::debug, fmt::format("{} NetService Published: {}", prefix, Log::escaped(published)));
        };
        // Only publishedName follows the new name; connectionName stays, so the next publish asks
        // for the composed name again.
        events.renamed = [this](const std::string&, const std::string& newName) {
            write(&State::publishedName, newName);
        };
        events.failed = [prefix](const std::string& error) {
            logLine(SystemLog::Level::error,
                    fmt::format("{} NetService Failed to Publish: {}", prefix, Log::escaped(error)));
        };
        publisher = environment.makePublisher(registration, std::move(events));
    }

    void withdraw() {
        if (!advertised) return;
        const bool hadPublisher = publisher != nullptr;
        publisher.reset(); // withdraws; no publisher event runs after this
        advertised = false;
        liveAdvertisementCount.fetch_sub(1);
        // Cleared after the publisher is destroyed, so that a last published event cannot put the
        // old name back.
        write(&State::publishedName, std::nullopt);
        if (hadPublisher) logLine(SystemLog::Level::debug, logPrefix() + " NetService Stopped");
    }

    // Only a flag changes: the subscription itself is made at construction and dropped at
    // destruction. Rename tasks test the flag on the queue, so renames after a stop are ignored.
    void startWatching(const std::shared_ptr<State>&) { watching = true; }
    void stopWatching() { watching = false; }

    // On the main thread, where the computer name reports its changes.
    static void subscribe(const std::shared_ptr<State>& self) {
        // A strong pointer would close a cycle: State holds computerName through its environment,
        // and the connection on computerName would hold State.
        std::weak_ptr<State> weak = self;
        *self->renames = QObject::connect(self->environment.computerName.get(), &ComputerName::changed, [weak] {
            auto state = weak.lock();
            if (!state) return;
            state->queue->async([state] {
                if (!state->watching) return;
                logLine(SystemLog::Level::debug, "[Discovery] System configuration changed");
                auto name = state->read(&State::connectionName);
                auto current = state->read(&State::port);
                if (name && current) state->doUpdate(*name, *current);
            });
        });
    }
};

std::string DiscoveryService::DiscoveryProtocol::serviceType() const {
    return kind == Kind::oscUdp ? "_kestrin-osc._udp" : "_kestrin-osc._tcp";
}

// Empty environment members are filled in before another thread can see State. Off the main thread
// the subscription is posted there with its own hold on State, so it can still run if the service
// is destroyed first.
DiscoveryService::DiscoveryService(AdvertisingMethod advertisingMethod, DiscoveryProtocol discoveryProtocol,
                                   QUuid connectionId, Environment environment)
    : state_(std::make_shared<State>()) {
    if (!environment.computerName) environment.computerName = ComputerName::system();
    if (!environment.makePublisher) environment.makePublisher = &AvahiPublisher::make;
    state_->environment = std::move(environment);
    state_->advertisingMethod = advertisingMethod;
    state_->connectionId = connectionId;
    state_->discoveryProtocol = std::move(discoveryProtocol);
    if (isMainThread()) {
        State::subscribe(state_);
    } else {
        postToMain([state = state_] { State::subscribe(state); });
    }
}

// A service just told to stop is still counted until its queued stop has run.
std::size_t DiscoveryService::liveAdvertisements() { return liveAdvertisementCount.load(); }

DiscoveryService::~DiscoveryService() {
    // Captures the shared handle, not the connection in it, so the task drops whatever a posted
    // subscribe has stored by the time it runs.
    postToMain([renames = state_->renames] { QObject::disconnect(*renames); });
    // Runs behind a start queued earlier, so that start's advertisement is withdrawn as well.
    state_->queue->async([state = state_] { state->doStop(); });
}

void DiscoveryService::start(std::string connectionName, std::uint16_t port, std::optional<std::int64_t> actionsId,
                             std::optional<std::string> oscVersion, std::string interfaceName) {
    state_->queue->async([state = state_, name = std::move(connectionName), port, actionsId,
                          osc = std::move(oscVersion), interface = std::move(interfaceName)]() mutable {
        state->doStart(std::move(name), port, actionsId, std::move(osc), std::move(interface), state);
    });
}

void DiscoveryService::update(std::string connectionName, std::uint16_t port) {
    state_->queue->async(
        [state = state_, name = std::move(connectionName), port]() mutable { state->doUpdate(std::move(name), port); });
}

void DiscoveryService::updateActionsId(std::optional<std::int64_t> actionsId) {
    state_->queue->async([state = state_, actionsId] { state->doUpdateActionsId(actionsId); });
}

void DiscoveryService::stop() {
    state_->queue->async([state = state_] { state->doStop(); });
}

// Goes through the queue so that a start called afterwards publishes with the new protocol. It
// republishes nothing itself.
void DiscoveryService::setDiscoveryProtocol(DiscoveryProtocol protocol) {
    state_->queue->async([state = state_, protocol = std::move(protocol)]() mutable {
        state->write(&State::discoveryProtocol, std::move(protocol));
    });
}

DiscoveryService::AdvertisingMethod DiscoveryService::advertisingMethod() const { return state_->advertisingMethod; }
DiscoveryService::DiscoveryProtocol DiscoveryService::discoveryProtocol() const {
    return state_->read(&State::discoveryProtocol);
}
QUuid DiscoveryService::connectionId() const { return state_->connectionId; }
std::optional<std::string> DiscoveryService::connectionName() const { return state_->read(&State::connectionName); }
std::optional<std::int64_t> DiscoveryService::actionsId() const { return state_->read(&State::actionsId); }
std::optional<std::string> DiscoveryService::oscVersion() const { return state_->read(&State::oscVersion); }
std::optional<std::uint16_t> DiscoveryService::port() const { return state_->read(&State::port); }
std::optional<std::string> DiscoveryService::publishedName() const { return state_->read(&State::publishedName); }

// Adds whole graphemes while their UTF-8 bytes fit; positions count QChars but the limit counts
// bytes, hence two counters. With "abcé" (5 bytes) and maxBytes 4, a, b and c take 3, é would make
// 5, and "abc" is returned.
std::string DiscoveryService::prefixWithinBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    qsizetype kept = 0;        // QChars of whole characters that fit
    std::size_t keptBytes = 0; // their UTF-8 bytes
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        const std::size_t bytes = std::size_t(QStringView(whole).mid(kept, next - kept).toUtf8().size());
        if (keptBytes + bytes > maxBytes) break;
        keptBytes += bytes;
        kept = next;
    }
    return whole.left(kept).toStdString();
}

// The cut falls at the end, so a long connection name costs the computer name first: 60 ASCII
// bytes and " on " make 64, which leaves the connection name and " on".
std::string DiscoveryService::composeServiceName(std::string_view connectionName, std::string_view computerName) {
    std::string full;
    full.reserve(connectionName.size() + 4 + computerName.size());
    full.append(connectionName).append(" on ").append(computerName);
    return prefixWithinBytes(full, maxServiceNameBytes);
}

std::string DiscoveryService::applicationVersion() {
    static const std::string version = [] {
        std::string v = buildinfo::shortVersion;
        return v.empty() ? std::string("unknown") : v;
    }();
    return version;
}

DiscoveryService::TXTRecord DiscoveryService::makeTXTRecord(const QUuid& connectionId, std::string_view name,
                                                            const DiscoveryProtocol& protocol,
                                                            std::optional<std::int64_t> actionsId,
                                                            const std::optional<std::string>& oscVersion) {
    TXTRecord record;
    auto add = [&record](std::string key, std::string_view value) {
        // For "name" the room is 255 - 4 - 1 = 250 bytes. It must be computed before key is moved
        // from, and the subtraction needs keys shorter than 255 bytes.
        const std::size_t room = maxTXTEntryBytes - key.size() - 1; // "key="
        record.emplace_back(std::move(key), prefixWithinBytes(value, room));
    };
    add("id", connectionId.toString(QUuid::WithoutBraces).toUpper().toStdString());
    add("appver", applicationVersion());
    add("platform", "Linux");
    add("name", name);
    add("ver", protocol.version);
    if (actionsId) add("actionsid", fmt::format("{}", *actionsId));
    if (oscVersion) add("oscver", *oscVersion);
    return record;
}

std::string deviceDisplayName(const QString& typedName, std::size_t maxBytes) {
    const std::string full = (typedName.isEmpty() ? localized("COMMON_APP_TITLE") : typedName).toStdString();
    // 0 has to be handled here, since prefixWithinBytes would cut any text to nothing for it.
    if (maxBytes == 0) return full;
    return DiscoveryService::prefixWithinBytes(full, maxBytes);
}

} // namespace kestrin
