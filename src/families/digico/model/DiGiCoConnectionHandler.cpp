#include "families/digico/model/DiGiCoConnectionHandler.h"

#include "families/digico/model/DiGiCoLog.h"
#include "families/digico/model/WidgetDiGiCoHandler.h"
#include "foundation/EventStore.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "models/network/NetworkTexts.h"

namespace kestrin {

ConnectionKindDescriptor DiGiCoConnectionHandler::descriptor() {
    return ConnectionKindDescriptor::forClass<DiGiCoConnection>(
        [](const std::shared_ptr<DiGiCoConnection>& connection, NetworkModel& model, const HandlerContext&) {
            return make(connection, &model, model.service<ConnectionWidgetFeeds>());
        });
}

std::shared_ptr<DiGiCoConnectionHandler> DiGiCoConnectionHandler::make(
    const std::shared_ptr<DiGiCoConnection>& connection, NetworkModel* model,
    std::shared_ptr<ConnectionWidgetFeeds> feeds, DiGiCoEngineTimings timings) {
    auto handler = std::make_shared<DiGiCoConnectionHandler>(connection, model, std::move(feeds));
    handler->attach(timings);
    return handler;
}

DiGiCoConnectionHandler::DiGiCoConnectionHandler(const std::shared_ptr<DiGiCoConnection>& connection,
                                                 NetworkModel* model, std::shared_ptr<ConnectionWidgetFeeds> feeds)
    : ConnectionHandlerOf<DiGiCoConnection>(connection, model), feeds_(std::move(feeds)),
      isInModel_(std::make_shared<std::atomic<bool>>(model != nullptr)) {}

void DiGiCoConnectionHandler::setNetworkModel(NetworkModel* model) {
    ConnectionHandlerOf<DiGiCoConnection>::setNetworkModel(model);
    isInModel_->store(model != nullptr);
}

void DiGiCoConnectionHandler::attach(DiGiCoEngineTimings timings) {
    const std::weak_ptr<DiGiCoConnectionHandler> weak = weak_from_this();
    // Off the main thread, the coalescer holds neither the handler nor
    // anything the handler is the last to let go of on the main thread.
    coalescer_ = std::make_shared<DiGiCoStoreChangeCoalescer>(
        [feeds = feeds_, isInModel = std::weak_ptr<const std::atomic<bool>>(isInModel_)](
            DiGiCoStoreChange change, std::function<void()> completion) {
            const auto inModel = isInModel.lock();
            deliver(feeds, inModel && inModel->load(), std::move(change), std::move(completion));
        });
    // The store runs on the engine's thread: each update it is handed wakes
    // no other thread, and its changes go to the coalescer there.
    const auto engineQueue = DiGiCoConsoleEngine::makeQueue();
    store_ = std::make_shared<DiGiCoStore>(
        [coalescer = std::weak_ptr<DiGiCoStoreChangeCoalescer>(coalescer_)](DiGiCoStoreChange change) {
            if (const auto self = coalescer.lock()) self->submit(std::move(change));
        },
        SerialQueue::sharingThreads(DiGiCoStore::queueLabel, *engineQueue));
    engine_ = DiGiCoConsoleEngine::make(
        connectionId(), timings, store_,
        [weak](const DiGiCoEngineState& state) {
            postToMain(weak, [weak, state] {
                if (const auto self = weak.lock()) self->applyState(state);
            });
        },
        {}, engineQueue);
    if (const auto connection = typedConnection())
        connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized()
                                                           : ConnectionStatus::disabled());
}

bool DiGiCoConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    return !connection || !connection->enabled();
}

bool DiGiCoConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    return connection && connection->enabled() && !isRunning_;
}

bool DiGiCoConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    return connection &&
           (!appliedConfiguration_ || DiGiCoEngineConfiguration::from(*connection) != *appliedConfiguration_);
}

void DiGiCoConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    setHasReceivedData(false);
    if (connection->enabled()) {
        appliedConfiguration_ = DiGiCoEngineConfiguration::from(*connection);
        engine_->start(*appliedConfiguration_);
        return;
    }
    connection->info().setStatus(ConnectionStatus::disabled());
    isRunning_ = false;
    engine_->stop();
}

void DiGiCoConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    if (appliedConfiguration_) {
        engine_->startPeer();
    } else {
        restart();
    }
}

void DiGiCoConnectionHandler::revive() {
    if (isStartRequired()) start();
}

void DiGiCoConnectionHandler::stop() {
    isRunning_ = false;
    engine_->stop();
}

void DiGiCoConnectionHandler::applyState(const DiGiCoEngineState& state) {
    isRunning_ = state.isRunning;
    const auto connection = typedConnection();
    if (!connection) return;
    if (state.isConsoleReplying) setHasReceivedData(true);
    connection->info().setStatus(connection->enabled() ? state.status : ConnectionStatus::disabled());
    reportState(*connection, state);
}

void DiGiCoConnectionHandler::reportState(const DiGiCoConnection& connection, const DiGiCoEngineState& state) {
    const Log::DiGiCoSubject subject{connection.info().name(), connection.id(), connection.hostname()};
    const QString name = connection.info().name();
    const bool notify = connection.enabled() && networkModel();
    const auto& error = state.status.error();
    using Case = ConnectionStatus::Case;
    switch (state.status.statusCase()) {
    case Case::connected:
        Log::digicoConsoleReplied(subject);
        if (notify)
            postEvent(AppEventSeverity::info, AppEventCategory::connection, Texts::eventMessageConnectionConnected(name));
        break;
    case Case::listening: Log::digicoListening(subject); break;
    case Case::connectedErrors:
        if (!state.isConsoleReplying) {
            Log::digicoConsoleStoppedReplying(subject);
            if (notify)
                postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                          Texts::eventMessageConnectionDisconnectedError(
                              name, error ? *error : localized("CONNECTION_DIGICO_STATUS_UNREACHABLE_ERROR")));
        } else {
            const QString text = error ? *error : localized("CONNECTION_DIGICO_STATUS_NO_INVENTORY_ERROR");
            Log::digicoConsoleRepliedWithError(subject, text.toStdString());
            if (notify)
                postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                          Texts::eventMessageConnectionConnectedErrors(name, text));
        }
        break;
    case Case::disconnected:
        if (error) {
            Log::digicoConnectionFailed(subject, error->toStdString());
            if (notify)
                postEvent(AppEventSeverity::warning, AppEventCategory::connection,
                          Texts::eventMessageConnectionDisconnectedError(name, *error));
        } else {
            Log::digicoStoppedListening(subject);
            if (notify)
                postEvent(AppEventSeverity::info, AppEventCategory::connection,
                          Texts::eventMessageConnectionDisconnected(name));
        }
        break;
    case Case::initialized:
    case Case::disabled: break;
    }
}

void DiGiCoConnectionHandler::deliver(const std::shared_ptr<ConnectionWidgetFeeds>& feeds, bool isInModel,
                                      DiGiCoStoreChange change, std::function<void()> completion) {
    if (!feeds || !isInModel) {
        completion();
        return;
    }
    feeds->queue()->async([feeds, change = std::move(change), completion = std::move(completion)] {
        if (change.console) updateWidgets(*feeds, change.connectionId, &change.keys, *change.console);
        // The next batch, if one came meanwhile, is posted from here.
        completion();
    });
}

void DiGiCoConnectionHandler::refreshWidgets() {
    const auto feeds = feeds_;
    if (!feeds) return;
    store_->console(connectionId(), [feeds, id = connectionId()](std::optional<DiGiCoConsole> console) {
        if (!console) return;
        feeds->queue()->async([feeds, id, console = std::move(*console)] {
            updateWidgets(*feeds, id, nullptr, console);
        });
    });
}

void DiGiCoConnectionHandler::updateWidgets(const ConnectionWidgetFeeds& feeds, const QUuid& connectionId,
                                            const DiGiCoStateKeys* keys, const DiGiCoConsole& console) {
    std::vector<std::shared_ptr<WidgetDiGiCoHandler>> chosen;
    forEachFeed<WidgetDiGiCoHandler>(feeds, connectionId, [&](const auto& handler) {
        if (handler->digicoConnectionId() != connectionId) return;
        if (keys && !handler->isAffected(*keys)) return;
        chosen.push_back(handler);
    });
    for (const auto& handler : chosen) handler->update(console);
}

} // namespace kestrin
