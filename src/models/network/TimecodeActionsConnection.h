#pragma once

namespace kestrin {

// A connection or actions source whose received timecode may drive the
// timecode actions; the flag is an edited, stored setting. Main thread.
class TimecodeActionsConnection {
public:
    virtual ~TimecodeActionsConnection() = default;
    virtual bool timecodeActionsObserved() const = 0;
    virtual void setTimecodeActionsObserved(bool observed) = 0;
};

} // namespace kestrin
