#include "support/peers/DiGiCoConsolePeer.h"

#include "support/Sockets.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kestrin::test {

namespace {

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::string piece;
    for (const char c : path) {
        if (c == '/') {
            if (!piece.empty()) parts.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) parts.push_back(piece);
    return parts;
}

int onMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* user) {
    static_cast<DiGiCoConsolePeer*>(user)->handle(path, types, argv, argc);
    return 0;
}

// The name path after the channel number, lower-cased.
std::vector<std::string> namePath(const std::string& bus) {
    if (bus == "Input_Channels") return {"channel_input", "name"};
    if (bus == "Control_Groups") return {"name"};
    return {"buss_trim", "name"};
}

} // namespace

const std::vector<std::string>& DiGiCoConsolePeer::busNames() {
    static const std::vector<std::string> names{"Input_Channels", "Aux_Outputs", "Group_Outputs", "Matrix_Outputs",
                                                "Control_Groups"};
    return names;
}

DiGiCoConsolePeer::DiGiCoConsolePeer(std::uint16_t replyPort) {
    // liblo's own port pick is seeded alike in every test process; the
    // kernel's differs per call.
    server_ = lo_server_thread_new_with_proto(std::to_string(freeUdpPort()).c_str(), LO_UDP, nullptr);
    if (!server_) throw std::runtime_error("liblo could not open a UDP port");
    port_ = static_cast<std::uint16_t>(lo_server_thread_get_port(server_));
    replyTo_ = lo_address_new("127.0.0.1", std::to_string(replyPort).c_str());
    lo_server_thread_add_method(server_, nullptr, nullptr, onMessage, this);
    lo_server_thread_start(server_);
}

DiGiCoConsolePeer::~DiGiCoConsolePeer() {
    lo_server_thread_stop(server_);
    lo_server_thread_free(server_);
    lo_address_free(replyTo_);
}

void DiGiCoConsolePeer::fill(std::int64_t inputs) {
    std::lock_guard lock(mutex_);
    channels_.clear();
    for (const auto& bus : busNames()) {
        const std::int64_t count = bus == "Input_Channels" ? inputs : 8;
        counts_[bus] = count;
        for (std::int64_t n = 1; n <= count; ++n)
            channels_[{bus, n}] = Channel{(bus == "Input_Channels" ? "Input " : bus.substr(0, 3) + " ") + std::to_string(n),
                                          -10.0f, false, false};
    }
    snapshots_ = {{1, {101, "Walk in"}}, {2, {102, "Act one"}}, {3, {103, "Finale"}}};
    currentSnapshot_ = 1;
}

void DiGiCoConsolePeer::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

void DiGiCoConsolePeer::setSession(std::string session) {
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
}

void DiGiCoConsolePeer::setCount(const std::string& bus, std::int64_t count) {
    std::lock_guard lock(mutex_);
    counts_[bus] = count;
}

void DiGiCoConsolePeer::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void DiGiCoConsolePeer::withholdMute(const std::string& bus, std::int64_t number, int times) {
    std::lock_guard lock(mutex_);
    withheldMutes_[{bus, number}] = times;
}

void DiGiCoConsolePeer::withholdCount(const std::string& bus) {
    std::lock_guard lock(mutex_);
    withheldCounts_.insert(bus);
}

void DiGiCoConsolePeer::rename(const std::string& bus, std::int64_t number, const std::string& name) {
    changeQuietly(bus, number, name);
    std::string path = "/" + bus + "/" + std::to_string(number);
    for (const auto& piece : namePath(bus)) path += "/" + piece;
    lo_message m = lo_message_new();
    lo_message_add_string(m, name.c_str());
    reply(path, m);
}

void DiGiCoConsolePeer::changeQuietly(const std::string& bus, std::int64_t number, const std::string& name) {
    std::lock_guard lock(mutex_);
    channels_[{bus, number}].name = name;
}

void DiGiCoConsolePeer::moveFader(const std::string& bus, std::int64_t number, float decibels) {
    {
        std::lock_guard lock(mutex_);
        channels_[{bus, number}].decibels = decibels;
    }
    lo_message m = lo_message_new();
    lo_message_add_float(m, decibels);
    reply("/" + bus + "/" + std::to_string(number) + "/fader", m);
}

void DiGiCoConsolePeer::recall(std::int32_t index) {
    {
        std::lock_guard lock(mutex_);
        currentSnapshot_ = index;
    }
    lo_message begin = lo_message_new();
    lo_message_add_int32(begin, 0);
    reply("/Snapshots/Recall_Snapshot/" + std::to_string(index), begin);
    lo_message current = lo_message_new();
    lo_message_add_int32(current, index);
    reply("/Snapshots/Current_Snapshot", current);
    lo_message end = lo_message_new();
    lo_message_add_int32(end, 0);
    reply("/Snapshots/End_Recall_Snapshot", end);
}

