#pragma once

#include "models/actions/ActionsControl.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrin::test {

// Stands in for the recording model, the show document and the application:
// each call becomes one line, e.g. "toggleRecording(osc)", and the recorder
// really starts and stops, so "start while recording" can be told apart.
class ActionsTargetsDouble : public ActionsRecordingControl,
                             public ActionsDocumentControl,
                             public ActionsSystemControl {
public:
    static std::shared_ptr<ActionsTargetsDouble> make() { return std::make_shared<ActionsTargetsDouble>(); }

    ActionsTargets targets(const std::shared_ptr<ActionsTargetsDouble>& self) const {
        return {self, self, self};
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    void setRecording(bool recording) { recording_.store(recording); }

    // The show-number range of the recording settings.
    static constexpr std::int64_t maximumShowNumber = 999;
    std::int64_t showNumber = 1;
    QString showName;

    bool isRecording() const override { return recording_.load(); }
    void toggleRecording(RecordActionSource source) override {
        recording_.store(!recording_.load());
        add("toggleRecording(" + text(source) + ")");
    }
    void stopRecording(RecordActionSource source) override {
        recording_.store(false);
        add("stopRecording(" + text(source) + ")");
    }
    void takeSnapshot() override { add("takeSnapshot()"); }
    void setShowName(const QString& name) override {
        showName = name;
        add("setShowName(" + name.toStdString() + ")");
    }
    bool setShowNumber(std::int64_t number) override {
        if (number < 1 || number > maximumShowNumber) return false;
        showNumber = number;
        add("setShowNumber(" + std::to_string(number) + ")");
        return true;
    }
    void incrementShowNumber() override { add("incrementShowNumber()"); }
    void decrementShowNumber() override { add("decrementShowNumber()"); }
    bool activateComposition(std::int64_t oscId) override {
        add("activateComposition(" + std::to_string(oscId) + ")");
        return true;
    }
    void quit() override { add("quit()"); }
    void requestShutDown() override { add("requestShutDown()"); }

private:
    static std::string text(RecordActionSource source) {
        switch (source) {
        case RecordActionSource::automatic: return "automatic";
        case RecordActionSource::user: return "user";
        case RecordActionSource::oscActions: return "osc";
        case RecordActionSource::midiActions: return "midi";
        case RecordActionSource::timecodeActions: return "timecode";
        }
        return "?";
    }
    void add(std::string line) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(line));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::atomic<bool> recording_{false};
};

} // namespace kestrin::test
