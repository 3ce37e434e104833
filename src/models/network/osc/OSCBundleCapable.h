#pragma once

namespace kestrin {

// The settings side of a connection that receives OSC: whether bundle time
// tags are honoured. Each adopter stores the flag with its other settings,
// makes a settings change when it changes and picks its own default.
class OSCBundleCapable {
public:
    virtual ~OSCBundleCapable() = default;

    // True: a bundle's messages are delivered as soon as it arrives; false:
    // when its time tag is due.
    virtual bool ignoreBundleTimeTags() const = 0;
    virtual void setIgnoreBundleTimeTags(bool ignore) = 0;
};

} // namespace kestrin
