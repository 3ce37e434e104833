#include "support/peers/FakeQLabServer.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace kestrin::test {

namespace {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t END = 0xC0, ESC = 0xDB, ESC_END = 0xDC, ESC_ESC = 0xDD;

std::string text(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// ---- OSC 1.0 coding, from the published standard ----
void pad(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
    while (out.size() % 4) out.push_back(0);
}

struct Arg {
    char tag;
    std::string s;
    std::int32_t i = 0;
};

Bytes oscMessage(const std::string& address, const std::vector<Arg>& args) {
    Bytes out;
    pad(out, address);
    std::string tags = ",";
    for (const auto& a : args) tags += a.tag;
    pad(out, tags);
    for (const auto& a : args) {
        if (a.tag == 's') pad(out, a.s);
        if (a.tag == 'i')
            for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(a.i >> shift));
    }
    return out;
}

std::optional<std::string> readString(const Bytes& b, std::size_t& at) {
    const auto start = at;
    while (at < b.size() && b[at] != 0) ++at;
    if (at >= b.size()) return std::nullopt;
    std::string s(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(at));
    at = (at + 4) & ~std::size_t(3);
    return s;
}

struct Message {
    std::string address;
    std::vector<Arg> args;
};

std::optional<Message> parse(const Bytes& b) {
    std::size_t at = 0;
    Message m;
    auto address = readString(b, at);
    if (!address) return std::nullopt;
    m.address = *address;
    if (at >= b.size()) return m;
    auto tags = readString(b, at);
    if (!tags || tags->empty() || (*tags)[0] != ',') return std::nullopt;
    for (char tag : tags->substr(1)) {
        if (tag == 's') {
            auto s = readString(b, at);
            if (!s) return std::nullopt;
            m.args.push_back({'s', *s});
        } else if (tag == 'i' || tag == 'f') {
            if (at + 4 > b.size()) return std::nullopt;
            at += 4;
            m.args.push_back({tag, {}});
        } else {
            m.args.push_back({tag, {}});
        }
    }
    return m;
}

Bytes slip(const Bytes& packet) {
    Bytes out{END};
    for (auto byte : packet) {
        if (byte == END) {
            out.push_back(ESC);
            out.push_back(ESC_END);
        } else if (byte == ESC) {
            out.push_back(ESC);
            out.push_back(ESC_ESC);
        } else {
            out.push_back(byte);
        }
    }
    out.push_back(END);
    return out;
}

std::vector<std::string> split(const std::string& address) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= address.size()) {
        auto slash = address.find('/', start);
        if (slash == std::string::npos) slash = address.size();
        parts.push_back(address.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

} // namespace

struct FakeQLabServer::Impl : std::enable_shared_from_this<Impl> {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};
    std::thread thread;

    struct Connection {
        asio::ip::tcp::socket socket;
        Bytes buffer;
        Bytes frame;
        bool escaped = false;
        explicit Connection(asio::ip::tcp::socket s) : socket(std::move(s)), buffer(65536) {}
    };
    std::list<std::shared_ptr<Connection>> connections; // io thread

    mutable std::mutex mutex;
    std::vector<FakeQLabWorkspace> workspaces;
    std::vector<std::string> addresses;
    std::vector<std::string> passcodes;
    std::atomic<bool> silent{false};
    std::atomic<bool> thumps{true};
    std::atomic<int> open{0};

    void accept() {
        acceptor.async_accept([self = shared_from_this()](const std::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec) return;
            auto c = std::make_shared<Connection>(std::move(socket));
            self->connections.push_back(c);
            ++self->open;
            self->read(c);
            self->accept();
        });
    }

    void close(const std::shared_ptr<Connection>& c) {
        std::error_code ignored;
        if (c->socket.is_open()) {
            c->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            c->socket.close(ignored);
            --open;
        }
        connections.remove(c);
    }

    void read(const std::shared_ptr<Connection>& c) {
        c->socket.async_read_some(asio::buffer(c->buffer), [self = shared_from_this(), c](const std::error_code& ec,
                                                                                            std::size_t n) {
            if (ec) {
                self->close(c);
                return;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const auto byte = c->buffer[i];
                if (c->escaped) {
                    c->frame.push_back(byte == ESC_END ? END : byte == ESC_ESC ? ESC : byte);
                    c->escaped = false;
                } else if (byte == END) {
                    if (!c->frame.empty()) self->handle(c, c->frame);
                    c->frame.clear();
                } else if (byte == ESC) {
                    c->escaped = true;
                } else {
                    c->frame.push_back(byte);
                }
            }
            if (c->socket.is_open()) self->read(c);
        });
    }

    void write(const std::shared_ptr<Connection>& c, const Bytes& bytes) {
        std::error_code ec;
        asio::write(c->socket, asio::buffer(bytes), ec);
    }

    void reply(const std::shared_ptr<Connection>& c, const std::string& request, Json data,
               const std::string& status = "ok", const std::optional<QUuid>& workspace = std::nullopt) {
        Json body{{"address", request}, {"status", status}, {"data", std::move(data)}};
        if (workspace) body["workspace_id"] = text(*workspace);
        write(c, slip(oscMessage("/reply" + request, {{'s', body.dump()}})));
    }

    static const FakeQLabCue* find(const std::vector<FakeQLabCue>& cues, const QUuid& id) {
        for (const auto& cue : cues) {
            if (cue.id == id) return &cue;
            if (const auto* found = find(cue.children, id)) return found;
        }
        return nullptr;
    }
    static FakeQLabCue* findMutable(std::vector<FakeQLabCue>& cues, const QUuid& id) {
        for (auto& cue : cues) {
            if (cue.id == id) return &cue;
            if (auto* found = findMutable(cue.children, id)) return found;
        }
        return nullptr;
    }
    static Json tree(const std::vector<FakeQLabCue>& cues) {
        Json list = Json::array();
        for (const auto& cue : cues) list.push_back({{"uniqueID", text(cue.id)}, {"cues", tree(cue.children)}});
        return list;
    }
    static void active(const std::vector<FakeQLabCue>& cues, Json& out) {
        for (const auto& cue : cues) {
            if (cue.running || cue.paused) out.push_back({{"uniqueID", text(cue.id)}});
            active(cue.children, out);
        }
    }

    FakeQLabWorkspace* workspace(const std::string& id) {
        for (auto& w : workspaces)
            if (text(w.id) == id) return &w;
        return nullptr;
    }

    void handle(const std::shared_ptr<Connection>& c, const Bytes& frame) {
        const auto message = parse(frame);
        if (!message) return;
        std::unique_lock lock(mutex);
        addresses.push_back(message->address);
        if (silent) return;
        const auto parts = split(message->address);
        if (message->address == "/workspaces") {
            Json list = Json::array();
            for (const auto& w : workspaces)
                list.push_back({{"uniqueID", text(w.id)}, {"displayName", w.name}, {"version", w.version},
                                {"hasPasscode", w.passcode.has_value()}, {"port", 53000}});
            reply(c, "/workspaces", list);
            return;
        }
        if (parts.size() < 3 || parts[0] != "workspace") return;
        FakeQLabWorkspace* w = workspace(parts[1]);
        if (!w) return;
        const std::string& what = parts[2];
        if (what == "connect") {
            const std::string given = message->args.empty() ? std::string() : message->args[0].s;
            passcodes.push_back(given);
            const bool accepted = !w->passcode || *w->passcode == given;
            reply(c, message->address, accepted ? "ok:" + w->permissions : "badpass", "ok", w->id);
        } else if (what == "thump") {
            if (thumps) reply(c, message->address, "thump", "ok", w->id);
        } else if (what == "cueLists" && parts.size() == 4) {
            Json lists = Json::array();
            for (const auto& list : w->lists)
                lists.push_back({{"uniqueID", text(list.id)}, {"type", "Cue List"}, {"listName", list.name},
                                 {"cues", tree(list.cues)}});
            reply(c, message->address, lists, "ok", w->id);
        } else if (what == "runningOrPausedCues") {
            Json ids = Json::array();
            for (const auto& list : w->lists) active(list.cues, ids);
            reply(c, message->address, ids, "ok", w->id);
        } else if (what == "cue_id" && parts.size() >= 5) {
            const auto id = QUuid::fromString(QString::fromStdString(parts[3]));
            if (parts[4] == "children") {
                for (const auto& list : w->lists) {
                    const std::vector<FakeQLabCue>* children = list.id == id ? &list.cues : nullptr;
                    if (const auto* cue = find(list.cues, id)) children = &cue->children;
                    if (children) reply(c, message->address, tree(*children), "ok", w->id);
                }
            } else if (parts[4] == "valuesForKeys") {
                for (const auto& list : w->lists) {
                    if (list.id == id) {
                        Json values{{"uniqueID", text(list.id)}, {"type", "Cue List"}, {"listName", list.name},
                                    {"number", ""}};
                        values["playbackPositionID"] = list.playhead ? Json(text(*list.playhead)) : Json("");
                        reply(c, message->address, values, "ok", w->id);
                        return;
                    }
                    if (const auto* cue = find(list.cues, id)) {
                        const double elapsed = cue->running ? 0.25 : 0.0;
                        reply(c, message->address,
                              {{"uniqueID", text(cue->id)}, {"type", cue->type}, {"listName", cue->name},
                               {"number", cue->number}, {"notes", cue->notes}, {"preWait", 0.0},
                               {"duration", cue->duration}, {"postWait", 0.0}, {"continueMode", 0}, {"mode", 0},
                               {"isBroken", false}, {"isRunning", cue->running}, {"isPaused", cue->paused},
                               {"percentPreWaitElapsed", 1.0}, {"percentActionElapsed", elapsed},
                               {"percentPostWaitElapsed", 0.0}},
                              "ok", w->id);
                        return;
                    }
                }
            }
        }
    }

    void toAll(std::function<void(const std::shared_ptr<Connection>&)> f) {
        asio::post(io, [self = shared_from_this(), f = std::move(f)] {
            const auto all = self->connections;
            for (const auto& c : all) f(c);
        });
    }
};

