#include "platform/UdevVideoMonitor.h"

#include "foundation/QueueLabels.h"
#include "foundation/ThreadNames.h"

#include <libudev.h>

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kestrin {

namespace {

std::vector<std::string> linksOf(udev_device* device) {
    std::vector<std::string> links;
    for (udev_list_entry* entry = udev_device_get_devlinks_list_entry(device); entry;
         entry = udev_list_entry_get_next(entry)) {
        if (const char* name = udev_list_entry_get_name(entry))
            links.emplace_back(name);
    }
    return links;
}

std::optional<VideoDeviceNode> nodeOf(udev_device* device) {
    const char* devnode = udev_device_get_devnode(device);
    if (!devnode)
        return std::nullopt;
    return VideoDeviceNode{devnode, byIdLink(linksOf(device))};
}

} // namespace

std::optional<VideoDeviceEvent::Kind> videoDeviceEventKind(std::string_view action) {
    if (action == "add")
        return VideoDeviceEvent::Kind::added;
    if (action == "remove")
        return VideoDeviceEvent::Kind::removed;
    if (action == "change")
        return VideoDeviceEvent::Kind::changed;
    return std::nullopt;
}

std::string byIdLink(const std::vector<std::string>& links) {
    constexpr std::string_view prefix = "/dev/v4l/by-id/";
    for (const auto& link : links) {
        if (link.size() > prefix.size() && link.compare(0, prefix.size(), prefix) == 0)
            return link;
    }
    return {};
}

std::vector<VideoDeviceNode> presentVideoDeviceNodes() {
    std::vector<VideoDeviceNode> nodes;
    udev* context = udev_new();
    if (!context)
        return nodes;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    if (enumerate && udev_enumerate_add_match_subsystem(enumerate, "video4linux") >= 0 &&
        udev_enumerate_scan_devices(enumerate) >= 0) {
        for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
             entry = udev_list_entry_get_next(entry)) {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            if (auto node = nodeOf(device))
                nodes.push_back(std::move(*node));
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return a.devnode < b.devnode; });
    return nodes;
}

UdevVideoMonitor::~UdevVideoMonitor() { stop(); }

bool UdevVideoMonitor::start(Handler handler) {
    stop();
    udev* context = udev_new();
    if (!context)
        return false;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return false;
    }
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
        udev_monitor_unref(monitor);
        udev_unref(context);
        return false;
    }
    thread_ = std::thread([context, monitor, wake = wake_, handler = std::move(handler)] {
        nameCurrentThread(QueueLabels::udevMonitor);
        pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {wake, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[1].revents)
                break;
            if (!(fds[0].revents & POLLIN))
                continue;
            udev_device* device = udev_monitor_receive_device(monitor);
            if (!device)
                continue;
            const char* action = udev_device_get_action(device);
            const auto kind = action ? videoDeviceEventKind(action) : std::nullopt;
            const auto node = nodeOf(device);
            udev_device_unref(device);
            if (kind && node && handler)
                handler({*kind, *node});
        }
        udev_monitor_unref(monitor);
        udev_unref(context);
    });
    return true;
}

void UdevVideoMonitor::stop() {
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    if (wake_ >= 0) {
        ::close(wake_);
        wake_ = -1;
    }
}

} // namespace kestrin
