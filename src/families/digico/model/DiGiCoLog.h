#pragma once

#include "models/network/NetworkLog.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <string_view>

// The DiGiCo family's fixed log messages, in its category. Peer texts are
// escaped and cut before they reach a line.
namespace kestrin::Log {

void digicoInfo(std::string_view message);
void digicoError(std::string_view message);

// Who a handler line is about: the connection's name, id and host.
struct DiGiCoSubject {
    QString name;
    QUuid id;
    QString host;
};

void digicoListening(const DiGiCoSubject& subject);
void digicoConsoleReplied(const DiGiCoSubject& subject);
void digicoConsoleRepliedWithError(const DiGiCoSubject& subject, std::string_view error);
void digicoConsoleStoppedReplying(const DiGiCoSubject& subject);
void digicoConnectionFailed(const DiGiCoSubject& subject, std::string_view error);
void digicoStoppedListening(const DiGiCoSubject& subject);
void digicoSendFailed(std::string_view error);
void digicoSessionChanged(std::string_view sessionFilename);
void digicoRequerying(std::int64_t count);
void digicoNoInventory();
// A reply the engine would not take (outside the inventory, an overlong
// text, a malformed packet), and the summary of those not logged in full.
void digicoReplyRefused(std::string_view reason, std::string_view sender);
void digicoReplyRefusedRepeated(std::uint64_t count, std::string_view reason, std::string_view sender);
// A reply taken with its overlong texts cut to the length the engine keeps,
// and the summary of those not logged in full.
void digicoReplyTextCut(std::size_t maximumBytes, std::string_view sender);
void digicoReplyTextCutRepeated(std::uint64_t count, std::size_t maximumBytes, std::string_view sender);

} // namespace kestrin::Log
