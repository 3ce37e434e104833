#include "families/qlab/model/QLabWorkspace.h"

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

constexpr std::string_view prefix = "[QLab Workspace] ";

// The pieces between "/" after the leading one; empty pieces further on stay.
std::vector<std::string> components(const std::string& address) {
    std::vector<std::string> out;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const auto slash = address.find('/', start);
        const auto piece = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!first) out.push_back(piece);
        first = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

bool startsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

std::optional<std::string> firstText(const OSCMessage& message) {
    if (message.arguments.empty()) return std::nullopt;
    return OSCArguments::asString(message.arguments.front());
}

} // namespace

// The client's delegate: forwards to the workspace while a session is wanted
// (detaching it is how a refused session keeps the client's close to itself).
class QLabWorkspace::ClientDelegate : public OSCTCPDelegate {
public:
    explicit ClientDelegate(std::weak_ptr<QLabWorkspace> workspace) : workspace_(std::move(workspace)) {}
    std::atomic<bool> attached{false};

    void didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) override {
        if (auto w = live()) w->dispatch(packet);
    }
    void didFailToDecodeData(const OSCParseError& error, std::size_t receivedBytes,
                             const asio::ip::tcp::endpoint&) override {
        if (auto w = live()) w->clientDidFailToDecode(receivedBytes, error.what());
    }
    void didConnect(const asio::ip::tcp::endpoint&) override {
        // An attempt left running by a disconnect still connects the
        // client, which the next session then uses.
        if (auto w = workspace_.lock()) {
            w->clientConnected_ = true;
            if (attached.load()) w->clientDidConnect();
        }
    }
    void didDisconnect(const asio::ip::tcp::endpoint&, const std::optional<std::error_code>& error) override {
        if (auto w = workspace_.lock()) {
            // Only a connection that was made counts; a failed attempt ends
            // quietly, and the next revival tries again.
            const bool wasConnected = w->clientConnected_;
            w->clientConnected_ = false;
            if (attached.load() && wasConnected) w->clientDidDisconnect(error);
        }
    }

private:
    std::shared_ptr<QLabWorkspace> live() {
        if (!attached.load()) return nullptr;
        return workspace_.lock();
    }
    std::weak_ptr<QLabWorkspace> workspace_;
};

const std::shared_ptr<SerialQueue>& QLabWorkspace::queue() {
    static const auto shared = SerialQueue::named(queueLabel);
    return shared;
}

std::shared_ptr<QLabWorkspace> QLabWorkspace::make(const QLabEndpoint& endpoint, const QLabServerOrigin& origin,
                                                   const QLabReplyWorkspace& reply,
                                                   std::weak_ptr<QLabWorkspaceConnectionDelegate> delegate,
                                                   QLabTiming timing) {
    auto workspace = std::make_shared<QLabWorkspace>(endpoint, origin, reply, std::move(delegate), timing);
    workspace->clientDelegate_ = std::make_shared<ClientDelegate>(workspace);
    workspace->client_ = makeQLabClient(endpoint, queue(), workspace->clientDelegate_);
    return workspace;
}

QLabWorkspace::QLabWorkspace(const QLabEndpoint& endpoint, const QLabServerOrigin& origin,
                             const QLabReplyWorkspace& reply, std::weak_ptr<QLabWorkspaceConnectionDelegate> delegate,
                             QLabTiming timing)
    : endpoint_(endpoint), id_{origin, reply.id}, oscId_(QLabReplies::oscText(reply.id)),
      version_(QLabVersion::parsing(reply.version)), timing_(timing), connectionDelegate_(std::move(delegate)),
      heartbeatQueue_(SerialQueue::make(heartbeatQueueLabel)), name_(reply.displayName.value_or(QString())) {}

