#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/automation/AutomationConnectionHandler.h"
#include "families/otp/model/OTPConnection.h"
#include "families/otp/model/OTPConsumer.h"
#include "families/otp/model/WidgetOTPHandlers.h"

#include <QUuid>

#include <atomic>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class ConnectionWidgetFeeds;

// The live half of an OTP input: an E1.59 consumer following the
// connection's systems, the producers heard with their names (asked for
// when it starts and every 30 s), the points in the tracked-point store and
// the changed ones handed to the OTP widgets of the connection.
//
// Threads: the operations run on the main thread; the consumer reports on
// the class queue "app.kestrinhq.Kestrin.OTPConnectionHandler", where the
// producers, the store and the last error live; the name refresh runs on
// "app.kestrinhq.Kestrin.producerNameQueue"; status changes hop to the main
// thread.
class OTPConnectionHandler : public ConnectionHandlerOf<OTPConnection>,
                             public AutomationConnectionHandler,
                             public OTPConsumerDelegate,
                             public OTPProtocolErrorDelegate {
public:
    static constexpr const char* queueLabel = QueueLabels::otpConnectionHandler;
    static constexpr const char* producerNameQueueLabel = QueueLabels::otpProducerNames;
    static constexpr std::chrono::seconds producerNameInterval{30};
    static const std::shared_ptr<SerialQueue>& queue();
    static const std::shared_ptr<SerialQueue>& producerNameQueue();
    static ConnectionKindDescriptor descriptor();

    // port: the OTP port but in tests.
    static std::shared_ptr<OTPConnectionHandler> make(const std::shared_ptr<OTPConnection>& connection,
                                                      NetworkModel* model, QUuid cid, std::string name,
                                                      std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                      std::uint16_t port = otp::port);
    OTPConnectionHandler(const std::shared_ptr<OTPConnection>& connection, NetworkModel* model, QUuid cid,
                         std::string name, std::shared_ptr<ConnectionWidgetFeeds> feeds, std::uint16_t port);
    ~OTPConnectionHandler() override;

    AutomationConnectionInput& automationInput() override { return *automationInput_; }

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // A consumer that is not connected starts again.
    void revive() override;
    // The followed systems to the running consumer.
    void pushSettings(const Connection& edited) override;
    void refreshWidgets() override;
    void applyDeviceName(const std::string& name) override;

    std::shared_ptr<OTPConsumer> consumer() const;
    // Copies; any thread.
    std::vector<OTPProducerStatus> producers() const;
    std::optional<std::string> errorText() const;
    // Points the consumers discarded since the handler was made; any thread.
    std::uint64_t refusedPointCount() const noexcept { return refusedPoints_.load(); }

    void consumerReportedAllPoints(OTPConsumer& consumer, const std::vector<OTPPoint>& points) override;
    void consumerReportedChangedPoints(OTPConsumer& consumer, const std::vector<OTPPoint>& points) override;
    void consumerReportedProducer(OTPConsumer& consumer, const OTPProducerStatus& producer) override;
    void consumerStopped(OTPConsumer& consumer, const std::optional<std::error_code>& error) override;
    void consumerRefusedPoints(OTPConsumer& consumer, std::size_t count) override;
    void consumerProtocolError(OTPConsumer& consumer, const std::string& message) override;

private:
    std::shared_ptr<OTPConsumer> makeConsumer() const;
    void receive(const std::vector<OTPPoint>& points, bool replacingAll);
    void scheduleProducerNameRefresh();
    void cancelProducerNameRefresh();
    void closedOnMain(const std::shared_ptr<OTPConsumer>& consumer, const std::optional<QString>& error);
    // Hands the store's marked points to the widget queue when due.
    void deliver();

    const QUuid cid_;
    const std::uint16_t port_;
    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    const std::unique_ptr<AutomationConnectionInput> automationInput_;
    // On the widget handler queue.
    FeedList<WidgetOTPHandler> boundWidgets_;
    std::weak_ptr<OTPConnectionHandler> weakSelf_;
    mutable std::mutex mutex_;
    std::string name_;
    std::shared_ptr<OTPConsumer> consumer_;
    std::vector<OTPProducerStatus> producers_;
    std::optional<std::string> errorMessage_;
    std::atomic<std::uint64_t> refusedPoints_{0};
    // On the producer-name queue.
    std::shared_ptr<WorkItem> producerNameTask_;
};

} // namespace kestrin
