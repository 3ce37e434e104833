#pragma once

#include "foundation/SerialQueue.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/cuefeed/CueFeedConnectionHandler.h"

#include <memory>
#include <mutex>

namespace kestrin {

// What every cue-feed family's handler H of connections C repeats around the
// shared transport: the class queue named H::queueLabel (made on first use,
// on the shared pool unless H::queueKind says otherwise), the kind's
// descriptor for the handler factory, and make, which hands the handler to
// the socket and to itself once a shared owner holds it (and calls the
// family's madeShared, when it has one). The family keeps
// its widget feeds in feeds_ and reaches itself from queued work through
// weakSelf_. Threads: as CueFeedConnectionHandler.
template <class H, class C>
class CueFeedHandlerOf : public CueFeedConnectionHandler {
public:
    static const std::shared_ptr<SerialQueue>& queue() {
        static const std::shared_ptr<SerialQueue> shared = [] {
            if constexpr (requires { H::queueKind; })
                return SerialQueue::named(H::queueLabel, H::queueKind);
            else
                return SerialQueue::named(H::queueLabel);
        }();
        return shared;
    }

    static ConnectionKindDescriptor descriptor() {
        auto kind = ConnectionKindDescriptor::forClass<C>(
            [](const std::shared_ptr<C>& connection, NetworkModel& model, const HandlerContext&) {
                return make(connection, &model, model.service<ConnectionWidgetFeeds>());
            });
        kind.queue = queue();
        return kind;
    }

    static std::shared_ptr<H> make(const std::shared_ptr<C>& connection, NetworkModel* model,
                                   std::shared_ptr<ConnectionWidgetFeeds> feeds) {
        auto handler = std::make_shared<H>(connection, model, std::move(feeds));
        handler->attach(handler);
        handler->CueFeedHandlerOf::weakSelf_ = handler;
        // A family with more to hand itself to does it here.
        if constexpr (requires { handler->madeShared(); }) handler->madeShared();
        return handler;
    }

protected:
    CueFeedHandlerOf(const std::shared_ptr<C>& connection, NetworkModel* model,
                     std::shared_ptr<ConnectionWidgetFeeds> feeds, Reception reception = Reception::multicastGroup)
        : CueFeedConnectionHandler(connection, model, queue(), reception), feeds_(std::move(feeds)) {}

    // The handler's own connection when `edited` is it: settings pushed for
    // another connection leave the family's own settings as they are.
    std::shared_ptr<C> ownConnection(const Connection& edited) const {
        auto connection = std::dynamic_pointer_cast<C>(this->connection());
        return connection && connection.get() == &edited ? connection : nullptr;
    }

    // Runs work on the class queue with the handler, while it lives.
    template <class Work>
    void onQueue(Work work) const {
        queue()->async([weak = weakSelf_, work = std::move(work)] {
            if (const auto self = weak.lock()) work(*self);
        });
    }

    // Sets a member of the family's state under its lock; false when it
    // held that value already (nothing to redraw).
    template <class T>
    static bool assignLocked(std::mutex& mutex, T& member, const T& value) {
        std::lock_guard lock(mutex);
        if (member == value) return false;
        member = value;
        return true;
    }

    const std::shared_ptr<ConnectionWidgetFeeds> feeds_;
    std::weak_ptr<H> weakSelf_; // set once by make
};

} // namespace kestrin
