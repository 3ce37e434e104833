#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace kestrin {

// Who asked the recorder for a start or stop: the recorder itself, the
// operator, or one of the actions.
enum class RecordActionSource { automatic, user, oscActions, midiActions, timecodeActions };

// The record button's state as the recording model reports it.
enum class RecordButtonState { stopped, starting, started, stopping };

// What the actions ask of the recorder. The recording model implements it
// (through an adaptor of the coordinator); every call but isRecording is
// made on the main thread.
class ActionsRecordingControl {
public:
    virtual ~ActionsRecordingControl() = default;
    // Read under the model's own lock; any thread.
    virtual bool isRecording() const = 0;
    virtual void toggleRecording(RecordActionSource source) = 0;
    // Not an interruption; nothing when no recording runs.
    virtual void stopRecording(RecordActionSource source) = 0;
    virtual void takeSnapshot() = 0;
};

// What the actions change in the show document; main thread.
class ActionsDocumentControl {
public:
    virtual ~ActionsDocumentControl() = default;
    virtual void setShowName(const QString& name) = 0;
    // False (nothing changed) for a number outside the show-number range.
    virtual bool setShowNumber(std::int64_t number) = 0;
    virtual void incrementShowNumber() = 0;
    virtual void decrementShowNumber() = 0;
    // Activates the first composition with that OSC id; false when none has it.
    virtual bool activateComposition(std::int64_t oscId) = 0;
};

// The application's own end; main thread.
class ActionsSystemControl {
public:
    virtual ~ActionsSystemControl() = default;
    virtual void quit() = 0;
    virtual void requestShutDown() = 0;
};

// What the coordinator hands the processors; a member left empty (or gone)
// makes its commands log and do nothing else.
struct ActionsTargets {
    std::weak_ptr<ActionsRecordingControl> recording;
    std::weak_ptr<ActionsDocumentControl> document;
    std::weak_ptr<ActionsSystemControl> system;
};

} // namespace kestrin
