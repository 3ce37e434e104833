/*
 * Keeps the set of live widget handlers in step with the active composition, and swaps the
 * portable images folder as a whole. For a change of the set, the composition and its widgets are
 * first read into handlers, offsets and connection ids; a task on the widget handler queue then
 * applies them to the shared Live state and the layer sink. The code counts on that queue running
 * its tasks one after another in the order they were added, as Live is touched here without a
 * lock. Requests for fresh connection data pass through the same queue back to the main thread.
 */
#include "models/layout/composition/CompositionModel.h"

#include "foundation/AllocatorSettings.h"
#include "foundation/MainQueue.h"
#include "foundation/SupportRoot.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionDocument.h"

#include <atomic>
#include <cerrno>

namespace kestrin {

// The position in ids decides the slots: each handler gets slotsPerHandler of them, starting at
// its index times that number. Ids past maximumHandlers get no entry.
CompositionHandlerOffsets WidgetHandlerOffsetAllocator::offsets(const std::vector<QUuid>& ids) {
    CompositionHandlerOffsets table;
    const std::size_t n = std::min(ids.size(), maximumHandlers);
    for (std::size_t i = 0; i < n; ++i) {
        table[ids[i]] = static_cast<std::uint16_t>(i * CompositionLayerSink::slotsPerHandler);
    }
    return table;
}

// Disabled widgets take no place: with A, B, C in the drawing order and B disabled, C gets index
// 1.
CompositionHandlerOffsets handlerOffsets(const Composition& composition) {
    std::vector<QUuid> kept;
    for (const auto& id : composition.widgetsZOrder()) {
        const auto widget = composition.widget(id);
        if (widget && widget->enabled()) kept.push_back(id);
    }
    return WidgetHandlerOffsetAllocator::offsets(kept);
}

CompositionModel::CompositionModel(std::shared_ptr<CompositionLayerSink> sink, ConnectionDocument* connections,
                                   CompositionModelHooks hooks)
    : sink_(std::move(sink)), connections_(connections), hooks_(std::move(hooks)),
      heartbeat_(DateTimeHeartbeat::make()), context_(std::make_unique<QObject>()), live_(std::make_shared<Live>()) {
    // Each tick runs on the handler queue with one time for every handler; the
    // next wake-up is set only after it.
    std::weak_ptr<Live> weak = live_;
    if (sink_) heartbeat_->setFramePace(sink_->framePace());
    heartbeat_->setTick([weak](std::function<bool()> isCurrent, std::function<void()> done) {
        widgetHandlerQueue()->async([weak, isCurrent = std::move(isCurrent), done = std::move(done)] {
            auto live = weak.lock();
            if (live && isCurrent()) {
                const auto now = std::chrono::system_clock::now();
                for (const auto& handler : live->dateTimeHandlers) {
                    if (auto* ticked = dynamic_cast<WidgetDateTimeHandler*>(handler.get())) ticked->tick(now);
                }
            }
            // Runs also when the set is gone or the tick is out of date, since the next wake-up
            // waits for it.
            done();
        });
    });
    // What a flood's texts left in the handlers and the queue's glow scratch.
    quietRelease_ = releaseWhenQuiet(widgetHandlerQueue(), [weak] {
        const auto live = weak.lock();
        if (!live) return;
        for (const auto& [id, handler] : live->handlers) handler->letGoOfKeptDrawings();
        WidgetTextImage::letGoOfScratch();
    });
}

// weak_from_this, used by the other methods, needs a shared_ptr as owner. The deleter is there
// because the last owner may let go on another thread, while the model and its QObject context are
// to be destroyed on the main one.
std::shared_ptr<CompositionModel> CompositionModel::make(std::shared_ptr<CompositionLayerSink> sink,
                                                         ConnectionDocument* connections, CompositionModelHooks hooks) {
    return std::shared_ptr<CompositionModel>(new CompositionModel(std::move(sink), connections, std::move(hooks)),
                                             [](CompositionModel* model) {
                                                 if (isMainThread()) {
                                                     delete model;
                                                     return;
                                                 }
                                                 postToMain([model] { delete model; });
                                             });
}

// Tasks already queued hold their own shares of Live and the sink, so they can still run after
// this.
CompositionModel::~CompositionModel() {
    heartbeat_->stop();
    QObject::disconnect(orderConnection_);
}

namespace {
// Across every model, so that a version names one model's set alone.
std::uint64_t nextFeedsVersion() {
    // Atomic because a new Live takes its number on the thread that makes the model, while later
    // numbers are taken on the handler queue. The first is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
} // namespace

CompositionModel::Live::Live() : version(nextFeedsVersion()) {}

// Rebuilds the list the tick walks and enables the heartbeat only while that list has an entry.
// Call it on the handler queue after handlers are added or removed, or the tick goes on with the
// old list.
void CompositionModel::collectDateTimeHandlers(Live& live, DateTimeHeartbeat& heartbeat) {
    // Every change of the set passes here: the connections' kept lists are looked up again.
    live.version = nextFeedsVersion();
    live.dateTimeHandlers.clear();
    for (const auto& [id, handler] : live.handlers) {
        if (dynamic_cast<WidgetDateTimeHandler*>(handler.get())) live.dateTimeHandlers.push_back(handler);
    }
    heartbeat.setEnabled(!live.dateTimeHandlers.empty());
}

namespace {
// The enabled widgets' handlers, in list order.
std::map<QUuid, std::shared_ptr<WidgetHandler>> makeHandlers(Composition& composition,
                                                             const std::weak_ptr<WidgetHandlerHost>& host) {
    std::map<QUuid, std::shared_ptr<WidgetHandler>> handlers;
    const Resolution resolution = composition.resolution();
    for (const auto& widget : composition.widgets()) {
        if (!widget->enabled()) continue;
        if (auto handler = widget->makeHandler(widget->data(), resolution, host)) handlers[widget->id()] = handler;
    }
    return handlers;
}
} // namespace

// Builds the set only on the first call; a later start just lets the heartbeat run again. The
// first call counts even when there is no active composition, and the handlers then come from
// activate or addHandler.
void CompositionModel::start() {
    if (status_ == Status::uninitialized) {
        if (Composition* active = hooks_.activeComposition ? hooks_.activeComposition() : nullptr) {
            follow(active);
            // The table is queued ahead of the handlers, so the sink has it before they are
            // installed.
            publishHandlerOffsets(*active, false);
            auto refresh = boundConnections(*active);
            auto handlers = makeHandlers(*active, weak_from_this());
            widgetHandlerQueue()->async([live = live_, heartbeat = heartbeat_, handlers = std::move(handlers)]() mutable {
                live->handlers = std::move(handlers);
                collectDateTimeHandlers(*live, *heartbeat);
                for (const auto& [id, handler] : live->handlers) handler->refreshConnectionCondition();
            });
            // The new handlers show the waiting text: data that reached the
            // ones they replace is asked for again, as on an activation.
            requestRefresh(std::move(refresh));
        }
        if (hooks_.reloadStaticImages) hooks_.reloadStaticImages();
    }
    heartbeat_->start();
    status_ = Status::initialized;
    if (hooks_.setRunning) hooks_.setRunning(true);
}

// The handlers stay installed and the status stays as it is, so a start after this keeps the set.
void CompositionModel::stop() {
    if (status_ == Status::initialized) heartbeat_->stop();
    if (hooks_.setRunning) hooks_.setRunning(false);
}

// Replaces the whole set, or empties it for null. What is needed from the composition is gathered
// before the task is queued, so the task itself does not look at the composition, which may have
// changed by the time it runs.
void CompositionModel::activate(Composition* composition) {
    // One task: the old set, its layers and the offset table go, and the new
    // set with its offsets comes, before any later change is applied.
    std::shared_ptr<CompositionHandlerOffsets> offsets;
    std::map<QUuid, std::shared_ptr<WidgetHandler>> handlers;
    std::set<QUuid> refresh;
    follow(composition);
    if (composition) {
        offsets = std::make_shared<CompositionHandlerOffsets>(handlerOffsets(*composition));
        refresh = boundConnections(*composition);
        handlers = makeHandlers(*composition, weak_from_this());
    }
    widgetHandlerQueue()->async([live = live_, heartbeat = heartbeat_, sink = sink_, offsets,
                                 handlers = std::move(handlers)]() mutable {
        live->handlers.clear();
        collectDateTimeHandlers(*live, *heartbeat);
        if (sink) sink->removeAllCompositionLayers();
        // A null pointer means no composition; one with no enabled widgets has an empty table and
        // goes on.
        if (!offsets) return;
        if (sink) sink->setCompositionHandlerOffsets(*offsets, false);
        live->handlers = std::move(handlers);
        collectDateTimeHandlers(*live, *heartbeat);
        for (const auto& [id, handler] : live->handlers) handler->refreshConnectionCondition();
    });
    if (composition) requestRefresh(std::move(refresh));
}

// Keeps one connection at a time: the old one is cut before the new composition is taken, and a
// repeated call for the same composition changes nothing.
void CompositionModel::follow(Composition* composition) {
    if (followed_ == composition) return;
    QObject::disconnect(orderConnection_);
    followed_ = composition;
    if (!composition) return;
    // A new drawing order reaches the compositor at once, re-sorted.
    const std::weak_ptr<CompositionModel> weak = weak_from_this();
    // The context object ties the connection to the model's life, and the weak pointer keeps the
    // connection from owning the model.
    orderConnection_ = QObject::connect(composition, &Composition::widgetsZOrderChanged, context_.get(),
                                        [weak, composition] {
                                            if (auto self = weak.lock()) self->publishHandlerOffsets(*composition, true);
                                        });
}

void CompositionModel::publishHandlerOffsets(const Composition& composition, bool sortLayers) {
    auto offsets = handlerOffsets(composition);
    widgetHandlerQueue()->async([sink = sink_, offsets = std::move(offsets), sortLayers] {
        if (sink) sink->setCompositionHandlerOffsets(offsets, sortLayers);
    });
}

// Also replaces: a handler already held under the widget's id is overwritten. A widget in no
// composition is ignored.
void CompositionModel::addHandler(Widget& widget, const Resolution& resolution) {
    Composition* composition = widget.composition();
    if (!composition) return;
    // The widget may be new in the drawing order.
    publishHandlerOffsets(*composition, false);
    auto handler = widget.makeHandler(widget.data(), resolution, weak_from_this());
    if (!handler) return;
    const auto connectionId = widget.connectionId();
    const QUuid id = widget.id();
    widgetHandlerQueue()->async([live = live_, heartbeat = heartbeat_, id, handler] {
        live->handlers[id] = handler;
        collectDateTimeHandlers(*live, *heartbeat);
        handler->refreshConnectionCondition();
    });
    if (connectionId && *connectionId != WidgetConnectionCommon::unassignedConnectionId()) {
        requestRefresh({*connectionId});
    }
}

void CompositionModel::removeHandler(const QUuid& widgetId) {
    widgetHandlerQueue()->async([live = live_, heartbeat = heartbeat_, sink = sink_, widgetId] {
        // In one task with the layer removal, so no tick runs between the two.
        live->handlers.erase(widgetId);
        collectDateTimeHandlers(*live, *heartbeat);
        if (sink) sink->removeCompositionLayers({widgetId});
    });
}

void CompositionModel::reconfigure(const std::vector<Widget*>& widgets, const Resolution& resolution) {
    std::vector<WidgetReconfiguration> changes;
    std::set<QUuid> refresh;
    for (auto* widget : widgets) {
        if (auto id = widget->connectionId()) refresh.insert(*id);
        if (widget->enabled()) changes.push_back(widget->makeReconfiguration(widget->data(), resolution));
    }
    widgetHandlerQueue()->async([live = live_, changes = std::move(changes)] {
        for (const auto& change : changes) {
            const auto found = live->handlers.find(change.widgetId);
            // A widget with no installed handler is skipped: this changes handlers and never adds
            // one.
            if (found == live->handlers.end()) continue;
            change.apply(*found->second);
            found->second->refreshConnectionCondition();
        }
        // A reconfigured handler may be bound to another connection, or show another point.
        live->version = nextFeedsVersion();
    });
    requestRefresh(std::move(refresh));
}

// The detour through the handler queue makes the hook run only once the handlers that are to show
// the data are in place. The model is held weakly on the way, so a request outliving it is
// dropped.
void CompositionModel::requestRefresh(std::set<QUuid> connectionIds) {
    if (connectionIds.empty() || !hooks_.refreshWidgets) return;
    // After the handler change it follows, which is already queued.
    const std::weak_ptr<CompositionModel> weak = weak_from_this();
    widgetHandlerQueue()->async([weak, ids = std::move(connectionIds)]() mutable {
        postToMain(weak, [weak, ids = std::move(ids)] {
            if (auto self = weak.lock(); self && self->hooks_.refreshWidgets) self->hooks_.refreshWidgets(ids);
        });
    });
}

// Live is changed by tasks on the handler queue, so this and the other readers of it below belong
// on that queue.
std::shared_ptr<WidgetHandler> CompositionModel::handler(const QUuid& widgetId) const {
    const auto found = live_->handlers.find(widgetId);
    return found == live_->handlers.end() ? nullptr : found->second;
}

std::size_t CompositionModel::handlerCount() const { return live_->handlers.size(); }

std::uint64_t CompositionModel::feedsVersion() const { return live_->version; }

std::size_t CompositionModel::dateTimeHandlerCount() const { return live_->dateTimeHandlers.size(); }

// ---- Connection widget feeds ----

std::vector<std::shared_ptr<WidgetHandler>> CompositionModel::handlers(const QUuid& connectionId) const {
    // Walks the whole set; a caller that keeps the result can tell from feedsVersion when to ask
    // again.
    std::vector<std::shared_ptr<WidgetHandler>> bound;
    for (const auto& [id, handler] : live_->handlers) {
        if (handler->connectionId() == connectionId) bound.push_back(handler);
    }
    return bound;
}

// ---- End of connection widget feeds ----

bool CompositionModel::isInstalled(const WidgetHandler& handler) const {
    // Compares the object and not just the id, because a replaced handler shares its id with its
    // successor and must no longer count.
    const auto found = live_->handlers.find(handler.id());
    return found != live_->handlers.end() && found->second.get() == &handler;
}

// Without a document or a matching entry the answer is unassigned; an entry holding no connection
// is passed over.
WidgetHandlerConnectionCondition CompositionModel::connectionCondition(const QUuid& connectionId) const {
    if (!connections_) return WidgetHandlerConnectionCondition::unassigned();
    for (const auto& entry : connections_->connections()) {
        const auto& connection = entry.connection;
        if (connection && connection->id() == connectionId) {
            return WidgetHandlerConnectionCondition::available(connection->info().status());
        }
    }
    return WidgetHandlerConnectionCondition::unassigned();
}

// A set, so three widgets on one connection ask for its data once.
std::set<QUuid> CompositionModel::boundConnections(const Composition& composition) {
    std::set<QUuid> connections;
    for (const auto& widget : composition.widgets()) {
        if (!widget->enabled()) continue;
        if (auto id = widget->connectionId()) connections.insert(*id);
    }
    return connections;
}

// ---- The images folder ----

namespace {
namespace fs = std::filesystem;

// A plain file name from a document made elsewhere: no path, no dots-only
// names, no control characters.

// rename, or copy and remove across file systems.
void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return;
    // Only a move across file systems falls through to copying; other errors are thrown.
    if (error != std::errc::cross_device_link) throw fs::filesystem_error("move", from, to, error);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
}

std::string uniqueSuffix() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }
} // namespace