std::vector<DiGiCoConsolePeer::Received> DiGiCoConsolePeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void DiGiCoConsolePeer::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

std::size_t DiGiCoConsolePeer::countReceived(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(received_.begin(), received_.end(), [&](const Received& r) { return r.path == path; }));
}

void DiGiCoConsolePeer::sendRaw(lo_message message, const std::string& path) { reply(path, message); }

void DiGiCoConsolePeer::reply(const std::string& path, lo_message message) {
    std::lock_guard lock(sendMutex_);
    lo_send_message(replyTo_, path.c_str(), message);
    lo_message_free(message);
}

void DiGiCoConsolePeer::handle(const char* path, const char* types, lo_arg** argv, int argc) {
    Received r{path, types ? types : "", std::nullopt, std::chrono::steady_clock::now()};
    if (argc >= 1 && types && types[0] == 'i') r.argument = argv[0]->i;
    bool silent;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(r);
        silent = silent_;
    }
    if (silent) return;
    auto parts = split(path);
    if (parts.empty() || parts.back() != "?") return;
    parts.pop_back();
    answer(parts, r.argument);
}

void DiGiCoConsolePeer::answer(const std::vector<std::string>& parts, std::optional<std::int32_t> argument) {
    std::vector<std::pair<std::string, lo_message>> out;
    auto text = [&](const std::string& path, const std::string& value) {
        lo_message m = lo_message_new();
        lo_message_add_string(m, value.c_str());
        out.emplace_back(path, m);
    };
    auto number = [&](const std::string& path, float value) {
        lo_message m = lo_message_new();
        lo_message_add_float(m, value);
        out.emplace_back(path, m);
    };
    std::vector<std::string> low;
    for (const auto& p : parts) low.push_back(lower(p));
    {
        std::lock_guard lock(mutex_);
        if (low == std::vector<std::string>{"console", "name"}) {
            text("/Console/Name", name_);
        } else if (low == std::vector<std::string>{"console", "session", "filename"}) {
            text("/Console/Session/filename", session_);
        } else if (low == std::vector<std::string>{"console", "channels"}) {
            for (const auto& [bus, count] : counts_) {
                if (withheldCounts_.count(bus)) continue;
                lo_message m = lo_message_new();
                lo_message_add_int32(m, static_cast<std::int32_t>(count));
                out.emplace_back("/Console/" + bus, m);
            }
        } else if (low == std::vector<std::string>{"snapshots", "current_snapshot"}) {
            lo_message m = lo_message_new();
            lo_message_add_int32(m, currentSnapshot_);
            out.emplace_back("/Snapshots/Current_Snapshot", m);
        } else if (low == std::vector<std::string>{"snapshots", "name"} && argument) {
            const auto found = snapshots_.find(*argument);
            if (found != snapshots_.end()) {
                lo_message m = lo_message_new();
                lo_message_add_int32(m, *argument);
                lo_message_add_int32(m, found->second.first);
                lo_message_add_int32(m, 0);
                lo_message_add_string(m, found->second.second.c_str());
                out.emplace_back("/Snapshots/name", m);
            }
        } else if (low.size() >= 3) {
            std::string bus;
            for (const auto& b : busNames())
                if (lower(b) == low[0]) bus = b;
            const auto n = std::strtoll(low[1].c_str(), nullptr, 10);
            const auto found = channels_.find({bus, n});
            if (!bus.empty() && found != channels_.end() && n <= counts_[bus]) {
                const std::string base = "/" + bus + "/" + std::to_string(n);
                const std::vector<std::string> rest(low.begin() + 2, low.end());
                if (rest == namePath(bus)) {
                    std::string path = base;
                    for (const auto& piece : namePath(bus)) path += "/" + piece;
                    text(path, found->second.name);
                } else if (rest == std::vector<std::string>{"fader"}) {
                    number(base + "/fader", found->second.decibels);
                } else if (rest == std::vector<std::string>{"mute"}) {
                    const auto withheld = withheldMutes_.find({bus, n});
                    if (withheld == withheldMutes_.end() || withheld->second == 0)
                        number(base + "/mute", found->second.muted ? 1.0f : 0.0f);
                    else if (withheld->second > 0)
                        --withheld->second;
                } else if (rest == std::vector<std::string>{"solo"}) {
                    number(base + "/solo", found->second.soloed ? 1.0f : 0.0f);
                }
            }
        }
    }
    for (auto& [path, message] : out) reply(path, message);
}

} // namespace kestrin::test
