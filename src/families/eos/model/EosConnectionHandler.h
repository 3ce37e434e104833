#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/QueueLabels.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "families/eos/model/EosConnection.h"
#include "families/eos/model/EosConnectionServices.h"
#include "families/eos/model/EosMessages.h"
#include "models/network/transport/OSCTCPClient.h"

#include <QTime>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kestrin {

// The waits of an Eos handler; tests shorten them.
struct EosConnectionHandlerTiming {
    std::chrono::milliseconds keepAlive{60000};
    std::chrono::milliseconds connectTimeout{1000};
    // Deferred photos are taken after this even when a widget never reports
    // that it has drawn, so that a cue photo is not lost.
    std::chrono::milliseconds widgetGuard{1000};
};

// The live half of an Eos connection: two OSC-over-TCP links to the console,
// the main one (port and framing by method) carrying the console's
// "/eos/out" replies and cue-list reports, the controls one (3032, the
// chosen framing) carrying the application's own "/kestrin" commands. It
// subscribes the observed cue lists, pings both links every minute, tracks
// each list's active cue (EosMessages::CueTracker), feeds the Eos widgets and
// asks for cue photos.
//
// Threads: start, stop, restart and the three questions run on the main
// thread, which also writes the two statuses, posts the events and takes the
// photos. Both clients call back on the class-wide handler queue, where every
// received message, the tracker and the received-data flags live. The ping
// schedule lives on the keep-alive queue. Widget handlers are fed on the
// widget feeds' queue.
class EosConnectionHandler : public ConnectionHandlerOf<EosConnection>,
                             public std::enable_shared_from_this<EosConnectionHandler> {
public:
    static constexpr const char* queueLabel = QueueLabels::eosConnectionHandler;
    static constexpr const char* keepAliveQueueLabel = QueueLabels::eosConnectionHandlerKeepAlive;
    // After the last widget has drawn the cue, so that the photo shows it.
    static constexpr std::chrono::milliseconds cuePhotoDelay{35};

    using Link = EosMessages::Link;

    using Timing = EosConnectionHandlerTiming;

    static const std::shared_ptr<SerialQueue>& queue();
    static const std::shared_ptr<SerialQueue>& keepAliveQueue();
    static ConnectionKindDescriptor descriptor();

    // Main thread. The status becomes initialized (enabled) or disabled;
    // every list of the connection is observed with no cue.
    static std::shared_ptr<EosConnectionHandler> make(const std::shared_ptr<EosConnection>& connection,
                                                      NetworkModel* model, EosConnectionServices services,
                                                      std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                      Timing timing = {});
    ~EosConnectionHandler() override;

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // The edited cue lists are followed before the questions are asked.
    void pushSettings(const Connection& edited) override;
    // The heartbeat brings the main link back (never the controls link alone).
    void revive() override;
    // On the handler queue (posted there when called elsewhere).
    void refreshWidgets() override;

    // Returns at once; reconciled on the handler queue, new lists subscribed.
    void setCueLists(std::vector<std::int64_t> cueLists);

    bool isLinkConnected(Link link) const;
    bool hasReceivedControlsData() const { return hasReceivedControlsData_.load(); }
    // What the tracker holds; waits for the handler queue, so never from a
    // thread the handler queue may wait for (tests read it).
    std::map<std::int64_t, std::optional<EosCue>> activeCues() const;
    std::map<std::int64_t, EosCueTransition> previousTransitions() const;

    // ---- The wire texts, pure ----
    // "Kestrin_" and the time as "HH:mm:ss.zzz".
    static QString pingArgument(const QTime& time);
    // Seconds (modulo 60) and milliseconds between the time in a ping reply
    // and now, as "ss.zzz"; none when the reply's time does not read.
    static std::optional<std::string> pingDifference(const std::string& replyArgument, const QTime& now);
    // "/eos/cuelist/<N+1000>/config/<N>/0/0"; none when N or N + 1000 leaves 32 bits.
    static std::optional<std::string> subscriptionAddress(std::int64_t cueList);

private:
    class LinkDelegate;
    struct Client {
        std::shared_ptr<OSCTCPClient> client;
        std::string host;
        OSCTransportFraming framing = OSCTransportFraming::slip;
    };

    EosConnectionHandler(const std::shared_ptr<EosConnection>& connection, NetworkModel* model,
                         EosConnectionServices services, std::shared_ptr<ConnectionWidgetFeeds> feeds, Timing timing);
    void buildClients(const EosConnection& connection);
    std::shared_ptr<OSCTCPClient> client(Link link) const;
    void connectLink(Link link);

    // Handler queue: the clients' callbacks.
    void didConnect(Link link);
    void didDisconnect(Link link, const std::optional<std::error_code>& error);
    void didReceive(const OSCPacket& packet, Link link);
    void handleError(const OSCParseError& error);
    void handleMessage(const EosMessages::Received& received, Link link);
    void handlePingReply(const OSCMessage& message, bool controls);
    void subscribeCueLists(const std::vector<std::int64_t>& cueLists);
    void send(const OSCMessage& message, bool controls);
    void pushWidgetData(std::int64_t cueList, std::optional<EosCue> cue,
                        std::vector<CuePhotoCueListTrigger::Action> deferred);

    // Main thread.
    void linkUp(Link link);
    void linkDown(Link link, std::optional<QString> error);
    void reportStatus(bool connected, const std::optional<QString>& error, bool controls, bool postEvent);
    void markConnected(Link link);
    void takeCuePhoto(std::int64_t cueList, const QString& cueNumber, CuePhotoCueListTrigger::Action action);

    // Keep-alive queue.
    void restartKeepAlive();
    void cancelKeepAlive();
    void scheduleKeepAlive();
    void sendKeepAlive();

    const EosConnectionServices services_;
    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const Timing timing_;
    std::array<std::shared_ptr<LinkDelegate>, 2> delegates_;

    // Replaced on restart (main thread); read from every queue.
    mutable std::mutex clientsMutex_;
    std::array<Client, 2> clients_;

    // Handler queue.
    EosMessages::CueTracker tracker_;
    std::array<std::uint64_t, 2> connectAttempt_{};
    std::array<bool, 2> connectPending_{};
    std::atomic<bool> hasReceivedControlsData_{false};
    LogRepeatFilter parseFailures_;

    // Keep-alive queue.
    std::shared_ptr<WorkItem> keepAliveTask_;
};

} // namespace kestrin