QLabWorkspace::~QLabWorkspace() {
    // The session ends as a disconnect ends it, told to nobody; nothing waits
    // here, as the last owner may be on any queue.
    Log::qlabDebug(fmt::format("{}Disconnecting", prefix));
    if (clientDelegate_) clientDelegate_->attached = false;
    for (const auto& task : {heartbeatTask_, heartbeatTimeoutTask_})
        if (task) task->cancel();
    if (client_) client_->close();
    // The last owner may be a heartbeat task: its queue ends on the main thread, not inside itself.
    postToMain([queue = heartbeatQueue_] { (void)queue; });
}

QString QLabWorkspace::name() const {
    std::lock_guard lock(nameMutex_);
    return name_;
}

void QLabWorkspace::setName(const QString& name) {
    {
        std::lock_guard lock(nameMutex_);
        if (name_ == name) return;
        name_ = name;
    }
    notifyChanged();
}

void QLabWorkspace::notifyChanged() const {
    if (changed_) changed_();
}

std::string QLabWorkspace::description() const {
    return fmt::format("=====\nWorkspace ID: {}\nName: {}\nVersion: {}\n=====", id_.description(),
                       e(name().toStdString()), version_.description());
}

// ---- Session (main thread) ----

void QLabWorkspace::connect(const QString& passcode) {
    if (isConnected_.load()) return;
    const auto previous = passcodeValidity_;
    if ((!passcode_ || *passcode_ != passcode) && passcodeValidity_ != PasscodeValidity::unchecked) {
        passcodeValidity_ = PasscodeValidity::unchecked;
        notifyChanged();
    }
    if (previous == PasscodeValidity::invalid && passcode_ && *passcode_ == passcode) return;
    passcode_ = passcode;
    sessionWanted_ = true;
    clientDelegate_->attached = true;
    Log::qlabDebug(fmt::format("{}Connecting", prefix));
    if (client_->isConnected()) {
        sendConnect();
        return;
    }
    canView_ = false;
    client_->connect();
}

void QLabWorkspace::disconnect(bool notify) {
    Log::qlabDebug(fmt::format("{}Disconnecting", prefix));
    clientDelegate_->attached = false;
    sessionWanted_ = false;
    heartbeatQueue_->sync([this] { stopHeartbeat(); });
    client_->disconnect();
    passcode_.reset();
    passcodeValidity_ = PasscodeValidity::unchecked;
    resetSession(std::nullopt, notify);
}

void QLabWorkspace::resetSession(const std::optional<QString>& error, bool notify) {
    canView_ = false;
    isConnected_ = false;
    if (notify)
        if (auto delegate = connectionDelegate_.lock()) delegate->workspaceDidDisconnect(*this, error);
    queue()->sync([this] { clearCueModel(); });
    cueLists_.clear();
    notifyChanged();
}

void QLabWorkspace::handleConnectReply(QLabReplyStatus status, const QString& data) {
    if (status == QLabReplyStatus::denied) return;
    if (status == QLabReplyStatus::ok && data.startsWith(QStringLiteral("ok:"))) {
        isConnected_ = true;
        for (const auto& permission : data.mid(3).split(QLatin1Char('|')))
            if (permission == QStringLiteral("view")) canView_ = true;
        Log::qlabDebug(fmt::format("{}Connected view:{}", prefix, canView_.load() ? "Y" : "N"));
        passcodeValidity_ = PasscodeValidity::valid;
        if (auto delegate = connectionDelegate_.lock()) delegate->workspaceDidConnect(*this, canView_.load());
        restartHeartbeat();
        if (canView_.load()) startViewing();
        notifyChanged();
        return;
    }
    const bool badPasscode = data == QStringLiteral("badpass");
    Log::qlabDebug(fmt::format("{}{}", prefix, badPasscode ? "Invalid passcode" : "Connect error"));
    if (badPasscode) {
        passcodeValidity_ = PasscodeValidity::invalid;
        notifyChanged();
    }
    if (auto delegate = connectionDelegate_.lock()) delegate->workspaceDidFailToConnect(*this, !badPasscode);
    clientDelegate_->attached = false;
    sessionWanted_ = false;
    client_->disconnect();
}

