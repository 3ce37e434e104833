#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/sacn/SACNLevelsSnapshot.h"
#include "models/network/sacn/SACNReceiver.h"
#include "families/sacn/model/SACNConnection.h"
#include "families/sacn/model/WidgetSACNHandlers.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of an sACN input: a receiver of the connection's universe
// (merging up to four sources), the last merged levels, and the sACN
// widgets of the connection fed whenever they change. A new universe makes
// a new receiver; a new interface moves the one there is.
//
// Threads: the operations run on the main thread; the receiver reports on
// the class queue "app.kestrinhq.Kestrin.SACNConnectionHandler", where the
// levels live; status changes hop to the main thread.
class SACNConnectionHandler : public ConnectionHandlerOf<SACNConnection>, public SACNReceiverDelegate {
public:
    static constexpr const char* queueLabel = QueueLabels::sacnInputHandler;
    static const std::shared_ptr<SerialQueue>& queue();
    static ConnectionKindDescriptor descriptor();

    // port: the E1.31 port but in tests.
    static std::shared_ptr<SACNConnectionHandler> make(const std::shared_ptr<SACNConnection>& connection,
                                                       NetworkModel* model,
                                                       std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                       std::uint16_t port = 5568);
    SACNConnectionHandler(const std::shared_ptr<SACNConnection>& connection, NetworkModel* model,
                          std::shared_ptr<ConnectionWidgetFeeds> feeds, std::uint16_t port);

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    void pushSettings(const Connection& edited) override;
    void revive() override;
    void refreshWidgets() override;
    void setInterface(const QString& interface);

    // Copies; any thread.
    sacn::Levels levels() const;
    std::shared_ptr<SACNReceiver> receiver() const;

    void receiverMergedData(SACNReceiver& receiver, std::uint16_t universe, const sacn::Levels& levels) override;
    void receiverSocketClosed(SACNReceiver& receiver, const std::optional<std::string>& interface,
                              const std::optional<std::error_code>& error) override;

private:
    void makeReceiver();
    void reportStatus(bool listening, const std::optional<QString>& error, bool post);
    void closedOnMain(const std::shared_ptr<SACNReceiver>& receiver, const std::optional<QString>& error);
    // Hands the levels to the widgets, at their latest when the turn runs: at
    // most one turn on its way, and one a frame; none while the last turn
    // found no widget and the widgets have not changed since.
    // Whether it posted a turn.
    bool deliver() const;

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const std::uint16_t port_;
    std::weak_ptr<SACNConnectionHandler> weakSelf_;
    mutable std::mutex mutex_;
    std::shared_ptr<SACNReceiver> receiver_;
    QString interface_;
    // On the queue.
    std::uint16_t universe_ = 1;
    // Written on the queue, read by any thread.
    sacn::SACNLevelsSnapshot published_;
    mutable std::atomic<bool> widgetTurnPosted_{false};
    mutable WidgetTurnPacing widgetPacing_;
    // On the widget handler queue, but for feedsNobody.
    mutable FeedList<WidgetSACNHandler> boundWidgets_;
};

} // namespace kestrin