FakeQLabServer::FakeQLabServer(std::uint16_t port) : impl_(std::make_shared<Impl>()) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::any(), port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    impl_->accept();
    impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
}

FakeQLabServer::~FakeQLabServer() {
    asio::post(impl_->io, [impl = impl_] {
        std::error_code ignored;
        impl->acceptor.close(ignored);
        for (const auto& c : std::list(impl->connections)) impl->close(c);
        // The aborted reads and the accept end the loop; their handlers let go of the server.
    });
    impl_->thread.join();
}

std::uint16_t FakeQLabServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void FakeQLabServer::setWorkspaces(std::vector<FakeQLabWorkspace> workspaces) {
    std::lock_guard lock(impl_->mutex);
    impl_->workspaces = std::move(workspaces);
}

void FakeQLabServer::startCue(const QUuid& workspace, const QUuid& cue) {
    {
        std::lock_guard lock(impl_->mutex);
        if (auto* w = impl_->workspace(text(workspace)))
            for (auto& list : w->lists)
                if (auto* found = Impl::findMutable(list.cues, cue)) found->running = true;
    }
    impl_->toAll([impl = impl_.get(), workspace, cue](const auto& c) {
        impl->write(c, slip(oscMessage("/qlab/event/workspace/cue/start/uniqueID", {{'s', text(cue)}})));
        impl->write(c, slip(oscMessage("/update/workspace/" + text(workspace) + "/cue_id/" + text(cue), {})));
    });
}