void QLabWorkspace::startViewing() {
    subscribeUpdates();
    listenCueStart();
    requestCueLists();
    requestRunningOrPausedCues(false);
}

void QLabWorkspace::setViewPermissionFromThump(QLabReplyStatus status) {
    if (!isConnected_.load()) return;
    const bool granted = status == QLabReplyStatus::ok;
    if (granted == canView_.load()) return;
    canView_ = granted;
    if (granted) startViewing();
    if (auto delegate = connectionDelegate_.lock()) delegate->workspaceDidChangeViewPermission(*this, granted);
    notifyChanged();
}

void QLabWorkspace::setCueLists(std::vector<QLabCueListEntry> lists) {
    if (lists == cueLists_) return;
    cueLists_ = std::move(lists);
    notifyChanged();
}

// ---- Requests (any thread) ----

void QLabWorkspace::send(OSCMessage message) {
    if (!client_->isConnected()) return;
    client_->send(OSCPacket(std::move(message)), [](const std::error_code& error) { Log::qlabSendFailed(prefix, error); });
}

void QLabWorkspace::sendWorkspaceMessage(const std::string& suffix, std::vector<OSCArgument> arguments) {
    send(OSCMessage{"/workspace/" + oscId_ + suffix, std::move(arguments)});
}

void QLabWorkspace::sendConnect() {
    if (!passcode_) return;
    // The passcode travels only here, in the one place the protocol has for it.
    sendWorkspaceMessage("/connect", {OSCArguments::string(passcode_->toStdString())});
}

void QLabWorkspace::sendThump() { sendWorkspaceMessage("/thump"); }
void QLabWorkspace::subscribeUpdates() { send(OSCMessage{"/updates", {OSCArguments::boolean(true)}}); }
void QLabWorkspace::listenCueStart() { sendWorkspaceMessage("/listen/cue/start/uniqueID"); }
void QLabWorkspace::requestCueLists() { sendWorkspaceMessage("/cueLists/uniqueIDs"); }

void QLabWorkspace::requestCueListValues(const QUuid& cueListId) {
    sendWorkspaceMessage("/cue_id/" + QLabReplies::oscText(cueListId) + "/valuesForKeys",
                         {OSCArguments::string(QLabCueProperty::cueListValueKeys())});
}

void QLabWorkspace::requestCueValues(const std::vector<QUuid>& cueIds) {
    for (const auto& id : cueIds)
        sendWorkspaceMessage("/cue_id/" + QLabReplies::oscText(id) + "/valuesForKeys",
                             {OSCArguments::string(QLabCueProperty::cueValueKeys())});
}

void QLabWorkspace::requestChildren(const QUuid& cueId) {
    sendWorkspaceMessage("/cue_id/" + QLabReplies::oscText(cueId) + "/children/uniqueIDs");
}

void QLabWorkspace::requestRunningOrPausedCues(bool shallow) {
    sendWorkspaceMessage(shallow ? "/runningOrPausedCues/uniqueIDs/shallow" : "/runningOrPausedCues/uniqueIDs");
}

// ---- Heartbeat ----

void QLabWorkspace::restartHeartbeat() {
    heartbeatQueue_->sync([this] { stopHeartbeat(); });
    heartbeatQueue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->heartbeatAttempts_ = 0;
            self->startHeartbeat();
        }
    });
}

void QLabWorkspace::stopHeartbeat() {
    if (heartbeatTask_) heartbeatTask_->cancel();
    if (heartbeatTimeoutTask_) heartbeatTimeoutTask_->cancel();
    heartbeatAttempts_.reset();
}

void QLabWorkspace::startHeartbeat() {
    sendThump();
    if (heartbeatAttempts_ && *heartbeatAttempts_ == 0) requestRunningOrPausedCues(true);
    // One check chain per session, whatever started this thump.
    if (heartbeatTimeoutTask_) heartbeatTimeoutTask_->cancel();
    heartbeatTimeoutTask_ = heartbeatQueue_->asyncAfter(timing_.heartbeatCheck, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->checkHeartbeat();
    });
}

