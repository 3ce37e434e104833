#include "platform/RtMidiBackend.h"

#include <RtMidi.h>

#include <map>
#include <mutex>
#include <set>

namespace kestrin {

namespace {

// An output as the system lists it now, with the id the list gives it.
struct NamedPort {
    unsigned index;
    std::string name;
    std::int32_t id;
};

// The outputs in the system's order; a port without a name (gone between the
// count and the ask) is left out.
std::vector<NamedPort> namedPorts(RtMidiIn& in) {
    std::vector<NamedPort> ports;
    std::vector<std::string> names;
    const unsigned count = in.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = in.getPortName(i);
        if (name.empty()) continue;
        names.push_back(name);
        ports.push_back({i, std::move(name), 0});
    }
    const auto ids = RtMidiBackend::uniqueIdsFor(names);
    for (std::size_t i = 0; i < ports.size(); ++i) ports[i].id = ids[i];
    return ports;
}

RtMidi::Api rtApi(RtMidiBackend::Api api) {
    return api == RtMidiBackend::Api::jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

// RtMidi reports through exceptions or, with a callback set, through the
// callback; the callback keeps its warnings off stderr and lets the caller
// see the last error as text.
struct ErrorSink {
    std::string last;
    // While set, a warning counts as an error: JACK's missing server is only a warning.
    bool warningsFail = false;
    static void callback(RtMidiError::Type type, const std::string& text, void* user) {
        auto* sink = static_cast<ErrorSink*>(user);
        const bool warning = type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING;
        if (!warning || (sink->warningsFail && type == RtMidiError::WARNING)) sink->last = text;
    }
};

// Asks RtMidi to reach its MIDI system now. JACK connects lazily and, without
// a server, only warns and leaves the client empty, which a later port
// registration dereferences; the error text then, none when it is reached.
std::optional<std::string> reachSystem(RtMidiIn& in, ErrorSink& errors) {
    errors.warningsFail = true;
    in.getPortCount();
    errors.warningsFail = false;
    if (errors.last.empty()) return std::nullopt;
    return errors.last;
}

class RtInput : public RtMidiBackend::Input {
public:
    RtInput(std::unique_ptr<RtMidiIn> in, RtMidiBackend::Receiver receiver, std::unique_ptr<ErrorSink> errors)
        : errors_(std::move(errors)), in_(std::move(in)), receiver_(std::move(receiver)) {}
    const std::string& lastError() const { return errors_->last; }
    ~RtInput() override {
        // closePort stops RtMidi's thread; no callback runs after it.
        in_->cancelCallback();
        in_->closePort();
    }
    static void deliver(double, std::vector<unsigned char>* message, void* user) {
        if (!message || message->empty()) return;
        static_cast<RtInput*>(user)->receiver_(std::span<const std::uint8_t>(message->data(), message->size()));
    }
    void attach() {
        in_->setCallback(&RtInput::deliver, this);
        // SysEx and timecode are what the inputs are for; active sensing is noise.
        in_->ignoreTypes(false, false, true);
    }

private:
    std::unique_ptr<ErrorSink> errors_; // outlives the port that reports into it
    std::unique_ptr<RtMidiIn> in_;
    RtMidiBackend::Receiver receiver_;
};

} // namespace

struct RtMidiBackend::Impl {
    mutable std::mutex mutex;
    ErrorSink scannerErrors;
    std::unique_ptr<RtMidiIn> scanner;
};

namespace {

// JACK refuses client names over 32 bytes: keep the last dotted parts that fit.
std::string clientNameFor(RtMidiBackend::Api api, std::string name) {
    constexpr std::size_t jackLimit = 32;
    if (api != RtMidiBackend::Api::jack || name.size() <= jackLimit) return name;
    std::size_t from = 0;
    while (name.size() - from > jackLimit) {
        const auto dot = name.find('.', from);
        if (dot == std::string::npos) return name.substr(name.size() - jackLimit);
        from = dot + 1;
    }
    return name.substr(from);
}

} // namespace

RtMidiBackend::RtMidiBackend(Api api, std::string clientName)
    : api_(api), clientName_(clientNameFor(api, std::move(clientName))), impl_(std::make_unique<Impl>()) {}

RtMidiBackend::~RtMidiBackend() = default;

std::int32_t RtMidiBackend::uniqueIdFor(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    const auto id = static_cast<std::int32_t>(hash);
    return id == 0 ? 1 : id;
}

std::vector<std::int32_t> RtMidiBackend::uniqueIdsFor(const std::vector<std::string>& names) {
    std::vector<std::int32_t> ids;
    ids.reserve(names.size());
    std::map<std::string, int> seen;
    std::set<std::int32_t> taken;
    const auto derived = [](const std::string& name, int n) { return uniqueIdFor(name + "#" + std::to_string(n)); };
    for (const auto& name : names) {
        // The second "USB MIDI" is "USB MIDI#2", a third "USB MIDI#3"; an id
        // an earlier output already holds moves on to the next count.
        const int count = ++seen[name];
        std::int32_t id = count == 1 ? uniqueIdFor(name) : derived(name, count);
        for (int n = count + 1; taken.contains(id); ++n) id = derived(name, n);
        taken.insert(id);
        ids.push_back(id);
    }
    return ids;
}

std::optional<std::string> RtMidiBackend::start() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->scanner) return std::nullopt;
    try {
        auto scanner = std::make_unique<RtMidiIn>(rtApi(api_), clientName_);
        scanner->setErrorCallback(&ErrorSink::callback, &impl_->scannerErrors);
        if (auto failure = reachSystem(*scanner, impl_->scannerErrors)) {
            impl_->scannerErrors.last.clear();
            return failure;
        }
        impl_->scanner = std::move(scanner);
        return std::nullopt;
    } catch (const RtMidiError& error) {
        return error.getMessage();
    }
}

