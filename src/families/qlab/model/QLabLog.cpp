#include "families/qlab/model/QLabLog.h"

#include "foundation/LogText.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/transport/OSCTCPClient.h"
#include "platform/SystemLog.h"

#include <fmt/format.h>

namespace kestrin {
using namespace logtext;

namespace {

std::string endpointText(const std::optional<Log::HostPort>& endpoint) {
    return endpoint ? fmt::format("{}:{}", e(endpoint->host), endpoint->port) : std::string("server discovery");
}

// The workspaces' and servers' lines and their clients' go to the system
// journal under categories of their own, never into the logs that the
// support export copies.
constexpr const char* qlabCategory = "qlabkit";
constexpr const char* clientCategory = "nwtcposc";
void clientDebug(std::string_view message) { SystemLog::debug(clientCategory, message); }
void clientError(std::string_view message) { SystemLog::error(clientCategory, message); }

constexpr std::string_view clientPrefix = "[NWTcpOSC] ";

class ClientTrace final : public OSCTCPClientTrace {
public:
    void connecting(bool alreadyConnected) override {
        clientDebug(fmt::format("{}Connecting{}", clientPrefix, alreadyConnected ? ": Already connected" : ""));
    }
    void disconnecting(bool alreadyDisconnected) override {
        clientDebug(
            fmt::format("{}Disconnecting{}", clientPrefix, alreadyDisconnected ? ": Already disconnected" : ""));
    }
    void setUp() override { clientDebug(fmt::format("{}Client Setup", clientPrefix)); }
    void preparing() override { clientDebug(fmt::format("{}Client Preparing", clientPrefix)); }
    void ready() override { clientDebug(fmt::format("{}Client Ready", clientPrefix)); }
    void waiting(const std::error_code& error) override {
        clientError(fmt::format("{}Client Waiting: {}", clientPrefix, e(error.message())));
    }
    void failed(const std::error_code& error) override {
        clientError(fmt::format("{}Client Failed: {}", clientPrefix, e(error.message())));
    }
    void cancelled() override { clientDebug(fmt::format("{}Client Cancelled", clientPrefix)); }
    void sendFailed(const std::error_code& error) override {
        clientError(fmt::format("{}Failed to send data with error {}", clientPrefix, e(error.message())));
    }
    void receiveFailed(const std::error_code& error) override {
        clientError(fmt::format("{}Received NWError in receive(on:): {}", clientPrefix, e(error.message())));
    }
    void receivedEnd() override {
        clientDebug(fmt::format("{}Received nil or empty Data with context: end of stream", clientPrefix));
    }
    void parseFailed(const std::string& description) override {
        clientError(fmt::format("{}OSC Parser error: {}", clientPrefix, Log::escaped(description, 256)));
    }
};

} // namespace

std::shared_ptr<OSCTCPClientTrace> qlabClientTrace() {
    static const auto trace = std::make_shared<ClientTrace>();
    return trace;
}

void Log::qlabSendFailed(std::string_view prefix, const std::error_code& error) {
    qlabError(fmt::format("{}Failed to send OSC Message with error: {}", prefix, e(error.message())));
}

void Log::qlabInfo(std::string_view message) { SystemLog::info(qlabCategory, message); }
void Log::qlabDebug(std::string_view message) { SystemLog::debug(qlabCategory, message); }
void Log::qlabError(std::string_view message) { SystemLog::error(qlabCategory, message); }

void Log::qlabUnknownData(std::string_view prefix, std::size_t byteCount, std::string_view error) {
    qlabError(fmt::format("{}Received unknown data of size {}, with error: {}", prefix, byteCount,
                          Log::escaped(error, 256)));
}

void Log::qlabArgumentDecodeFailed(std::string_view prefix, std::string_view argument, std::string_view error) {
    qlabError(fmt::format("{}Failed to decode argument data {} with error: {}", prefix, Log::escaped(argument, 256),
                          Log::escaped(error, 256)));
}

void Log::qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                 const QUuid& id, bool view) {
    networkInfo(fmt::format("Connected to QLab workspace using {} for connection {} ({}) | View: {}",
                            endpointText(endpoint), e(plainText(status)), uuidText(id), letter(view)));
}
void Log::qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                    const QUuid& id, std::optional<std::string_view> error) {
    networkInfo(fmt::format("Disconnected from QLab workspace using {} for connection {} ({}){}",
                            endpointText(endpoint), e(plainText(status)), uuidText(id),
                            withError(" with error: ", error)));
}
void Log::qlabWorkspacePermissionsChanged(const ConnectionStatus& status, const QUuid& id, bool view) {
    networkInfo(fmt::format("QLab workspace permissions changed for connection {} ({}) | View: {}",
                            e(plainText(status)), uuidText(id), letter(view)));
}

} // namespace kestrin