void QLabWorkspace::checkHeartbeat() {
    if (!heartbeatAttempts_ || !isConnected_.load()) return;
    if (*heartbeatAttempts_ > 4) {
        postToMain(weak_from_this(), [weak = weak_from_this()] {
            if (auto self = weak.lock(); self && self->isConnected_.load()) self->disconnect(true);
        });
        return;
    }
    ++*heartbeatAttempts_;
    heartbeatTimeoutTask_ = heartbeatQueue_->asyncAfter(timing_.heartbeatCheck, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->checkHeartbeat();
    });
}

void QLabWorkspace::handleThumpReply() {
    heartbeatQueue_->sync([this] {
        if (!heartbeatAttempts_ || !isConnected_.load()) return;
        if (heartbeatTimeoutTask_) heartbeatTimeoutTask_->cancel();
        // A reply nobody asked for moves the next thump instead of adding one.
        if (heartbeatTask_) heartbeatTask_->cancel();
        heartbeatAttempts_ = 0;
        heartbeatTask_ = heartbeatQueue_->asyncAfter(timing_.thumpInterval, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->startHeartbeat();
        });
    });
}

// ---- Client callbacks (workspace queue) ----

void QLabWorkspace::clientDidConnect() {
    clientConnected_ = true;
    Log::qlabDebug(fmt::format("{}Client Connected", prefix));
    // The passcode is read on the main thread, where it is written.
    postToMain(weak_from_this(), [weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->isSessionWanted() && !self->isConnected_.load()) self->sendConnect();
    });
}

void QLabWorkspace::clientDidDisconnect(const std::optional<std::error_code>& error) {
    if (error)
        Log::qlabError(fmt::format("{}Client Disconnected error: {}", prefix, e(error->message())));
    else
        Log::qlabDebug(fmt::format("{}Client Disconnected", prefix));
    heartbeatQueue_->sync([this] { stopHeartbeat(); });
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postToMain(weak_from_this(), [weak = weak_from_this(), text] {
        if (auto self = weak.lock()) self->resetSession(text, true);
    });
}

void QLabWorkspace::clientDidFailToDecode(std::size_t receivedBytes, const std::string& error) {
    Log::qlabUnknownData(prefix, receivedBytes, error);
}

void QLabWorkspace::decodeFailed(const std::string& argument, const std::string& error) {
    Log::qlabArgumentDecodeFailed(prefix, argument, error);
}

// ---- Dispatch (workspace queue) ----

void QLabWorkspace::dispatch(const OSCPacket& packet) {
    const OSCMessage* message = packet.message();
    if (!message) return;
    const std::string& address = message->address;
    const std::string own = "/reply/workspace/" + oscId_;
    if (startsWith(address, "/qlab/event/workspace")) {
        dispatchCueEvent(*message, components(address));
    } else if (startsWith(address, "/reply") && !startsWith(address, own)) {
        dispatchReply(*message, components(address), false);
    } else if (startsWith(address, own)) {
        dispatchReply(*message, components(address), true);
    } else if (startsWith(address, "/update/workspace/" + oscId_)) {
        dispatchUpdate(*message, components(address));
    }
}

void QLabWorkspace::dispatchCueEvent(const OSCMessage& message, const std::vector<std::string>& parts) {
    if (parts.size() < 6 || parts[3] != "cue") return;
    const auto argument = firstText(message);
    if (!argument) return;
    const auto id = QLabReplies::parseUuid(*argument);
    if (!id) return;
    if (parts[4] == "start") handleCueStart(*id);
}