bool isPlainName(const fs::path& name) {
    const std::string text = name.string();
    if (text.empty() || text == "." || text == "..") return false;
    // unsigned char matters: where char is signed, a UTF-8 byte such as 0xC3 would be negative and
    // refused as a control character.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

fs::path portableImagesFolder() { return supportRootDirectory() / "Portable" / "Images"; }

// Moves the files into a new folder, then swaps it in by two renames: the current folder aside,
// the new one into its place. Until the swap the current folder is untouched, so a refused name or
// a failed move leaves the old images in use. An empty list gives an empty folder.
void replacePortableImages(const std::vector<fs::path>& files, const fs::path& imagesFolder) {
    const fs::path parent = imagesFolder.parent_path();
    fs::create_directories(parent);
    // Beside the target, so the later rename stays within one parent folder, and with a fresh
    // suffix so that leftovers of an earlier run are not in the way.
    const fs::path staging = parent / (imagesFolder.filename().string() + ".staging-" + uniqueSuffix());
    fs::create_directory(staging);
    std::vector<std::pair<fs::path, fs::path>> moved;
    // Gives the files moved so far back and drops the staging folder.
    auto undo = [&] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            std::error_code ignored;
            fs::rename(it->second, it->first, ignored);
        }
        std::error_code ignored;
        fs::remove_all(staging, ignored);
    };
    try {
        for (const auto& file : files) {
            const fs::path name = file.filename();
            if (!isPlainName(name)) {
                throw fs::filesystem_error("not a plain file name", file, std::make_error_code(std::errc::invalid_argument));
            }
            // symlink_status looks at the link itself, so a link is refused even when it points to
            // a regular file.
            if (!fs::is_regular_file(fs::symlink_status(file))) {
                throw fs::filesystem_error("not a regular file", file, std::make_error_code(std::errc::invalid_argument));
            }
            moveFile(file, staging / name);
            moved.emplace_back(file, staging / name);
        }
    } catch (...) {
        undo();
        throw;
    }
    const fs::path old = parent / (imagesFolder.filename().string() + ".old-" + uniqueSuffix());
    const bool hadFolder = fs::exists(fs::symlink_status(imagesFolder));
    std::error_code error;
    if (hadFolder) {
        fs::rename(imagesFolder, old, error);
        if (error) {
            undo();
            throw fs::filesystem_error("replace images", imagesFolder, old, error);
        }
    }
    fs::rename(staging, imagesFolder, error);
    if (error) {
        std::error_code ignored;
        // The error reported is that of the failed swap, so one from this rename is dropped.
        if (hadFolder) fs::rename(old, imagesFolder, ignored);
        undo();
        throw fs::filesystem_error("replace images", staging, imagesFolder, error);
    }
    // Only now is the old set gone; remove_all never follows links.
    if (hadFolder) fs::remove_all(old, error);
}

} // namespace kestrin
