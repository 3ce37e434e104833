#pragma once

#include "models/network/NetworkLog.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The grandMA3 family's fixed log messages, in its category. Each takes the
// connection's settings as they are when it is written.
namespace kestrin {
class MA3Connection;
}

namespace kestrin::Log {

void ma3Info(std::string_view message);
void ma3Error(std::string_view message);

void ma3ConnectedTCP(const MA3Connection& connection);
void ma3ListeningUDP(const MA3Connection& connection);
// With an error the failure (error level), without it the disconnection.
void ma3DisconnectedTCP(const MA3Connection& connection, std::optional<std::string_view> error);
void ma3ListeningUDPFailed(const MA3Connection& connection, std::string_view error);
void ma3StoppedListeningUDP(const MA3Connection& connection);
// A received packet that did not decode; "Unknown" stands for a missing
// description. Then the summary of those not logged in full since.
void ma3OSCParseFailed(std::optional<std::string_view> error);
void ma3OSCParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view sender);
// "Refused a grandMA3 message: <reason> (from <sender>)", and the summary of
// those not logged in full since.
void ma3MessageRefused(std::string_view reason, std::string_view sender);
void ma3MessageRefusedRepeated(std::uint64_t count, std::string_view reason, std::string_view sender);

} // namespace kestrin::Log