void QLabWorkspace::dispatchReply(const OSCMessage& message, const std::vector<std::string>& parts, bool ownWorkspace) {
    const auto argument = firstText(message);
    if (!argument || parts.empty()) return;
    const std::string& last = parts.back();
    auto connectReply = [&] {
        try {
            const auto reply = QLabReplies::decodeValue(*argument);
            if (!reply.value) return;
            const auto* text = std::get_if<QString>(&*reply.value);
            if (!text) return;
            postToMain(weak_from_this(), [weak = weak_from_this(), status = reply.status, data = *text] {
                if (auto self = weak.lock(); self && self->isSessionWanted()) self->handleConnectReply(status, data);
            });
        } catch (const QLabReplyError& error) {
            // A passcode travels only in the request, never in its reply.
            decodeFailed(*argument, error.what());
        }
    };
    if (!ownWorkspace) {
        if (last == "connect") connectReply();
        return;
    }
    try {
        if (last == "thump") {
            const auto reply = QLabReplies::decodeValue(*argument);
            postToMain(weak_from_this(), [weak = weak_from_this(), status = reply.status] {
                if (auto self = weak.lock()) self->setViewPermissionFromThump(status);
            });
            handleThumpReply();
        } else if (last == "connect") {
            connectReply();
        } else if (last == "valuesForKeys") {
            if (parts.size() < 6 || parts[3] != "cue_id") return;
            applyCueValues(QLabReplies::decodeCues(*argument), parts);
        } else if (last == "uniqueIDs" && parts.size() == 5 && parts[3] == "cueLists") {
            const auto reply = QLabReplies::decodeCues(*argument);
            if (reply.data)
                if (const auto* lists = std::get_if<std::vector<QLabReplyCue>>(&*reply.data)) applyCueLists(*lists);
        } else if (last == "uniqueIDs" && parts.size() == 5 && parts[3] == "runningOrPausedCues") {
            requestCueValues(QLabReplies::decodeActiveCues(*argument).cueIds);
        } else if (last == "uniqueIDs" && parts.size() == 7 && parts[3] == "cue_id" && parts[5] == "children") {
            const auto parent = QLabReplies::parseUuid(parts[4]);
            const auto reply = QLabReplies::decodeCues(*argument);
            if (parent && reply.data)
                if (const auto* list = std::get_if<std::vector<QLabReplyCue>>(&*reply.data)) applyChildren(*parent, *list);
        } else if (last == "shallow" && parts.size() == 6 && parts[3] == "runningOrPausedCues" &&
                   parts[4] == "uniqueIDs") {
            applyShallowActiveCues(QLabReplies::decodeActiveCues(*argument));
        }
    } catch (const QLabReplyError& error) {
        decodeFailed(*argument, error.what());
    }
}

void QLabWorkspace::applyCueValues(const QLabReplyCues& reply, const std::vector<std::string>& parts) {
    if (!reply.data) return;
    const auto* values = std::get_if<QLabReplyCue>(&*reply.data);
    if (!values) return;
    const auto id = QLabReplies::parseUuid(parts[4]);
    if (!id) return;
    if (values->type == QLabCueType::cueList) {
        applyCueListValues(*id, *values);
        return;
    }
    QLabCue* target = cue(*id);
    if (!target) return;
    const auto result = target->update(*values);
    if (!result) return;
    if (result->activeStateChanged && target->state) {
        switch (target->state->kind) {
        case QLabCueState::Case::running:
        case QLabCueState::Case::paused:
            updateActiveCue(*target);
            break;
        case QLabCueState::Case::stopped:
            removeActiveCue(target->id());
            break;
        default:
            break;
        }
    }
    if (result->propertiesChanged)
        if (auto* list = cueList(*id)) list->refreshCue(*target);
}

void QLabWorkspace::applyShallowActiveCues(const QLabReplyActiveCues& reply) {
    if (reply.cueIds == activeCueIds_) return;
    activeCueIds_ = reply.cueIds;
    publishActiveCues(activeCueList());
}

