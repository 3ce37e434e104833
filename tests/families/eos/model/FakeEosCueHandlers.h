#pragma once

#include "families/eos/model/WidgetEosCueHandler.h"

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

// What the fake widget handlers and the test's cue photo taker saw, in order,
// with when; any thread.
class EosFeedJournal {
public:
    struct Entry {
        std::string what;
        std::chrono::steady_clock::time_point at;
    };
    void add(std::string what) {
        std::lock_guard lock(mutex_);
        entries_.push_back({std::move(what), std::chrono::steady_clock::now()});
    }
    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& entry : entries()) out.push_back(entry.what);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// An Eos cue widget handler that notes each update as "update:<name>:<cue>"
// ("-" for none) and, unless told not to, completes at once.
template <class Base>
class FakeEosHandlerOf : public Base {
public:
    FakeEosHandlerOf(std::string name, std::int64_t cueList, std::shared_ptr<EosFeedJournal> journal,
                     bool completes = true)
        : name_(std::move(name)), cueList_(cueList), journal_(std::move(journal)), completes_(completes) {}

    std::int64_t cueList() const override { return cueList_; }
    void update(std::optional<EosCue> cue, std::function<void()> completion) override {
        journal_->add("update:" + name_ + ":" + (cue ? cue->number.toStdString() : std::string("-")));
        if (completes_ && completion) completion();
    }

protected:
    const std::string name_;
    const std::int64_t cueList_;
    const std::shared_ptr<EosFeedJournal> journal_;
    const bool completes_;
};

using FakeEosCueHandler = FakeEosHandlerOf<WidgetEosCueHandler>;

// Also notes the running state as "running:<name>:<has last cue>:<previous time>".
class FakeEosElapsedHandler : public FakeEosHandlerOf<WidgetEosElapsedHandler> {
public:
    using FakeEosHandlerOf::FakeEosHandlerOf;
    void setRunningState(std::optional<QDateTime> lastCue, std::optional<double> previousTime) override {
        journal_->add("running:" + name_ + ":" + (lastCue ? "Y" : "N") + ":" +
                      (previousTime ? std::to_string(static_cast<int>(*previousTime * 1000)) : std::string("-")));
    }
};

} // namespace kestrin::test