bool RtMidiBackend::isStarted() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->scanner != nullptr;
}

std::vector<RtMidiBackend::Endpoint> RtMidiBackend::outputEndpoints() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Endpoint> endpoints;
    if (!impl_->scanner) return endpoints;
    for (auto& port : namedPorts(*impl_->scanner)) endpoints.push_back({port.id, std::move(port.name)});
    return endpoints;
}

namespace {

// Opens an input through open(), the receiver attached first so that nothing
// sent right after the port appears is missed; none and the error text when
// RtMidi refuses.
template <class Open>
std::unique_ptr<RtMidiBackend::Input> openInput(RtMidi::Api api, const std::string& clientName,
                                                RtMidiBackend::Receiver receiver, std::string& error, Open&& open) {
    try {
        auto errors = std::make_unique<ErrorSink>();
        auto in = std::make_unique<RtMidiIn>(api, clientName);
        in->setErrorCallback(&ErrorSink::callback, errors.get());
        // The server may have gone since the service started.
        if (auto failure = reachSystem(*in, *errors)) {
            error = *failure;
            return nullptr;
        }
        RtMidiIn& port = *in;
        auto input = std::make_unique<RtInput>(std::move(in), std::move(receiver), std::move(errors));
        input->attach();
        if (auto failure = open(port)) {
            error = *failure;
            return nullptr;
        }
        if (!input->lastError().empty()) {
            error = input->lastError();
            return nullptr;
        }
        return input;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

} // namespace

std::unique_ptr<RtMidiBackend::Input> RtMidiBackend::openVirtualInput(const std::string& name, Receiver receiver,
                                                                      std::string& error) {
    return openInput(rtApi(api_), clientName_, std::move(receiver), error,
                     [&](RtMidiIn& in) -> std::optional<std::string> {
                         in.openVirtualPort(name);
                         return std::nullopt;
                     });
}

std::unique_ptr<RtMidiBackend::Input> RtMidiBackend::connectInput(std::int32_t endpointId, Receiver receiver,
                                                                  std::string& error) {
    return openInput(rtApi(api_), clientName_, std::move(receiver), error,
                     [&](RtMidiIn& in) -> std::optional<std::string> {
                         // By the ids the list gives, so that of two outputs
                         // of one name the chosen one is opened.
                         for (const auto& port : namedPorts(in)) {
                             if (port.id != endpointId) continue;
                             in.openPort(port.index, clientName_ + " Input");
                             return std::nullopt;
                         }
                         return "no MIDI output with the id " + std::to_string(endpointId);
                     });
}

} // namespace kestrin