void QLabWorkspace::dispatchUpdate(const OSCMessage& message, const std::vector<std::string>& parts) {
    if (parts.size() < 4) {
        requestCueLists();
        return;
    }
    if (parts[3] == "disconnect") {
        postToMain(weak_from_this(), [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->disconnect(true);
        });
        return;
    }
    if (parts[3] == "cueList") {
        if (parts.size() < 6) return;
        const auto listId = QLabReplies::parseUuid(parts[4]);
        if (!listId || parts.back() != "playbackPosition") return;
        const auto found = privateCueLists_.find(*listId);
        if (found == privateCueLists_.end()) return;
        const auto argument = firstText(message);
        const auto position = argument ? QLabReplies::parseUuid(*argument) : std::nullopt;
        const auto [changed, wanted] = found->second->setPlaybackPosition(position);
        if (position && wanted) requestCueValues({*wanted});
        return;
    }
    if (parts[3] == "cue_id") {
        const auto id = QLabReplies::parseUuid(parts.back());
        if (!id) return;
        if (privateCueLists_.count(*id)) {
            requestCueListValues(*id);
            requestChildren(*id);
            return;
        }
        const QLabCue* target = cue(*id);
        if (!target) return;
        requestCueValues({*id});
        if (target->type == QLabCueType::group) requestChildren(*id);
    }
}

// ---- Cue model (workspace queue) ----

