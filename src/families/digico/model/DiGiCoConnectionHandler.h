#pragma once

#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/model/DiGiCoConsoleEngine.h"
#include "families/digico/model/DiGiCoStore.h"
#include "models/network/ConnectionHandler.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <atomic>
#include <memory>
#include <optional>

namespace kestrin {

// The live half of a DiGiCo connection: owns the connection's store and
// console engine, starts, restarts and stops the engine (its steps reach the
// engine's queue in request order), turns the engine's states into the
// connection's status, log lines and events, and carries the store's changes
// to the DiGiCo widgets one batch at a time.
//
// Threads: the handler and the status work live on the main thread; the
// engine on its own queue, the store on the engine's thread. The store's
// changes go from there through the coalescer straight to the widget handler
// queue, and each delivery's completion is taken there: no change wakes the
// main thread. The widgets are fed with the store's copies of the console,
// shared read only.
class DiGiCoConnectionHandler : public ConnectionHandlerOf<DiGiCoConnection>,
                                public std::enable_shared_from_this<DiGiCoConnectionHandler> {
public:
    static ConnectionKindDescriptor descriptor();
    static std::shared_ptr<DiGiCoConnectionHandler> make(const std::shared_ptr<DiGiCoConnection>& connection,
                                                         NetworkModel* model,
                                                         std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                         DiGiCoEngineTimings timings = {});

    bool isStopRequired() override;
    bool isStartRequired() override;
    bool isRestartRequired() override;
    void restart() override;
    void start() override;
    void stop() override;
    // An engine that does not run starts again, with the applied settings.
    void revive() override;
    void refreshWidgets() override;
    void setNetworkModel(NetworkModel* model) override;

    bool isRunning() const { return isRunning_; }
    const std::shared_ptr<DiGiCoConsoleEngine>& engine() const { return engine_; }
    const std::shared_ptr<DiGiCoStore>& store() const { return store_; }

    DiGiCoConnectionHandler(const std::shared_ptr<DiGiCoConnection>& connection, NetworkModel* model,
                            std::shared_ptr<ConnectionWidgetFeeds> feeds);

private:
    void attach(DiGiCoEngineTimings timings);
    void applyState(const DiGiCoEngineState& state);
    void reportState(const DiGiCoConnection& connection, const DiGiCoEngineState& state);
    // From any thread; the completion is called on the widget handler queue,
    // or at once when there is nothing to feed.
    static void deliver(const std::shared_ptr<ConnectionWidgetFeeds>& feeds, bool isInModel, DiGiCoStoreChange change,
                        std::function<void()> completion);
    // On the widget handler queue. No keys: every widget of the connection.
    static void updateWidgets(const ConnectionWidgetFeeds& feeds, const QUuid& connectionId,
                              const DiGiCoStateKeys* keys, const DiGiCoConsole& console);

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    std::shared_ptr<DiGiCoStore> store_;
    std::shared_ptr<DiGiCoConsoleEngine> engine_;
    std::shared_ptr<DiGiCoStoreChangeCoalescer> coalescer_;
    // Whether the handler is in a model, for the deliveries off the main thread.
    const std::shared_ptr<std::atomic<bool>> isInModel_;
    std::optional<DiGiCoEngineConfiguration> appliedConfiguration_;
    bool isRunning_ = false;
};

} // namespace kestrin
