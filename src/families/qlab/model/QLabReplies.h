#pragma once

#include "families/qlab/model/QLabCueTypes.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// The JSON that QLab answers a request with, decoded strictly: a missing
// required field, a null or a value of the wrong kind fails the whole reply.
// Replies come from the network: larger than maximumReplySize or nested
// deeper than maximumDepth, they fail too, and an element whose required
// identifier is not a UUID is left out (a made-up identity would never
// match the cue it stands for). Values, made only by decoding.

enum class QLabReplyStatus { ok, error, denied };

class QLabReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct QLabReplyWorkspace {
    QUuid id;
    QString version = QStringLiteral("3.0.0");
    std::optional<QString> displayName;
    std::optional<bool> hasPasscode;
    std::uint16_t port = 53000;
};

struct QLabReplyCue {
    QUuid id;
    std::optional<QLabCueType> type;
    std::optional<QString> name; // "listName"
    std::optional<QString> number;
    std::optional<QString> notes;
    std::optional<double> preWait;
    std::optional<double> duration;
    std::optional<double> postWait;
    std::optional<QLabCueContinueMode> continueMode;
    std::optional<QLabCueMode> mode;
    std::optional<bool> isBroken;
    std::optional<bool> isRunning;
    std::optional<bool> isPaused;
    std::optional<double> ratioPreWaitElapsed;
    std::optional<double> ratioDurationElapsed;
    std::optional<double> ratioPostWaitElapsed;
    std::optional<std::vector<QLabReplyCue>> cues;
    std::optional<QUuid> playbackPosition;

    // None unless the running and paused flags and the three shares are all
    // there; running wins over paused.
    std::optional<QLabCueState> cueState(QLabCueState::Clock::time_point at) const;
};

using QLabReplyWorkspaceData = std::variant<std::vector<QLabReplyWorkspace>, QLabReplyWorkspace>;
using QLabReplyCueData = std::variant<std::vector<QLabReplyCue>, QLabReplyCue>;
using QLabReplyValueData = std::variant<QString, std::int64_t, float>;

struct QLabReplyWorkspaces {
    std::optional<QUuid> workspaceId;
    std::string address;
    QLabReplyStatus status = QLabReplyStatus::ok;
    // None when its one workspace was left out (its id is no UUID).
    std::optional<QLabReplyWorkspaceData> data;
};

struct QLabReplyCues {
    std::optional<QUuid> workspaceId;
    std::string address;
    QLabReplyStatus status = QLabReplyStatus::ok;
    std::optional<QLabReplyCueData> data;
};

struct QLabReplyActiveCues {
    std::optional<QUuid> workspaceId;
    std::string address;
    QLabReplyStatus status = QLabReplyStatus::ok;
    std::vector<QUuid> cueIds;
};

struct QLabReplyValue {
    std::optional<QUuid> workspaceId;
    std::string address;
    QLabReplyStatus status = QLabReplyStatus::ok; // any text but "ok" and "denied" is error
    std::optional<QLabReplyValueData> value;
};

namespace QLabReplies {
// The largest reply read; the client drops larger frames before they are buffered.
inline constexpr std::size_t maximumReplySize = std::size_t(8) << 20;
inline constexpr int maximumDepth = 64;

// Each throws QLabReplyError with the reason.
QLabReplyWorkspaces decodeWorkspaces(std::string_view json);
QLabReplyCues decodeCues(std::string_view json);
QLabReplyActiveCues decodeActiveCues(std::string_view json);
QLabReplyValue decodeValue(std::string_view json);

// A UUID in its 36-character hyphenated form, either letter case; none otherwise.
std::optional<QUuid> parseUuid(std::string_view text);
// Upper-case hyphenated, as in every address.
std::string oscText(const QUuid& id);
} // namespace QLabReplies

} // namespace kestrin