void QLabWorkspace::applyCueLists(const std::vector<QLabReplyCue>& lists) {
    UuidSet ids;
    for (const auto& list : lists) ids.insert(list.id);
    for (auto it = privateCueLists_.begin(); it != privateCueLists_.end();)
        it = ids.count(it->first) ? std::next(it) : privateCueLists_.erase(it);
    for (const auto& list : lists) {
        if (privateCueLists_.count(list.id)) continue;
        auto made = std::make_unique<QLabCueList>(list);
        made->setOwner(this);
        privateCueLists_[list.id] = std::move(made);
    }
    std::vector<QLabCueListEntry> entries;
    for (const auto& [id, list] : privateCueLists_) {
        requestCueListValues(id);
        entries.push_back({id, list->name()});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const QLabCueListEntry& a, const QLabCueListEntry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    postToMain(weak_from_this(), [weak = weak_from_this(), entries = std::move(entries)]() mutable {
        if (auto self = weak.lock()) self->setCueLists(std::move(entries));
    });
}

void QLabWorkspace::applyCueListValues(const QUuid& cueListId, const QLabReplyCue& reply) {
    const auto found = privateCueLists_.find(cueListId);
    if (found == privateCueLists_.end()) return;
    if (const auto wanted = found->second->update(reply)) requestCueValues({*wanted});
    postToMain(weak_from_this(), [weak = weak_from_this(), cueListId, name = found->second->name()] {
        auto self = weak.lock();
        if (!self) return;
        auto lists = self->cueLists_;
        const auto entry = std::find_if(lists.begin(), lists.end(), [&](const auto& e) { return e.id == cueListId; });
        if (entry == lists.end() || entry->name == name) return;
        entry->name = name;
        std::stable_sort(lists.begin(), lists.end(), [](const QLabCueListEntry& a, const QLabCueListEntry& b) {
            return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
        });
        self->setCueLists(std::move(lists));
    });
}

void QLabWorkspace::applyChildren(const QUuid& cueId, const std::vector<QLabReplyCue>& children) {
    if (const auto found = privateCueLists_.find(cueId); found != privateCueLists_.end()) {
        found->second->applyCues(children);
        return;
    }
    QLabCue* parent = cue(cueId);
    if (!parent) return;
    if (parent->applyChildren(children))
        if (auto* list = cueList(cueId)) list->rebuildChildCueIds();
}

QLabCue* QLabWorkspace::cue(const QUuid& id) {
    for (auto& [listId, list] : privateCueLists_)
        if (auto* found = list->findCue(id)) return found;
    return nullptr;
}

QLabCueList* QLabWorkspace::cueList(const QUuid& containingCueId) {
    for (auto& [listId, list] : privateCueLists_)
        if (list->childCueIds().count(containingCueId)) return list.get();
    return nullptr;
}

void QLabWorkspace::handleCueStart(const QUuid& cueId) {
    auto* list = cueList(cueId);
    if (!list) return;
    if (const auto wanted = list->cueStarted(cueId)) requestCueValues({*wanted});
}

void QLabWorkspace::updateActiveCue(const QLabCue& cue) {
    const bool missing = std::find(activeCueIds_.begin(), activeCueIds_.end(), cue.id()) == activeCueIds_.end();
    activeCues_[cue.id()] = activeCue(cue);
    if (missing) {
        requestRunningOrPausedCues(true);
        return;
    }
    publishActiveCues(activeCueList());
}

void QLabWorkspace::removeActiveCue(const QUuid& id) {
    activeCues_.erase(id);
    activeCueIds_.erase(std::remove(activeCueIds_.begin(), activeCueIds_.end(), id), activeCueIds_.end());
    publishActiveCues(activeCueList());
}

std::vector<QLabActiveCue> QLabWorkspace::activeCueList() const {
    std::vector<QLabActiveCue> out;
    for (const auto& id : activeCueIds_)
        if (const auto found = activeCues_.find(id); found != activeCues_.end()) out.push_back(found->second);
    return out;
}

std::vector<std::shared_ptr<QLabWorkspaceEventDelegate>> QLabWorkspace::liveHandlers() {
    std::vector<std::shared_ptr<QLabWorkspaceEventDelegate>> out;
    for (auto it = eventHandlers_.begin(); it != eventHandlers_.end();) {
        if (auto handler = it->second.handler()) {
            out.push_back(std::move(handler));
            ++it;
        } else {
            it = eventHandlers_.erase(it);
        }
    }
    return out;
}

void QLabWorkspace::publishActiveCues(const std::vector<QLabActiveCue>& cues) {
    for (const auto& handler : liveHandlers()) handler->activeCuesDidChange(cues);
}

void QLabWorkspace::notifyLatestCues(const QLabLatestCues& latest, const QString& listName, const QUuid& listId) {
    for (const auto& handler : liveHandlers()) handler->latestCuesDidChange(latest, listName, listId);
}

void QLabWorkspace::notifyPlayhead(const std::optional<QLabActiveCue>& playhead,
                                   const std::optional<QLabActiveCue>& previous, const QString& listName,
                                   const QUuid& listId) {
    if (playhead && previous && !playhead->shouldDisplay && !previous->shouldDisplay) return;
    for (const auto& handler : liveHandlers()) handler->playheadDidChange(playhead, previous, listName, listId);
}

void QLabWorkspace::replayState(QLabWorkspaceEventDelegate& delegate) {
    delegate.activeCuesDidChange(activeCueList());
    for (const auto& [id, list] : privateCueLists_) list->replayState(delegate);
}

void QLabWorkspace::clearCueModel() {
    privateCueLists_.clear();
    activeCueIds_.clear();
    activeCues_.clear();
}

void QLabWorkspace::addEventHandler(const QLabWorkspaceEventHandler& handler) {
    if (!handler.isAlive()) return;
    eventHandlers_.insert_or_assign(handler.id(), handler);
}

void QLabWorkspace::removeEventHandler(const QUuid& handlerId) { eventHandlers_.erase(handlerId); }

bool QLabWorkspace::hasEventHandler(const QUuid& handlerId) const {
    const auto found = eventHandlers_.find(handlerId);
    return found != eventHandlers_.end() && found->second.isAlive();
}

bool QLabWorkspace::hasEventHandlers() const {
    for (const auto& [id, handler] : eventHandlers_)
        if (handler.isAlive()) return true;
    return false;
}

std::string_view caseName(QLabWorkspace::PasscodeValidity validity) noexcept {
    switch (validity) {
    case QLabWorkspace::PasscodeValidity::unchecked: return "unchecked";
    case QLabWorkspace::PasscodeValidity::invalid: return "invalid";
    case QLabWorkspace::PasscodeValidity::valid: return "valid";
    }
    return "unchecked";
}

} // namespace kestrin
