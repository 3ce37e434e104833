// The network's fixed log messages.
#include "foundation/LogText.h"
#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/NetworkInterface.h"

#include <QCoreApplication>

#include <fmt/format.h>

#include <filesystem>

namespace kestrin {
namespace {
using namespace logtext;
std::string statusText(const ConnectionStatus& status) { return e(plainText(status)); }
} // namespace

void Log::qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                 const QUuid& id, bool view) {
    networkInfo(fmt::format("Connected to QLab workspace using {} for connection {} ({}) | View: {}",
                            endpointText(endpoint), statusText(status), uuidText(id), letter(view)));
}

void Log::qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                    const QUuid& id, std::optional<std::string_view> error) {
    networkInfo(fmt::format("Disconnected from QLab workspace using {} for connection {} ({}){}", endpointText(endpoint),
                            statusText(status), uuidText(id), withError(" with error: ", error)));
}

void Log::qlabWorkspacePermissionsChanged(const ConnectionStatus& status, const QUuid& id, bool view) {
    networkInfo(fmt::format("QLab workspace permissions changed for connection {} ({}) | View: {}", statusText(status),
                            uuidText(id), letter(view)));
}


void Log::interfacesDiscovered(const std::vector<NetworkInterface>& interfaces) {
    std::string text = "Discovered interfaces: [";
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        const auto& interface = interfaces[i];
        if (i > 0) text += ", ";
        text += fmt::format("{{interface: {} {}|{}}}", e(interface.name),
                            interface.address ? e(*interface.address) : std::string("??"),
                            interface.netmask ? e(*interface.netmask) : std::string("??"));
    }
    text += "]";
    networkInfo(text);
}

void Log::oscActionsDisconnected(std::string_view hostname, const ConnectionStatus& status, const QUuid& id,
                                 std::optional<std::string_view> error) {
    oscActionsInfo(fmt::format("Disconnected from OSC actions at [{}] using TCP client for connection {} ({}){}",
                               e(hostname), statusText(status), uuidText(id), withError(" with error ", error)));
}

void Log::settingsLoaded(std::string_view showName, const std::vector<ConnectionKind>& connectionKinds) {
    const std::string launch = launchMessage();
    deviceSystemInfo(launch);
    systemInfo(launch);
    systemInfo(deviceSystemDescription());
    std::string launchPath;
    if (QCoreApplication::instance()) {
        launchPath = QCoreApplication::applicationFilePath().toStdString();
    } else {
        std::error_code ec;
        launchPath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    }
    systemInfo(fmt::format("Launch Path: {}", path(launchPath)));
    systemInfo(fmt::format("Loaded settings named: {}", e(showName)));
    for (const ConnectionKind kind : allConnectionKinds()) {
        std::int64_t count = 0;
        for (const ConnectionKind k : connectionKinds) count += k == kind ? 1 : 0;
        systemInfo(fmt::format("Loaded {} {} connections", count, e(title(kind).resolved().toStdString())));
    }
}


} // namespace kestrin
