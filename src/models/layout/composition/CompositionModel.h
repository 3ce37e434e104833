#pragma once

#include "models/layout/composition/DateTimeHeartbeat.h"
#include "models/layout/composition/Resolution.h"
#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kestrin {

class Composition;
class ConnectionDocument;
class Widget;

// The drawing order handed to the compositor: the id at place i gets 40 x i;
// only the first 1,637 ids fit the 16-bit slots, later ones get none. An id
// listed twice keeps its later place.
class WidgetHandlerOffsetAllocator {
public:
    static constexpr std::size_t maximumHandlers = 1637;
    static CompositionHandlerOffsets offsets(const std::vector<QUuid>& ids);
};

// The offsets of a composition's enabled widgets in drawing order; ids of the
// order that name no widget are skipped.
CompositionHandlerOffsets handlerOffsets(const Composition& composition);

// What the composition model needs of the application, wired by the
// coordinator; a missing one is skipped. Main thread.
struct CompositionModelHooks {
    std::function<Composition*()> activeComposition;
    std::function<void()> reloadStaticImages;
    // Asks the connections for their current data, so new handlers show it at once.
    std::function<void(const std::set<QUuid>& connectionIds)> refreshWidgets;
    std::function<void(bool running)> setRunning;
};

// Owner of the live widget handlers of the active composition, one per
// enabled widget, keyed by widget id. Its operations are called on the main
// thread and never wait for the widget handler queue: every change of the set
// is one task there, so a whole new set replaces the old one at once, and
// every request to the layer sink is made from that queue in order.
class CompositionModel : public WidgetHandlerHost, public std::enable_shared_from_this<CompositionModel> {
public:
    enum class Status { uninitialized = 0, initialized = 1 };

    CompositionModel(std::shared_ptr<CompositionLayerSink> sink, ConnectionDocument* connections,
                     CompositionModelHooks hooks = {});
    ~CompositionModel() override;
    // The model as every owner holds it: the widget handlers lock it from
    // their queue, and whichever owner lets go last, the model ends on the
    // main thread, where its guarded pointers and connections live.
    static std::shared_ptr<CompositionModel> make(std::shared_ptr<CompositionLayerSink> sink,
                                                  ConnectionDocument* connections, CompositionModelHooks hooks = {});

    // The first start builds the set of the active composition (if any) and
    // has static images reloaded; every start starts the heartbeat and
    // reports the model running.
    void start();
    // Stops the heartbeat and reports the model stopped; the handlers stay.
    void stop();
    Status status() const noexcept { return status_; }
    // The settings document sets it back when it replaces the whole document.
    void setStatus(Status status) noexcept { status_ = status; }

    // Drops every handler and layer, then builds the handlers of the
    // composition (none: the set stays empty) and follows its drawing order.
    void activate(Composition* composition);

    // Builds the widget's handler and installs it under the widget's id,
    // replacing (and so silencing) any handler installed there before. A
    // widget that belongs to no composition gets none.
    void addHandler(Widget& widget, const Resolution& resolution);
    // Removes the handler and its layers; a render it had queued installs nothing.
    void removeHandler(const QUuid& widgetId);
    // Re-applies the enabled widgets' current settings to their live handlers,
    // then asks every bound connection (also of disabled widgets) for its data.
    void reconfigure(const std::vector<Widget*>& widgets, const Resolution& resolution);
    // Hands the compositor the composition's drawing order.
    void publishHandlerOffsets(const Composition& composition, bool sortLayers);

    // Widget handler queue.
    std::shared_ptr<WidgetHandler> handler(const QUuid& widgetId) const;
    std::size_t handlerCount() const;
    std::size_t dateTimeHandlerCount() const;
    // ---- Connection widget feeds ----
    // Widget handler queue: the installed handlers bound to the connection.
    std::vector<std::shared_ptr<WidgetHandler>> handlers(const QUuid& connectionId) const;
    // Moves with every change of the set or of a handler's settings (made
    // on the widget handler queue); no two sets of any model share one. Any
    // thread.
    std::uint64_t feedsVersion() const;
    // ---- End of connection widget feeds ----

    const std::shared_ptr<DateTimeHeartbeat>& heartbeat() const noexcept { return heartbeat_; }

    bool isInstalled(const WidgetHandler& handler) const override;
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink_; }
    // The look-up of the connection condition: unassigned without a document
    // or without a connection of that id, else available with its status.
    WidgetHandlerConnectionCondition connectionCondition(const QUuid& connectionId) const override;

private:
    // The state of the widget handler queue, shared with the heartbeat's tick.
    struct Live {
        Live();
        std::map<QUuid, std::shared_ptr<WidgetHandler>> handlers;
        std::vector<std::shared_ptr<WidgetHandler>> dateTimeHandlers;
        std::atomic<std::uint64_t> version;
    };

    // The connections of the composition's enabled widgets.
    static std::set<QUuid> boundConnections(const Composition& composition);
    void follow(Composition* composition);
    void requestRefresh(std::set<QUuid> connectionIds);
    // Widget handler queue.
    static void collectDateTimeHandlers(Live& live, DateTimeHeartbeat& heartbeat);

    std::shared_ptr<CompositionLayerSink> sink_;
    QPointer<ConnectionDocument> connections_;
    CompositionModelHooks hooks_;
    std::shared_ptr<DateTimeHeartbeat> heartbeat_;
    Status status_ = Status::uninitialized;
    std::unique_ptr<QObject> context_;
    QPointer<Composition> followed_;
    QMetaObject::Connection orderConnection_;
    std::shared_ptr<Live> live_;
    // The handlers' kept drawings let go of after a flood.
    std::shared_ptr<void> quietRelease_;
};

// Replaces the images folder's contents with the given files, each under its
// own name. The new set is staged beside the folder and swapped in by rename;
// the old set is deleted only once the swap succeeded, so a failure leaves the
// old images in place (and the given files where they were). Only plain names
// of regular files are taken. Throws std::filesystem::filesystem_error.
void replacePortableImages(const std::vector<std::filesystem::path>& files, const std::filesystem::path& imagesFolder);
// A name that stays inside its folder: not empty, "." or "..", and without
// "/", "\" or control characters.
bool isPlainName(const std::filesystem::path& name);
// The support folder's "Portable" / "Images".
std::filesystem::path portableImagesFolder();

} // namespace kestrin
