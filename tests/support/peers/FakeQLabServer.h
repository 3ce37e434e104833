#pragma once

// A QLab server for the tests, written from the QLab message and reply tables
// alone (its own SLIP framing and OSC coding, none of the application's):
// answers "/workspaces" and the workspace requests from a workspace of cue
// lists, pushes cue starts, cue updates and playhead moves, asks for a
// passcode, drops its connections, and on request goes silent or sends what
// no QLab would (malformed replies, endless frames, huge replies).

#include <QUuid>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

struct FakeQLabCue {
    QUuid id = QUuid::createUuid();
    std::string type = "Audio";
    std::string name;
    std::string number;
    std::string notes;
    double duration = 10;
    bool running = false;
    bool paused = false;
    std::vector<FakeQLabCue> children;
};

struct FakeQLabCueList {
    QUuid id = QUuid::createUuid();
    std::string name;
    std::vector<FakeQLabCue> cues;
    std::optional<QUuid> playhead;
};

struct FakeQLabWorkspace {
    QUuid id = QUuid::createUuid();
    std::string name = "Show";
    std::string version = "5.4.1";
    std::optional<std::string> passcode; // asked for when set
    std::string permissions = "view|edit|control";
    std::vector<FakeQLabCueList> lists;
};

class FakeQLabServer {
public:
    // Listens on every address of the namespace; port 0 takes a free one.
    explicit FakeQLabServer(std::uint16_t port = 0);
    ~FakeQLabServer();
    FakeQLabServer(const FakeQLabServer&) = delete;
    FakeQLabServer& operator=(const FakeQLabServer&) = delete;

    std::uint16_t port() const;
    void setWorkspaces(std::vector<FakeQLabWorkspace> workspaces);

    // ---- Pushes, to every open connection ----
    // Marks the cue running, sends the cue-start event and the cue's update notice.
    void startCue(const QUuid& workspace, const QUuid& cue);
    void stopCue(const QUuid& workspace, const QUuid& cue);
    void movePlayhead(const QUuid& workspace, const QUuid& list, const std::optional<QUuid>& cue);
    void sendDisconnectNotice(const QUuid& workspace);
    // Closes every open connection; new ones are still accepted.
    void dropConnections();
    // A reply message with this address and text argument, as is.
    void sendReply(const std::string& address, const std::string& text);
    // Bytes as they are, no framing.
    void sendRaw(const std::vector<std::uint8_t>& bytes);

    // ---- Faults ----
    // Accepts and reads, never answers.
    void setSilent(bool silent);
    // Answers all but thumps.
    void setAnswersThumps(bool answers);

    // ---- What it was sent ----
    std::vector<std::string> receivedAddresses() const;
    std::size_t count(const std::string& address) const;
    std::vector<std::string> receivedPasscodes() const;
    int openConnections() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace kestrin::test
