#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kestrin {

// A video node as udev lists it: the node and its stable name under
// /dev/v4l/by-id (empty when udev gives none, as for built-in cameras).
struct VideoDeviceNode {
    std::string devnode;
    std::string byId;
    friend bool operator==(const VideoDeviceNode&, const VideoDeviceNode&) = default;
};

struct VideoDeviceEvent {
    enum class Kind { added, removed, changed };
    Kind kind = Kind::added;
    VideoDeviceNode node;
    friend bool operator==(const VideoDeviceEvent&, const VideoDeviceEvent&) = default;
};

// udev's action text as an event kind; none for actions that do not add,
// remove or change a node (bind, unbind, move, ...).
std::optional<VideoDeviceEvent::Kind> videoDeviceEventKind(std::string_view action);
// The stable name among a node's links, none when it has none.
std::string byIdLink(const std::vector<std::string>& links);

// Cameras arriving and leaving. The handler runs on the monitor's own thread.
class VideoDeviceMonitor {
public:
    using Handler = std::function<void(const VideoDeviceEvent&)>;
    virtual ~VideoDeviceMonitor() = default;
    // False when the monitor cannot listen.
    virtual bool start(Handler handler) = 0;
    // No handler runs after stop returns.
    virtual void stop() = 0;
};

// The video4linux nodes present now, in node order.
std::vector<VideoDeviceNode> presentVideoDeviceNodes();

// The udev monitor on the video4linux subsystem.
class UdevVideoMonitor : public VideoDeviceMonitor {
public:
    UdevVideoMonitor() = default;
    ~UdevVideoMonitor() override;
    bool start(Handler handler) override;
    void stop() override;

private:
    std::thread thread_;
    int wake_ = -1; // an eventfd that ends the thread's wait
};

} // namespace kestrin
