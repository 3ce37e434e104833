#include "families/qlab/model/QLabServer.h"

#include "families/qlab/model/QLabLog.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/LogText.h"
#include "foundation/MainQueue.h"
#include "models/network/osc/OSCArgument.h"
#include "models/network/transport/OSCTCPClient.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

namespace {
constexpr std::string_view prefix = "[QLab Server] ";
}

class QLabServer::ClientDelegate : public OSCTCPDelegate {
public:
    explicit ClientDelegate(std::weak_ptr<QLabServer> server) : server_(std::move(server)) {}
    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) override {
        if (auto s = server_.lock()) s->received(packet);
    }
    void didFailToDecodeData(const OSCParseError& error, std::size_t receivedBytes,
                             const asio::ip::tcp::endpoint&) override {
        if (server_.lock()) Log::qlabUnknownData(prefix, receivedBytes, error.what());
    }
    void didConnect(const asio::ip::tcp::endpoint&) override {
        connected_ = true;
        if (auto s = server_.lock()) s->clientDidConnect();
    }
    void didDisconnect(const asio::ip::tcp::endpoint&, const std::optional<std::error_code>& error) override {
        if (!connected_) return;
        connected_ = false;
        if (error)
            Log::qlabError(fmt::format("{}Disconnected with error: {}", prefix, e(error->message())));
        else
            Log::qlabDebug(fmt::format("{}Disconnected", prefix));
    }

private:
    std::weak_ptr<QLabServer> server_;
    bool connected_ = false; // server queue
};

const std::shared_ptr<SerialQueue>& QLabServer::queue() {
    static const auto shared = SerialQueue::named(queueLabel);
    return shared;
}

std::shared_ptr<QLabServer> QLabServer::discovered(const QLabEndpoint& service, Owner owner) {
    const QString name = service.displayText();
    if (name.isEmpty()) return nullptr;
    return std::make_shared<QLabServer>(service, QLabServerOrigin::discovered(name), name, std::move(owner));
}

std::shared_ptr<QLabServer> QLabServer::subscribed(const QUuid& connectionId, const QString& host, std::int64_t port,
                                                   Owner owner) {
    const auto endpoint = QLabEndpoint::make(host, port);
    if (!endpoint) return nullptr;
    QString name = endpoint->displayText();
    if (name.isEmpty()) name = localized("CONNECTION_QLAB_SERVER_NAME_DEFAULT");
    auto server = std::make_shared<QLabServer>(*endpoint, QLabServerOrigin::manual(host, endpoint->port), name,
                                               std::move(owner));
    server->addObserver(connectionId);
    return server;
}

QLabServer::QLabServer(QLabEndpoint endpoint, QLabServerOrigin origin, QString name, Owner owner)
    : endpoint_(std::move(endpoint)), origin_(std::move(origin)), name_(std::move(name)), owner_(std::move(owner)) {
    // The client is made once the object is shared (the delegate holds it weakly).
}

QLabServer::~QLabServer() {
    if (client_) client_->close();
}

bool QLabServer::isClientConnected() const { return client_ && client_->isConnected(); }

void QLabServer::disconnectClient() {
    if (client_) client_->disconnect();
}

void QLabServer::requestWorkspaces() { connect(OSCMessage{"/workspaces", {}}); }

void QLabServer::connect(const OSCMessage& message) {
    if (!client_) {
        clientDelegate_ = std::make_shared<ClientDelegate>(weak_from_this());
        client_ = makeQLabClient(endpoint_, queue(), clientDelegate_);
    }
    if (client_->isConnected()) {
        send(message);
        return;
    }
    queue()->async([weak = weak_from_this(), message] {
        if (auto self = weak.lock()) self->connectMessages_.insert_or_assign(message.address, message);
    });
    client_->connect();
}

void QLabServer::send(const OSCMessage& message) {
    client_->send(OSCPacket(message), [](const std::error_code& error) { Log::qlabSendFailed(prefix, error); });
}

void QLabServer::clientDidConnect() {
    Log::qlabDebug(fmt::format("{}Connected", prefix));
    for (const auto& [address, message] : connectMessages_) send(message);
}

void QLabServer::received(const OSCPacket& packet) {
    const OSCMessage* message = packet.message();
    if (!message || message->address.rfind("/reply", 0) != 0 || message->arguments.empty()) return;
    const auto text = OSCArguments::asString(message->arguments.front());
    if (!text) return;
    const auto slash = message->address.rfind('/');
    if (message->address.substr(slash + 1) != "workspaces") return;
    try {
        auto reply = QLabReplies::decodeWorkspaces(*text);
        auto* list = reply.data ? std::get_if<std::vector<QLabReplyWorkspace>>(&*reply.data) : nullptr;
        if (!list) return;
        postToMain(weak_from_this(), [weak = weak_from_this(), records = std::move(*list)]() {
            if (auto self = weak.lock()) self->applyWorkspaces(records);
        });
    } catch (const QLabReplyError& error) {
        Log::qlabArgumentDecodeFailed(prefix, *text, error.what());
    }
}

void QLabServer::setWorkspaces(std::vector<std::shared_ptr<QLabWorkspace>> workspaces) {
    workspaces_ = std::move(workspaces);
    if (owner_.workspacesChanged) owner_.workspacesChanged();
}

void QLabServer::applyWorkspaces(const std::vector<QLabReplyWorkspace>& records) {
    lastReceived_ = std::chrono::steady_clock::now();
    UuidSet ids;
    for (const auto& record : records) ids.insert(record.id);
    std::vector<std::shared_ptr<QLabWorkspace>> kept;
    for (const auto& workspace : workspaces_)
        if (ids.count(workspace->id().workspaceId)) kept.push_back(workspace);
    bool changed = kept.size() != workspaces_.size();
    auto list = std::move(kept);
    for (const auto& record : records) {
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const auto& w) { return w->id().workspaceId == record.id; });
        if (found != list.end()) {
            if (record.displayName && *record.displayName != (*found)->name()) {
                (*found)->setName(*record.displayName);
                changed = true;
            }
            continue;
        }
        auto workspace = QLabWorkspace::make(endpoint_, origin_, record, owner_.delegate, owner_.timing);
        workspace->setChangeObserver(owner_.workspacesChanged);
        list.push_back(std::move(workspace));
        changed = true;
    }
    workspaces_ = std::move(list);
    if (changed && owner_.workspacesChanged) owner_.workspacesChanged();
}

std::string QLabServer::description() const {
    return fmt::format("=====\nServer\nName: {}\nEndpoint: {}\n=====", e(name_.toStdString()),
                       e(endpoint_.displayText().toStdString()));
}

} // namespace kestrin