void FakeQLabServer::stopCue(const QUuid& workspace, const QUuid& cue) {
    {
        std::lock_guard lock(impl_->mutex);
        if (auto* w = impl_->workspace(text(workspace)))
            for (auto& list : w->lists)
                if (auto* found = Impl::findMutable(list.cues, cue)) found->running = found->paused = false;
    }
    impl_->toAll([impl = impl_.get(), workspace, cue](const auto& c) {
        impl->write(c, slip(oscMessage("/update/workspace/" + text(workspace) + "/cue_id/" + text(cue), {})));
    });
}

void FakeQLabServer::movePlayhead(const QUuid& workspace, const QUuid& list, const std::optional<QUuid>& cue) {
    {
        std::lock_guard lock(impl_->mutex);
        if (auto* w = impl_->workspace(text(workspace)))
            for (auto& l : w->lists)
                if (l.id == list) l.playhead = cue;
    }
    impl_->toAll([impl = impl_.get(), workspace, list, cue](const auto& c) {
        std::vector<Arg> args;
        if (cue) args.push_back({'s', text(*cue)});
        impl->write(c, slip(oscMessage("/update/workspace/" + text(workspace) + "/cueList/" + text(list) +
                                           "/playbackPosition",
                                       args)));
    });
}

void FakeQLabServer::sendDisconnectNotice(const QUuid& workspace) {
    impl_->toAll([impl = impl_.get(), workspace](const auto& c) {
        impl->write(c, slip(oscMessage("/update/workspace/" + text(workspace) + "/disconnect", {})));
    });
}

void FakeQLabServer::dropConnections() {
    impl_->toAll([impl = impl_.get()](const auto& c) { impl->close(c); });
}

void FakeQLabServer::sendReply(const std::string& address, const std::string& body) {
    impl_->toAll([impl = impl_.get(), address, body](const auto& c) {
        impl->write(c, slip(oscMessage(address, {{'s', body}})));
    });
}

void FakeQLabServer::sendRaw(const std::vector<std::uint8_t>& bytes) {
    impl_->toAll([impl = impl_.get(), bytes](const auto& c) { impl->write(c, bytes); });
}

void FakeQLabServer::setSilent(bool silent) { impl_->silent = silent; }
void FakeQLabServer::setAnswersThumps(bool answers) { impl_->thumps = answers; }

std::vector<std::string> FakeQLabServer::receivedAddresses() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->addresses;
}

std::size_t FakeQLabServer::count(const std::string& address) const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<std::size_t>(std::count(impl_->addresses.begin(), impl_->addresses.end(), address));
}

std::vector<std::string> FakeQLabServer::receivedPasscodes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->passcodes;
}

int FakeQLabServer::openConnections() const { return impl_->open.load(); }

} // namespace kestrin::test
